// The child-process runner of the Windows build. There is no fork: the parent starts the
// same test program again, filtered to the current test, telling it which run_child call
// of the test it is to run (VORNMD_CHILD_INDEX). The child runs the test from its start
// with its output going nowhere; the run_child calls before that one return an empty
// result at once, and the chosen one runs its body on the real standard handles and ends
// the process, with status 0 when the body returns (125 when it raised a test failure).
#include "support/child.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "win32/support/child_mode.hpp"

namespace vornmd::test {
namespace {

constexpr const char* index_variable = "VORNMD_CHILD_INDEX";
constexpr const char* run_variable = "VORNMD_CHILD_RUN";

struct child_state {
    int target;            // the run_child call this child runs; 0 in a parent
    int calls;             // run_child calls made so far in this child
    int real_out, real_err;  // descriptors copied from the inherited output and error
    bool body_running;
    bool body_failed;
    unsigned long run_id;
};
child_state state{};

// The parent's count of run_child calls, per test.
std::string counted_test;
int parent_calls = 0;

// Watches the test in a child: failures inside the body, and a test that ends without
// reaching the chosen call (an earlier assertion returned from it).
class child_listener : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (state.body_running && result.failed()) state.body_failed = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (state.body_running) return;
        char text[128];
        int n = std::snprintf(text, sizeof text,
                              "run_child: the test ended before call %d was reached\n",
                              state.target);
        DWORD put = 0;
        WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(state.real_err)), text,
                  static_cast<DWORD>(n), &put, nullptr);
        ExitProcess(124);
    }
};

// Process start in a child: output goes nowhere until the chosen body runs.
__attribute__((constructor)) void enter_child_mode() {
    const char* index = std::getenv(index_variable);
    const char* run = std::getenv(run_variable);
    state.run_id = run && *run ? std::strtoul(run, nullptr, 10) : GetCurrentProcessId();
    if (index == nullptr || *index == '\0') return;
    state.target = std::atoi(index);
    _putenv("VORNMD_CHILD_INDEX=");
    SetEnvironmentVariableA(index_variable, nullptr);
    state.real_out = _dup(1);
    state.real_err = _dup(2);
    int nowhere = _open("NUL", _O_WRONLY);
    _dup2(nowhere, 1);
    _dup2(nowhere, 2);
    _close(nowhere);
    HANDLE nul = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    SetStdHandle(STD_OUTPUT_HANDLE, nul);
    SetStdHandle(STD_ERROR_HANDLE, nul);
    ::testing::UnitTest::GetInstance()->listeners().Append(new child_listener);
}

void restore_standard_output() {
    std::fflush(nullptr);
    _dup2(state.real_out, 1);
    _dup2(state.real_err, 2);
    // The body's output is the bytes it writes, as on POSIX: no LF to CR LF translation.
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
}

[[noreturn]] void child_fail(const char* what) {
    std::fprintf(stderr, "%s: system error %lu\n", what, GetLastError());
    std::fflush(nullptr);
    ExitProcess(126);
}

[[noreturn]] void run_body(const std::function<void()>& body, const child_options& opts) {
    restore_standard_output();
    for (const auto& [name, value] : opts.env) {
        int rc = value == unset_env ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        if (rc != 0) child_fail("setenv");
    }
    if (!opts.cwd.empty() && !SetCurrentDirectoryA(opts.cwd.c_str())) child_fail("chdir");
    state.body_running = true;
    body();
    std::fflush(nullptr);
    ExitProcess(state.body_failed ? 125 : 0);
}

// Reads a pipe to its end into text.
void drain(HANDLE from, std::string* text) {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) text->append(chunk, got);
}

void feed(HANDLE to, const std::string* data) {
    size_t at = 0;
    while (at < data->size()) {
        DWORD put = 0;
        if (!WriteFile(to, data->data() + at, static_cast<DWORD>(data->size() - at), &put, nullptr))
            break;
        at += put;
    }
    CloseHandle(to);
}

// A pipe whose child end is inheritable and whose parent end is not.
bool make_pipe(HANDLE* parent_end, HANDLE* child_end, bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, 1 << 16)) return false;
    *parent_end = child_reads ? w : r;
    *child_end = child_reads ? r : w;
    SetHandleInformation(*parent_end, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// Quotes one argument the way the C run-time splits a command line.
void append_quoted(std::string* line, const std::string& argument) {
    line->push_back('"');
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line->append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line->push_back(c);
    }
    line->append(backslashes * 2, '\\');
    line->push_back('"');
}

std::mutex start_guard;  // one child at a time takes the inheritable pipe ends

}  // namespace

bool in_child_mode() { return state.target > 0; }
bool replaying_parent_part() { return in_child_mode() && !state.body_running; }
unsigned long test_run_id() { return state.run_id; }

std::string current_test_name() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return {};
    return std::string(info->test_suite_name()) + "." + info->name();
}

child_result run_child(std::function<void()> body, const child_options& opts) {
    child_result result{-1, {}, {}};
    if (in_child_mode()) {
        if (++state.calls == state.target) run_body(body, opts);
        result.exit_code = 0;  // an earlier call: the parent has its real result
        return result;
    }
    const std::string test = current_test_name();
    if (test != counted_test) {
        counted_test = test;
        parent_calls = 0;
    }
    const int index = ++parent_calls;

    char program[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    if (n == 0 || n >= sizeof program) {
        ADD_FAILURE() << "GetModuleFileNameA failed: " << GetLastError();
        return result;
    }
    std::string command;
    append_quoted(&command, program);
    command += " ";
    append_quoted(&command, "--gtest_filter=" + test);
    command += " --gtest_also_run_disabled_tests";
    // An exception in the body reaches the process's exception filter, as in a program.
    command += " --gtest_catch_exceptions=0";

    HANDLE in_parent, in_child, out_parent, out_child, err_parent, err_child;
    std::unique_lock<std::mutex> hold(start_guard);
    if (!make_pipe(&in_parent, &in_child, true) || !make_pipe(&out_parent, &out_child, false) ||
        !make_pipe(&err_parent, &err_child, false)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return result;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_child;
    startup.hStdOutput = out_child;
    startup.hStdError = err_child;
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    SetEnvironmentVariableA(index_variable, std::to_string(index).c_str());
    SetEnvironmentVariableA(run_variable, std::to_string(state.run_id).c_str());
    BOOL started = CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    DWORD start_error = GetLastError();
    SetEnvironmentVariableA(index_variable, nullptr);
    CloseHandle(in_child);
    CloseHandle(out_child);
    CloseHandle(err_child);
    hold.unlock();
    if (!started) {
        CloseHandle(in_parent);
        CloseHandle(out_parent);
        CloseHandle(err_parent);
        ADD_FAILURE() << "CreateProcessA failed: " << start_error;
        return result;
    }
    std::thread writer(feed, in_parent, &opts.stdin_data);
    std::thread out_reader(drain, out_parent, &result.out);
    std::thread err_reader(drain, err_parent, &result.err);
    DWORD waited = WaitForSingleObject(process.hProcess,
                                       static_cast<DWORD>(opts.timeout_seconds) * 1000u);
    const bool timed_out = waited != WAIT_OBJECT_0;
    if (timed_out) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    // The child's end of its input is closed with it, so the writer ends too.
    writer.join();
    out_reader.join();
    err_reader.join();
    CloseHandle(out_parent);
    CloseHandle(err_parent);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (timed_out) {
        ADD_FAILURE() << "child process still running after " << opts.timeout_seconds
                      << " s; killed. stdout so far: " << result.out << " stderr: " << result.err;
        result.exit_code = -1;
        return result;
    }
    result.system_exit_code = code;
    // As a POSIX exit status: the low 8 bits, and 255 for a failure whose low byte is 0.
    result.exit_code = static_cast<int>(code & 0xFFu);
    if (code != 0 && result.exit_code == 0) result.exit_code = 255;
    return result;
}

std::string this_program() {
    char program[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
    return n == 0 || n >= sizeof program ? std::string() : std::string(program, n);
}

// Windows has no exec: the program is started on this process's standard handles (copied
// as inheritable), waited for, and its exit code ends this process.
void run_this_program_instead(const std::vector<std::string>& arguments) {
    const std::string program = this_program();
    if (program.empty()) child_fail("GetModuleFileNameA");
    std::string command;
    append_quoted(&command, program);
    for (const std::string& a : arguments) {
        command += " ";
        append_quoted(&command, a);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE* targets[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
        if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(which[i]), GetCurrentProcess(),
                             targets[i], 0, TRUE, DUPLICATE_SAME_ACCESS))
            child_fail("DuplicateHandle");
    }
    std::fflush(nullptr);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        child_fail("CreateProcessA");
    for (HANDLE* h : targets) CloseHandle(*h);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 126;
    GetExitCodeProcess(process.hProcess, &code);
    ExitProcess(code);
}

}  // namespace vornmd::test
