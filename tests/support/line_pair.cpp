// The socat pseudo-terminal pair of the serial-line tests: started with a log that says when
// both ends are up, its near end mapped to a COM port, its far end opened by the test.
#include "support/line_pair.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
// POSIX leaves this declaration to the program; socat is started with this environment.
extern char** environ;
#endif

namespace vornmd::test {

namespace {

using clock_type = std::chrono::steady_clock;

// Never negative, because poll() takes a negative time as "wait for ever". Less than a full
// millisecond counts as 0, which the callers read as expired.
int ms_left(clock_type::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// socat's log says this once both ends exist, their links included.
constexpr const char* socat_ready_text = "starting data transfer loop";

std::string mapping_variable(int32_t port) { return "VORNMD_COM" + std::to_string(port); }

}  // namespace

// A failed start does not throw: ready_ stays false and problem_ says why. The destructor still
// runs stop(), which has to cope with a pair that is only half set up.
LinePair::LinePair(int32_t port) : port_(port) { ready_ = start(); }

LinePair::~LinePair() { stop(); }

// One deadline covers all the reads, so the result is shorter than n when time runs out. A read
// that brings nothing does not end the loop by itself.
std::string LinePair::receive(size_t n, int timeout_ms) {
    std::string got;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    char chunk[65536];
    while (got.size() < n) {
        const int left = ms_left(deadline);
        if (left == 0) break;
        // Never asks for more than is still missing, so bytes beyond n stay in the line for the
        // next call.
        const size_t want = n - got.size() < sizeof chunk ? n - got.size() : sizeof chunk;
        got.append(chunk, far_read(chunk, want, left));
    }
    return got;
}

// Makes a single read: the string is sized to max as a buffer, then cut to what came, which is
// empty after a time-out.
std::string LinePair::receive_some(size_t max, int timeout_ms) {
    std::string got(max, '\0');
    got.resize(far_read(got.data(), max, timeout_ms));
    return got;
}

// The quiet time starts anew with each chunk, so the call lasts as long as bytes keep coming with
// gaps shorter than quiet_ms.
std::string LinePair::receive_until_quiet(int quiet_ms) {
    std::string got;
    char chunk[65536];
    for (;;) {
        const size_t n = far_read(chunk, sizeof chunk, quiet_ms);
        if (n == 0) break;
        got.append(chunk, n);
    }
    return got;
}

#ifndef _WIN32

namespace {

// A log that does not exist yet just means "not ready", as socat creates it some time after it is
// started. One byte of the buffer is kept for the NUL that strstr needs.
bool log_says_ready(const std::string& log) {
    FILE* f = std::fopen(log.c_str(), "rb");
    if (f == nullptr) return false;
    char text[8192];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    return std::strstr(text, socat_ready_text) != nullptr;
}

}  // namespace

// dir_ and socat_ are set as soon as the folder and the process exist, so that stop() can remove
// them when a later step fails.
bool LinePair::start() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vornmd-line-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern itself becomes the folder's name.
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "mkdtemp failed for " + pattern;
        return false;
    }
    dir_ = pattern;
    const std::string log = dir_ + "/socat.log";
    // Raw mode passes bytes through unchanged, without echo or line editing. The system picks the
    // terminal's name, so the link gives it one that is known beforehand.
    const std::string near_link = "pty,cfmakeraw,link=" + dir_ + "/near";
    const std::string far_link = "pty,cfmakeraw,link=" + dir_ + "/far";
    // The doubled -d makes socat log its notices, among them the ready text, and -lf sends them to
    // the file polled below.
    const char* argv[] = {"socat", "-d", "-d", "-lf", log.c_str(), near_link.c_str(),
                          far_link.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "socat", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        problem_ = "socat cannot be started (the line tests need it: apt-get install socat)";
        return false;
    }
    socat_ = pid;
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    while (!log_says_ready(log)) {
        int status;
        // With WNOHANG this returns 0 while socat runs. Once it returns the pid the child has been
        // reaped and the number may be reused, so socat_ is cleared to keep hang_up() from
        // signalling it.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            socat_ = -1;
            problem_ = "socat ended before the pair was up";
            return false;
        }
        if (ms_left(deadline) == 0) {
            problem_ = "socat did not bring the pair up within 10 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char resolved[4096];
    // The mapping gets the real device name behind the link, not the link.
    if (realpath((dir_ + "/near").c_str(), resolved) == nullptr) {
        problem_ = "the near end's link cannot be resolved";
        return false;
    }
    near_device_ = resolved;
    const std::string variable = mapping_variable(port_);
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(variable.c_str())) {
        had_env_ = true;
        saved_env_ = old;
    }
    setenv(variable.c_str(), near_device_.c_str(), 1);
    // O_NOCTTY keeps the terminal from becoming the test's controlling one, O_NONBLOCK leaves the
    // waiting to poll() with its time limits, and O_CLOEXEC keeps child processes from holding the
    // far end open after it is closed here.
    const int fd = ::open((dir_ + "/far").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem_ = "the far end cannot be opened";
        return false;
    }
    termios tio;
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    far_ = fd;
    return true;
}

// Hanging up comes first, so socat has ended before its folder is taken away. The port's variable
// then gets its earlier value back, or is unset if it had none.
void LinePair::stop() {
    hang_up();
    if (ready_ || had_env_) {
        const std::string variable = mapping_variable(port_);
        if (had_env_) setenv(variable.c_str(), saved_env_.c_str(), 1);
        else unsetenv(variable.c_str());
    }
    if (!dir_.empty()) {
        // rmdir removes only an empty folder, so the names inside go first. Names already gone do
        // no harm, as the results are ignored.
        for (const char* name : {"/near", "/far", "/socat.log"}) ::unlink((dir_ + name).c_str());
        ::rmdir(dir_.c_str());
    }
}

// One limit of 30 s covers the whole text. The descriptor does not block, so a write may take only
// part of it; on false, some bytes may already have been sent.
bool LinePair::send(const std::string& bytes) {
    if (far_ < 0) return false;
    const auto deadline = clock_type::now() + std::chrono::seconds(30);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(static_cast<int>(far_), bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const int left = ms_left(deadline);
        if (left == 0) return false;
        // Waits for room in the line. The result is not needed, because the loop tries the write
        // again and checks the deadline itself.
        pollfd p = {static_cast<int>(far_), POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return true;
}

// Returns as soon as anything has come, often less than max. A time-out, an error and a hang-up
// all give 0.
size_t LinePair::far_read(char* out, size_t max, int timeout_ms) {
    if (far_ < 0) return 0;
    pollfd p = {static_cast<int>(far_), POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return 0;
    const ssize_t n = ::read(static_cast<int>(far_), out, max);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Can be called again without effect, since both fields are reset to -1; stop() relies on this
// after a test has hung up itself.
void LinePair::hang_up() {
    if (far_ >= 0) ::close(static_cast<int>(far_));
    far_ = -1;
    // Without socat the near end's other side is gone: the line hangs up at once.
    if (socat_ > 0) {
        kill(static_cast<pid_t>(socat_), SIGTERM);
        int status;
        // Waits until socat has really ended and reaps it, so no zombie process is left.
        waitpid(static_cast<pid_t>(socat_), &status, 0);
        socat_ = -1;
    }
}

#else  // _WIN32: socat runs as a Unix program beside Wine, which starts it for the test

namespace {

using unix_name_fn = char*(__cdecl*)(const wchar_t*);

// The Unix path of a Windows path, through Wine's own conversion; empty when not under Wine.
std::string unix_path_of(const std::string& windows_path) {
    // Looked up once. Only Wine's kernel32 exports this function, so on real Windows the pointer
    // is null and the result is empty, which start() takes as "not under Wine".
    static auto convert = reinterpret_cast<unix_name_fn>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    if (convert == nullptr) return {};
    std::wstring wide(windows_path.begin(), windows_path.end());
    char* unix_name = convert(wide.c_str());
    if (unix_name == nullptr) return {};
    std::string result = unix_name;
    // Wine allocates the name on the process heap, so it has to be freed there.
    HeapFree(GetProcessHeap(), 0, unix_name);
    return result;
}

// Wine's drive Z: is the Unix root.
std::string windows_path_of(const std::string& unix_path) {
    // For example, /tmp/a.log becomes Z:\tmp\a.log.
    std::string result = "Z:" + unix_path;
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

std::string read_whole(const std::string& path) {
    // All sharing modes are allowed because socat still has the log open for writing. A file that
    // cannot be opened reads as empty, which the callers treat as "text not there yet".
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(f, chunk, sizeof chunk, &n, nullptr) && n > 0) text.append(chunk, n);
    CloseHandle(f);
    return text;
}

// Starts a Unix program; Wine gives no handle to wait for it, so none is kept.
bool start_unix_program(const std::string& command_line) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a writable buffer, hence the copy. Success means only that the program
    // was launched; whether socat works shows in its log.
    std::string line = command_line;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
}

// socat's log ends with this when it exits.
constexpr const char* socat_exit_text = "N exit(";

// socat's process id, from the "socat[pid]" of its log lines; 0 when not found.
long socat_pid(const std::string& log) {
    const size_t at = log.find("socat[");
    // Skips the six characters of "socat[", and strtol stops at the bracket: "socat[1234]" gives
    // 1234.
    return at == std::string::npos ? 0 : std::strtol(log.c_str() + at + 6, nullptr, 10);
}

}  // namespace

// Here the port passed to the constructor is replaced by one found free in the Wine prefix, and no
// environment variable is set.
bool LinePair::start() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0' || unix_path_of("C:\\").empty()) {
        problem_ = "the line tests run under Wine only, with WINEPREFIX set, and need socat";
        return false;
    }
    // Two port numbers of the prefix, n for the near end and n + 1 for the far end, held by
    // a file that goes when this process does (also when it dies).
    const std::string unix_prefix = prefix;
    const std::string prefix_dir = windows_path_of(unix_prefix);
    static DWORD pairs_made = 0;
    // Spreads processes and pairs over the 100 slots so they seldom try the same one first. The
    // search wraps round: from slot 98 it tries ports 216, 218, then 20. Near ends are even and
    // far ends odd, so pairs never overlap.
    const DWORD start_at = (GetCurrentProcessId() * 7 + pairs_made++) % 100;
    for (DWORD i = 0; i < 100 && port_lock_ == -1; ++i) {
        const int32_t candidate = static_cast<int32_t>(20 + 2 * ((start_at + i) % 100));
        const std::string lock = prefix_dir + "\\vornmd-com" + std::to_string(candidate) + ".lock";
        // CREATE_NEW fails if the file exists, so just one holder gets each number. The handle has
        // to stay open, as closing it deletes the file and frees the number.
        HANDLE h = CreateFileA(lock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            port_lock_ = reinterpret_cast<intptr_t>(h);
            port_ = candidate;
        }
    }
    if (port_lock_ == -1) {
        problem_ = "no free COM port numbers in the Wine prefix";
        return false;
    }
    near_device_ = "\\\\.\\COM" + std::to_string(port_);
    const std::string log = unix_prefix + "/vornmd-com" + std::to_string(port_) + ".log";
    dir_ = windows_path_of(log);  // what stop() removes
    // A log left under the same number could already hold the ready text and end the wait below
    // too early.
    DeleteFileA(dir_.c_str());
    // Wine finds its serial ports through links named comN in this folder, so socat's own links
    // make the two terminals ports: com20 and com21 for port 20.
    const std::string links = unix_prefix + "/dosdevices/com";
    const std::string command = "Z:\\usr\\bin\\socat -d -d -lf " + log + " pty,cfmakeraw,link=" +
                                links + std::to_string(port_) + " pty,cfmakeraw,link=" + links +
                                std::to_string(port_ + 1);
    if (!start_unix_program(command)) {
        problem_ = "socat cannot be started (the line tests need it: apt-get install socat)";
        return false;
    }
    const auto deadline = clock_type::now() + std::chrono::seconds(10);
    std::string text;
    while ((text = read_whole(dir_)).find(socat_ready_text) == std::string::npos) {
        if (ms_left(deadline) == 0) {
            problem_ = "socat did not bring the pair up within 10 s: " + text;
            return false;
        }
        Sleep(5);
    }
    // With no process handle, the pid in the log is the only hold on socat. If none is found this
    // is 0 and hang_up() sends no signal.
    socat_ = socat_pid(text);
    const std::string far_name = "\\\\.\\COM" + std::to_string(port_ + 1);
    HANDLE far_end = CreateFileA(far_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (far_end == INVALID_HANDLE_VALUE) {
        problem_ = "the far end cannot be opened: error " + std::to_string(GetLastError());
        return false;
    }
    far_ = reinterpret_cast<intptr_t>(far_end);
    // Manual-reset events, not signalled at first. Reading and writing have one each, so that one
    // transfer's end is not taken for the other's.
    far_read_event_ = reinterpret_cast<intptr_t>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    far_write_event_ = reinterpret_cast<intptr_t>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // No time-outs: far_read asks only for what has come.
    COMMTIMEOUTS timeouts{0, 0, 0, 0, 0};
    // With all values zero a read completes only when every byte asked for has arrived, so
    // far_read must not ask for more than the queue holds.
    SetCommTimeouts(far_end, &timeouts);
    return true;
}

void LinePair::stop() {
    hang_up();
    // The port numbers stay held until socat has gone, taking its links with it: a pair
    // made with them meanwhile would lose its links to the old socat's exit.
    if (!dir_.empty() && read_whole(dir_).find(socat_ready_text) != std::string::npos) {
        // Limited to 5 s, so that a socat that does not end cannot hang the test.
        const auto deadline = clock_type::now() + std::chrono::seconds(5);
        while (read_whole(dir_).find(socat_exit_text) == std::string::npos && ms_left(deadline) > 0)
            Sleep(5);
        // The exit line is written while socat is still running, so it gets a moment more to
        // finish.
        Sleep(100);
    }
    for (intptr_t* event : {&far_read_event_, &far_write_event_}) {
        if (*event != 0) CloseHandle(reinterpret_cast<HANDLE>(*event));
        *event = 0;
    }
    // Closing the handle deletes the lock file and gives the port numbers back.
    if (port_lock_ != -1) CloseHandle(reinterpret_cast<HANDLE>(port_lock_));
    port_lock_ = -1;
    if (!dir_.empty()) DeleteFileA(dir_.c_str());
}

bool LinePair::send(const std::string& bytes) {
    if (far_ == -1) return false;
    HANDLE far_end = reinterpret_cast<HANDLE>(far_);
    size_t sent = 0;
    while (sent < bytes.size()) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = reinterpret_cast<HANDLE>(far_write_event_);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(bytes.size() - sent);
        // ERROR_IO_PENDING means the write is under way, not that it failed. GetOverlappedResult
        // then waits for it without a time limit, so `overlapped` stays alive until the system is
        // done with it.
        if (!WriteFile(far_end, bytes.data() + sent, want, nullptr, &overlapped) &&
            GetLastError() != ERROR_IO_PENDING)
            return false;
        if (!GetOverlappedResult(far_end, &overlapped, &n, TRUE)) return false;
        sent += n;
    }
    return true;
}

size_t LinePair::far_read(char* out, size_t max, int timeout_ms) {
    if (far_ == -1) return 0;
    HANDLE far_end = reinterpret_cast<HANDLE>(far_);
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    // Only what the line holds is asked for, so the read completes at once whatever the
    // serial layer makes of time-outs.
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        // Called for the queue count; clearing the line's error state comes with it.
        if (!ClearCommError(far_end, &errors, &status)) return 0;
        if (status.cbInQue > 0) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = reinterpret_cast<HANDLE>(far_read_event_);
            // With 3 bytes queued and max 10 it asks for 3; with 100 queued it asks for 10 and the
            // rest waits for the next call.
            const DWORD want = status.cbInQue < max ? status.cbInQue : static_cast<DWORD>(max);
            DWORD n = 0;
            if (!ReadFile(far_end, out, want, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING)
                return 0;
            if (!GetOverlappedResult(far_end, &overlapped, &n, TRUE)) return 0;
            return n;
        }
        // Tested after the queue has been looked at, so a time-out of 0 still picks up bytes
        // already there.
        if (ms_left(deadline) == 0) return 0;
        Sleep(1);
    }
}

// Only sends the signal, through the Unix kill program, and returns without waiting; stop()
// watches the log for the exit.
void LinePair::hang_up() {
    if (far_ != -1) CloseHandle(reinterpret_cast<HANDLE>(far_));
    far_ = -1;
    if (socat_ > 0) start_unix_program("Z:\\bin\\kill " + std::to_string(socat_));
    socat_ = -1;
}

#endif

}  // namespace vornmd::test
