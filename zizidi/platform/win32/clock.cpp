// Dates, times and clocks on Windows: the system's clock and time-zone services, and setting
// the local time with the system-time privilege of the process's token.
#include <windows.h>

#include <atomic>
#include <ctime>

#include "zizidi/platform/pinned_clock.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {
namespace {

// File times count 100-ns units from 1601; this one is 1970-01-01 00:00:00 UTC.
constexpr int64_t epoch_file_time = 116444736000000000LL;
constexpr int64_t file_time_per_second = 10000000LL;
constexpr int64_t file_time_per_millisecond = 10000LL;

int64_t file_time_value(const FILETIME& ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
FILETIME file_time_of(int64_t value) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
    return ft;
}

// The fields of a SYSTEMTIME with both day numbers worked out from the date.
void from_system_time(const SYSTEMTIME& st, calendar_time* out) {
    calendar_time fields{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0, 0, 0};
    calendar::from_seconds(calendar::to_seconds(fields), out);
    out->milliseconds = st.wMilliseconds;
}
SYSTEMTIME to_system_time(const calendar_time& t) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.milliseconds);
    return st;
}

bool file_time_of_seconds(int64_t seconds, FILETIME* ft) {
    constexpr int64_t earliest = -epoch_file_time / file_time_per_second;
    constexpr int64_t latest = (INT64_MAX - epoch_file_time) / file_time_per_second;
    if (seconds < earliest || seconds > latest) return false;
    *ft = file_time_of(seconds * file_time_per_second + epoch_file_time);
    return true;
}

// The three token functions, looked up in advapi32.dll on first use and kept.
using open_process_token_fn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
using lookup_privilege_value_fn = BOOL(WINAPI*)(LPCSTR, LPCSTR, PLUID);
using adjust_token_privileges_fn = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD,
                                                 PTOKEN_PRIVILEGES, PDWORD);
struct token_functions {
    open_process_token_fn open_process_token;
    lookup_privilege_value_fn lookup_privilege_value;
    adjust_token_privileges_fn adjust_token_privileges;
};
std::atomic<bool> token_functions_known{false};
token_functions token_api{};

// Two threads that look up at once find the same addresses, so either result may stand.
const token_functions& privilege_api() {
    if (!token_functions_known.load(std::memory_order_acquire)) {
        token_functions found{};
        if (HMODULE advapi = LoadLibraryA("advapi32.dll")) {
            found.open_process_token =
                reinterpret_cast<open_process_token_fn>(reinterpret_cast<void*>(GetProcAddress(advapi, "OpenProcessToken")));
            found.lookup_privilege_value = reinterpret_cast<lookup_privilege_value_fn>(
                reinterpret_cast<void*>(GetProcAddress(advapi, "LookupPrivilegeValueA")));
            found.adjust_token_privileges = reinterpret_cast<adjust_token_privileges_fn>(
                reinterpret_cast<void*>(GetProcAddress(advapi, "AdjustTokenPrivileges")));
        }
        token_api = found;
        token_functions_known.store(true, std::memory_order_release);
    }
    return token_api;
}

// The one step that changes the clock: the system's, or the pinned one of a test.
bool set_clock(const calendar_time& local) {
    if (pinned::in_force()) return pinned::set_local(local);
    SYSTEMTIME st = to_system_time(local);
    return SetLocalTime(&st) != 0;
}

bool set_with_privilege(const calendar_time& local) {
    const token_functions& api = privilege_api();
    HANDLE token = nullptr;
    if (api.open_process_token == nullptr || api.lookup_privilege_value == nullptr ||
        api.adjust_token_privileges == nullptr ||
        !api.open_process_token(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return set_clock(local);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = api.lookup_privilege_value(nullptr, "SeSystemtimePrivilege", &privileges.Privileges[0].Luid) &&
              api.adjust_token_privileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    if (ok) {
        ok = set_clock(local);
        DWORD failure = GetLastError();
        // The privilege is given up again whether or not the clock moved.
        privileges.Privileges[0].Attributes = 0;
        bool dropped = api.adjust_token_privileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        if (ok) ok = dropped;
        else SetLastError(failure);
    }
    DWORD failure = GetLastError();
    CloseHandle(token);
    SetLastError(failure);
    return ok;
}

}  // namespace

// The system time read at once in UTC (the same count as the local time less the local
// epoch), kept to whole milliseconds as the local time reports them.
int64_t clock_milliseconds() {
    if (pinned::in_force()) return pinned::state.utc_milliseconds;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (file_time_value(now) - epoch_file_time) / file_time_per_millisecond;
}

void local_time_now(calendar_time* out) {
    if (pinned::in_force()) {
        pinned::local_now(out);
        return;
    }
    SYSTEMTIME st;
    GetLocalTime(&st);
    from_system_time(st, out);
}

bool local_calendar(int64_t seconds, calendar_time* out) {
    if (pinned::in_force()) {
        calendar::from_seconds(seconds + pinned::zone_seconds(), out);
        return true;
    }
    FILETIME ft;
    SYSTEMTIME utc, local;
    if (!file_time_of_seconds(seconds, &ft) || !FileTimeToSystemTime(&ft, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return false;
    from_system_time(local, out);
    out->milliseconds = 0;
    return true;
}

bool utc_calendar(int64_t seconds, calendar_time* out) {
    if (pinned::in_force()) {
        calendar::from_seconds(seconds, out);
        return true;
    }
    FILETIME ft;
    SYSTEMTIME utc;
    if (!file_time_of_seconds(seconds, &ft) || !FileTimeToSystemTime(&ft, &utc)) return false;
    from_system_time(utc, out);
    out->milliseconds = 0;
    return true;
}

bool local_seconds(const calendar_time& local, int64_t* seconds) {
    if (pinned::in_force()) {
        *seconds = calendar::to_seconds(local) - pinned::zone_seconds();
        return true;
    }
    // The fields are carried into range first, as the zone conversion wants them.
    calendar_time carried;
    calendar::from_seconds(calendar::to_seconds(local), &carried);
    if (carried.year < 1601 || carried.year > 30827) return false;
    SYSTEMTIME wall = to_system_time(carried), utc;
    FILETIME ft;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc) || !SystemTimeToFileTime(&utc, &ft))
        return false;
    *seconds = calendar::floor_div(file_time_value(ft) - epoch_file_time, file_time_per_second);
    return true;
}

bool set_local_time(const calendar_time& local) {
    if (!calendar::valid_for_setting(local)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return set_with_privilege(local);
}

bool process_times(uint64_t* hundred_ns) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return false;
    *hundred_ns = static_cast<uint64_t>(file_time_value(kernel)) + static_cast<uint64_t>(file_time_value(user));
    return true;
}

int64_t calendar_seconds() {
    if (pinned::in_force()) return pinned::utc_seconds();
    return static_cast<int64_t>(_time64(nullptr));
}

int64_t processor_clock() {
    if (pinned::in_force()) return pinned::state.processor_ticks;
    return static_cast<int64_t>(clock());
}

int64_t processor_clock_rate() { return CLOCKS_PER_SEC; }

void pin_clock(const clock_pin* pin) { pinned::pin(pin); }

}  // namespace vornmd::plat
