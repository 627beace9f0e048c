// The output file made under a temporary name beside its target and renamed onto it only
// when the whole of it was written; a progress bar for long conversions on a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vornmd_data {

class staged_output {
public:
    // Picks a temporary name in the target's directory; nullptr with the reason.
    static std::unique_ptr<staged_output> begin(const std::string& target, std::string* why);
    ~staged_output();  // removes the temporary file unless it was committed
    const std::string& temporary() const { return temporary_; }
    // Renames the temporary file onto the target.
    bool commit(std::string* why);

private:
    staged_output() = default;
    std::string target_, temporary_;
    bool committed_ = false;
};

// Whether standard error is a terminal.
bool error_stream_is_terminal();

class progress_bar {
public:
    progress_bar(uint64_t total, bool shown) : total_(total), shown_(shown) {}
    void update(uint64_t done);
    void finish();

private:
    uint64_t total_;
    bool shown_;
    int last_permille_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace vornmd_data
