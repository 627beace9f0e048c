// Opening files, names, attributes and processes on Windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

// The disposition's number goes to the system as it stands, so the enumerators must keep the
// values of CREATE_NEW, OPEN_EXISTING and the rest. Attributes of 0 become FILE_ATTRIBUTE_NORMAL.
handle open_file(const char* name, uint32_t desired_access, uint32_t share_mode,
                 creation disposition, uint32_t attributes) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return invalid_handle;
    }
    // No security attributes: a process the library starts does not inherit its files.
    HANDLE h = CreateFileA(name, desired_access, share_mode, nullptr,
                           static_cast<DWORD>(disposition),
                           attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? invalid_handle : reinterpret_cast<handle>(h);
}

uint32_t full_path_name(const char* name, char* buffer, uint32_t size) {
    return GetFullPathNameA(name, size, buffer, nullptr);
}

uint32_t temp_path(char* buffer, uint32_t size) { return GetTempPathA(size, buffer); }

uint32_t temp_file_name(const char* dir, const char* prefix, char* buffer, uint32_t size) {
    // GetTempFileNameA is not told the buffer's size and may write up to MAX_PATH characters, so a
    // smaller buffer is refused beforehand.
    if (size < MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // The 0 lets the system choose a unique number and create the empty file, which is then the
    // caller's to delete. A null or empty dir means the current directory.
    return GetTempFileNameA(dir && *dir ? dir : ".", prefix ? prefix : "", 0, buffer);
}

bool delete_file(const char* name) { return DeleteFileA(name) != 0; }
// Failure gives INVALID_FILE_ATTRIBUTES, which has all bits set, so it must be ruled out before
// single bits are tested.
uint32_t get_file_attributes(const char* name) { return GetFileAttributesA(name); }
bool set_file_attributes(const char* name, uint32_t attributes) {
    return SetFileAttributesA(name, attributes) != 0;
}

namespace {

// Starts a command line; with wait, returns the exit status, else 0; -1 when it cannot start.
// The process inherits handles and gets its own error mode; one left running in the
// background (not waited for) runs its thread below normal priority.
int create_process(char* command, bool wait) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no separate program name, the system takes it from the first token of command, so a
    // path with spaces must be quoted there.
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE,
                        CREATE_DEFAULT_ERROR_MODE | (wait ? 0 : CREATE_SUSPENDED), nullptr,
                        nullptr, &startup, &process))
        return -1;
    // The process was created suspended so that the lower priority holds before its first
    // instruction; without ResumeThread it would never run.
    if (!wait) {
        SetThreadPriority(process.hThread, THREAD_PRIORITY_BELOW_NORMAL);
        ResumeThread(process.hThread);
    }
    int status = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = static_cast<int>(code);
    }
    // Closing the handles does not end the process; it only gives up this side's references.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// Appends one argument quoted the way the C run-time splits command lines.
bool append_argument(char* out, size_t cap, size_t* len, const char* arg) {
    auto put = [&](char c) {
        // Keeps one byte for the terminator: with cap 8, at most 7 characters go in.
        if (*len + 1 >= cap) return false;
        out[(*len)++] = c;
        return true;
    };
    if (*len && !put(' ')) return false;
    if (!put('"')) return false;
    size_t backslashes = 0;
    for (const char* p = arg; *p; ++p) {
        if (*p == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote. One backslash and a quote become three
        // backslashes and the quote (1 * 2 + 1), while the one in a\b stays single.
        size_t repeat = *p == '"' ? backslashes * 2 + 1 : backslashes;
        for (size_t i = 0; i < repeat; ++i)
            if (!put('\\')) return false;
        backslashes = 0;
        if (!put(*p)) return false;
    }
    for (size_t i = 0; i < backslashes * 2; ++i)
        if (!put('\\')) return false;
    if (!put('"')) return false;
    out[*len] = '\0';
    return true;
}

}  // namespace

// argv must end with a null pointer. Arguments that do not fit in the buffer start nothing, rather
// than a shortened command.
int run_program(const char* const* argv, bool wait) {
    char command[32768];
    size_t len = 0;
    command[0] = '\0';
    for (const char* const* a = argv; *a; ++a)
        if (!append_argument(command, sizeof command, &len, *a)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return -1;
        }
    return create_process(command, wait);
}

bool start_process(const char* command_line) {
    char command[32768];
    int n = std::snprintf(command, sizeof command, "%s", command_line);
    // snprintf returns the length it wanted to write, so a result of sizeof command or more means
    // the line was cut.
    if (n < 0 || static_cast<size_t>(n) >= sizeof command) return false;
    // Without waiting, create_process returns 0 once the process has started; its later exit
    // status is not seen.
    return create_process(command, false) == 0;
}

int run_command_line_and_wait(const char* command_line) {
    char command[32768];
    int n = std::snprintf(command, sizeof command, "%s", command_line);
    if (n < 0 || static_cast<size_t>(n) >= sizeof command) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    // The line is passed on as given, so any quoting is up to the caller, unlike run_program.
    return create_process(command, true);
}

// Goes through the command interpreter, so its built-in commands and redirection work here, which
// they do not in the functions that start a process directly.
int run_command(const char* command_line) { return std::system(command_line); }

}  // namespace vornmd::plat
