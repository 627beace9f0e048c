// The temporary output beside its target, renamed on success; the progress bar.
#include "staged_output.hpp"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace vornmd_data {

// Only chooses the name and creates no file. The temporary sits in the target's own directory, so
// that commit can rename it instead of copying: "out.dat" becomes something like
// ".out.dat.1a2b3c4d.partial".
std::unique_ptr<staged_output> staged_output::begin(const std::string& target, std::string* why) {
    std::unique_ptr<staged_output> s(new staged_output);
    s->target_ = target;
    const fs::path t(target);
    std::error_code ec;
    if (fs::is_directory(t, ec)) {
        *why = fmt::format("{} is a directory", target);
        return nullptr;
    }
    std::random_device random;
    const fs::path name = fmt::format(".{}.{:08x}.partial", t.filename().string(), random());
    s->temporary_ = (t.parent_path() / name).string();
    return s;
}

// Uses the error code form of remove, so the destructor does not throw, and a temporary that was
// never created is no error.
staged_output::~staged_output() {
    if (committed_) return;
    std::error_code ec;
    fs::remove(temporary_, ec);
}

bool staged_output::commit(std::string* why) {
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) {
        *why = fmt::format("cannot rename {} to {}: {}", temporary_, target_, ec.message());
        return false;
    }
    // Set only after the rename worked; until then the destructor still removes the temporary.
    committed_ = true;
    return true;
}

bool error_stream_is_terminal() {
    std::error_code ec;
    const fs::path target = fs::read_symlink("/proc/self/fd/2", ec);
    if (ec) return false;
    const std::string s = target.string();
    return s.rfind("/dev/pts/", 0) == 0 || s.rfind("/dev/tty", 0) == 0 || s == "/dev/console";
}

void progress_bar::update(uint64_t done) {
    if (!shown_ || total_ == 0) return;
    const int permille = static_cast<int>(done * 1000 / total_);
    const auto now = std::chrono::steady_clock::now();
    // Redraws only when the tenth of a percent has changed and 100 ms have passed. At 375 permille
    // the bar has 15 of 40 cells filled and reads 37.5%.
    if (permille == last_permille_ || now - last_ < std::chrono::milliseconds(100)) return;
    last_permille_ = permille;
    last_ = now;
    constexpr int width = 40;
    const int filled = permille * width / 1000;
    fmt::print(stderr, "\r[{:=<{}}{: <{}}] {:3}.{}%  {} / {} MiB", "", filled, "", width - filled,
               permille / 10, permille % 10, done >> 20, total_ >> 20);
    std::fflush(stderr);
}

void progress_bar::finish() {
    // A negative last_permille_ means nothing was drawn, so there is no line to blank.
    if (!shown_ || last_permille_ < 0) return;
    fmt::print(stderr, "\r{: <{}}\r", "", 80);
    std::fflush(stderr);
}

}  // namespace vornmd_data
