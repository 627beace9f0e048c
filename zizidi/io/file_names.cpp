// Module for_nt_open_proc, names: the device table, choosing a unit's file name (FILE=,
// environment, command-line arguments, the console prompt, the default name) and scratch names.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

struct device_entry {
    const char* name;
    int code;
    uint32_t serial_port;  // the COM port a serial-line name stands for; 0 for the others
};
// Console, printer, null and serial device names. A name with an extension is still the
// device unless it is CONOUT$, CONIN$ or begins with E, L or U. The serial-line names are
// devices only where the platform says their port is one (on POSIX: when the port is
// mapped to a device), so that ordinary files named aux.c or com1.log stay files there.
constexpr device_entry device_table[] = {
    {"CON", device_code::console, 0},          {"CONOUT$", device_code::console, 0},
    {"CONIN$", device_code::console_input, 0}, {"ERR", device_code::standard_error, 0},
    {"USER", device_code::user, 0},            {"PRN", device_code::character, 0},
    {"COM2", device_code::character, 2},       {"COM3", device_code::character, 3},
    {"COM4", device_code::character, 4},       {"LPT1", device_code::character, 0},
    {"LPT2", device_code::character, 0},       {"LPT3", device_code::character, 0},
    {"LPT4", device_code::character, 0},       {"NUL", device_code::null_device, 0},
    {"COM1", device_code::serial, 1},          {"AUX", device_code::serial, 1},
    {"LINE", device_code::serial, 1},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Process-wide counter of the command-line arguments taken for missing file names.
std::atomic<int> next_name_argument{1};

// Copies a text stripped of leading blanks and of trailing blanks and NULs. A name longer
// than max_file_name characters is not cut (that would name another file): its first
// max_file_name characters are copied and max_file_name + 1 is returned, which the caller
// reports as a file name specification error.
int32_t copy_trimmed(char* out, const char* text, int32_t length) {
    int32_t start = 0;
    while (start < length && is_blank(text[start])) ++start;
    int32_t end = length;
    while (end > start && (is_blank(text[end - 1]) || text[end - 1] == '\0')) --end;
    // An embedded NUL ends the name (the library's names are NUL-terminated).
    for (int32_t i = start; i < end; ++i) {
        if (text[i] == '\0') {
            end = i;
            break;
        }
    }
    const bool too_long = end - start > max_file_name;
    if (too_long) end = start + max_file_name;
    std::memcpy(out, text + start, static_cast<size_t>(end - start));
    out[end - start] = '\0';
    return too_long ? max_file_name + 1 : end - start;
}

bool write_console(plat::handle out, const char* text, size_t n) {
    uint32_t done = 0;
    return plat::write_file(out, text, static_cast<uint32_t>(n), &done);
}

// One line from the console input, without its line end; false at end of input.
bool read_console_line(char* buffer, int32_t size, int32_t* length) {
    plat::handle in = plat::std_handle(plat::std_stream::input);
    int32_t n = 0;
    bool any = false;
    for (;;) {
        char c;
        uint32_t done = 0;
        if (!plat::read_file(in, &c, 1, &done) || done == 0) break;
        any = true;
        if (c == '\n') break;
        if (c == '\r') continue;
        if (n < size - 1) buffer[n++] = c;
    }
    buffer[n] = '\0';
    *length = n;
    return any;
}

// Asks for a missing file name: the next unused command-line argument, else the console.
for_status ask_for_name(lub* unit, char* out, int32_t* out_length) {
    int count = 0;
    char** args = nullptr;
    plat::crt_arguments(&count, &args);
    for (;;) {
        int index = next_name_argument.load();
        if (index >= count) break;
        if (!next_name_argument.compare_exchange_weak(index, index + 1)) continue;
        const char* arg = args[index] ? args[index] : "";
        int32_t n = copy_trimmed(out, arg, static_cast<int32_t>(std::strlen(arg)));
        if (n > 0) {
            *out_length = n;
            return 0;
        }
    }
    // The console: units 5 and 6 are held during the exchange unless one is being opened.
    const int32_t held[2] = {FOR_UNIT_INPUT, FOR_UNIT_OUTPUT};
    bool holding[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (held[i] == unit->unit_number) continue;
        lub* other = nullptr;
        holding[i] = acquire_unit(held[i], &other, nullptr, statement_kind::inquire) == 0;
    }
    char prompt[128];
    int plen = std::snprintf(prompt, sizeof prompt,
                             "File name missing or blank - please enter file name\r\nUNIT %d? ",
                             static_cast<int>(unit->unit_number));
    plat::handle console_out = plat::std_handle(plat::std_stream::output);
    for_status result = 0;
    for (;;) {
        write_console(console_out, prompt, static_cast<size_t>(plen));
        char line[1024];
        int32_t n = 0;
        bool got = read_console_line(line, sizeof line, &n);
        int32_t kept = copy_trimmed(out, line, n);
        if (kept > 0) {
            *out_length = kept;
            break;
        }
        if (!got) {
            // The console input has ended: nobody can answer any more.
            result = cond::file_not_found;
            break;
        }
    }
    for (int i = 1; i >= 0; --i) {
        if (holding[i]) release_unit(held[i], false);
    }
    return result;
}

bool env_name(char* out, size_t size, const char* pattern, int32_t unit) {
    int n = std::snprintf(out, size, pattern, static_cast<int>(unit));
    return n > 0 && static_cast<size_t>(n) < size;
}

}  // namespace

int classify_device(const char* name, int32_t length) {
    if (name == nullptr) return device_code::not_a_device;
    int32_t base = 0;
    while (base < length && name[base] != '.' && name[base] != '\0') ++base;
    bool has_extension = base < length && name[base] == '.';
    if (base != 3 && base != 4 && base != 6 && base != 7) return device_code::not_a_device;
    for (const device_entry& entry : device_table) {
        if (static_cast<int32_t>(std::strlen(entry.name)) != base) continue;
        bool same = true;
        for (int32_t i = 0; i < base && same; ++i) same = ascii::upper(name[i]) == entry.name[i];
        if (!same) continue;
        if (has_extension) {
            char first = entry.name[0];
            if (std::strcmp(entry.name, "CONOUT$") == 0 || std::strcmp(entry.name, "CONIN$") == 0 ||
                first == 'E' || first == 'L' || first == 'U')
                return device_code::not_a_device;
        }
        if (entry.serial_port != 0 && !plat::serial_port_mapped(entry.serial_port))
            return device_code::not_a_device;
        return entry.code;
    }
    return device_code::not_a_device;
}

bool default_name_is_standard_handle(const lub* unit) {
    const int32_t number = unit->unit_number;
    const bool prompting = (unit->device_flags & device_flag::prompt_for_name) != 0;
    if (number >= FOR_UNIT_READ && number <= FOR_UNIT_PRINT &&
        (!prompting || (unit->open_flags & open_flag::default_option))) {
        static constexpr const char* variables[] = {"FOR_READ", "FOR_ACCEPT", "FOR_TYPE",
                                                    "FOR_PRINT"};
        return plat::get_env(variables[number - FOR_UNIT_READ]) == nullptr;
    }
    if (number != FOR_UNIT_ERROR && number != FOR_UNIT_INPUT && number != FOR_UNIT_OUTPUT &&
        number != FOR_UNIT_READ && number != FOR_UNIT_ACCEPT && number != FOR_UNIT_TYPE &&
        number != FOR_UNIT_PRINT)
        return false;
    char variable[32];
    return !env_name(variable, sizeof variable, "FORT%d", number) ||
           plat::get_env(variable) == nullptr;
}

for_status resolve_file_name(lub* unit, const open_request& request, resolved_name* out) {
    out->length = 0;
    out->name[0] = '\0';
    out->std_handle = plat::no_handle;
    out->std_output = false;
    out->device = device_code::not_a_device;
    out->scratch = false;

    const int32_t number = unit->unit_number;
    const bool connected = (unit->open_flags & open_flag::connected) != 0;
    const bool scratch = request.status == open_value::status::scratch && !connected;
    const bool prompting = (unit->device_flags & device_flag::prompt_for_name) != 0;
    char raw[2 * max_file_name + 8];
    int32_t raw_length = -1;
    bool standard_chosen = false;

    auto choose_standard = [&](plat::std_stream which, const char* name) {
        out->std_handle = plat::std_handle(which);
        out->std_output = which != plat::std_stream::input;
        standard_chosen = true;
        raw_length = copy_trimmed(raw, name, static_cast<int32_t>(std::strlen(name)));
    };

    // 1. The default units of READ, ACCEPT, TYPE and PRINT.
    if (number >= FOR_UNIT_READ && number <= FOR_UNIT_PRINT &&
        (!prompting || (unit->open_flags & open_flag::default_option))) {
        static constexpr const char* variables[] = {"FOR_READ", "FOR_ACCEPT", "FOR_TYPE",
                                                    "FOR_PRINT"};
        const char* value = plat::get_env(variables[number - FOR_UNIT_READ]);
        if (value != nullptr) {
            raw_length = copy_trimmed(raw, value, static_cast<int32_t>(std::strlen(value)));
        } else if (number <= FOR_UNIT_ACCEPT) {
            choose_standard(plat::std_stream::input, "CONIN$");
        } else {
            choose_standard(plat::std_stream::output, "CONOUT$");
        }
    } else if (request.file_spec != nullptr) {
        // 2. FILE= (or NAME=).
        raw_length = copy_trimmed(raw, request.file_spec,
                                  request.file_spec_length < 0 ? 0 : request.file_spec_length);
    } else {
        // 3. FORTn, the pre-connections, the current name, fort.n.
        char variable[32];
        const char* value =
            env_name(variable, sizeof variable, "FORT%d", number) ? plat::get_env(variable) : nullptr;
        if (value != nullptr) {
            raw_length = copy_trimmed(raw, value, static_cast<int32_t>(std::strlen(value)));
        } else if (number == FOR_UNIT_ERROR) {
            choose_standard(plat::std_stream::error, "CONOUT$");
        } else if (number == FOR_UNIT_INPUT || number == FOR_UNIT_READ ||
                   number == FOR_UNIT_ACCEPT) {
            choose_standard(plat::std_stream::input, "CONIN$");
        } else if (number == FOR_UNIT_OUTPUT || number == FOR_UNIT_TYPE ||
                   number == FOR_UNIT_PRINT) {
            choose_standard(plat::std_stream::output, "CONOUT$");
        } else if (prompting) {
            raw_length = 0;
            raw[0] = '\0';
        } else if (connected && unit->file_name != nullptr) {
            raw_length = copy_trimmed(raw, unit->file_name,
                                      static_cast<int32_t>(std::strlen(unit->file_name)));
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "fort.%d", static_cast<int>(number));
            raw_length = copy_trimmed(raw, name, static_cast<int32_t>(std::strlen(name)));
        }
    }
    if (raw_length < 0) raw_length = 0;

    // 4. A blank name is asked for (a scratch file needs none).
    if (raw_length == 0 && prompting && !scratch) {
        if (for_status s = ask_for_name(unit, raw, &raw_length)) return s;
    }
    // 5. Scratch files.
    if (scratch) {
        std::strcpy(raw, "SCRATCH");
        raw_length = 7;
        standard_chosen = false;
        out->std_handle = plat::no_handle;
    }
    if (raw_length == 0 || raw_length > max_file_name) return cond::file_name_error;

    // 6. Devices keep their name; the console ones take a standard handle.
    if (!scratch) {
        out->device = classify_device(raw, raw_length);
        // A pre-connected unit keeps the standard handle chosen for it: unit 0 is named
        // like the console but writes to standard error.
        if (out->device != device_code::not_a_device && !standard_chosen) {
            switch (out->device) {
            case device_code::console:
            case device_code::user:
                out->std_handle = plat::std_handle(plat::std_stream::output);
                out->std_output = true;
                break;
            case device_code::console_input:
                out->std_handle = plat::std_handle(plat::std_stream::input);
                out->std_output = false;
                break;
            case device_code::standard_error:
                out->std_handle = plat::std_handle(plat::std_stream::error);
                out->std_output = true;
                break;
            default:
                out->std_handle = plat::no_handle;
                break;
            }
        }
        if (out->device != device_code::not_a_device) {
            std::memcpy(out->name, raw, static_cast<size_t>(raw_length) + 1);
            out->length = raw_length;
            return 0;
        }
    }

    // The DEFAULTFILE= text: a directory or a name prefix put before the name.
    char prefix[max_file_name + 2];
    int32_t prefix_length = -1;
    if (request.default_file_spec != nullptr) {
        int32_t given = request.default_file_spec_length < 0 ? 0 : request.default_file_spec_length;
        int32_t start = 0, end = given;
        while (start < end && is_blank(request.default_file_spec[start])) ++start;
        while (end > start && (is_blank(request.default_file_spec[end - 1]) ||
                               request.default_file_spec[end - 1] == '\0'))
            --end;
        if (end - start > max_file_name - 1) return cond::file_name_error;
        prefix_length = end - start;
        std::memcpy(prefix, request.default_file_spec + start, static_cast<size_t>(prefix_length));
        if (prefix_length > 0 && prefix[prefix_length - 1] != plat::path_separator)
            prefix[prefix_length++] = plat::path_separator;
        prefix[prefix_length] = '\0';
    }

    // 8. Scratch files get a temporary name made by the system.
    if (scratch) {
        char directory[plat::max_path + 8];
        if (prefix_length > 0) {
            std::memcpy(directory, prefix, static_cast<size_t>(prefix_length) + 1);
        } else if (unit->device_flags & device_flag::compat_scratch_here) {
            std::strcpy(directory, ".");
        } else if (plat::temp_path(directory, sizeof directory) == 0 ||
                   std::strlen(directory) >= sizeof directory) {
            return cond::file_name_error;
        }
        char temp[2 * max_file_name + 8];
        if (plat::temp_file_name(directory, "FOR", temp, sizeof temp) == 0) {
            unit->system_error = plat::last_error();
            return cond::open_failure;
        }
        // The scratch file's reported name is its full path.
        char full[2 * max_file_name + 8];
        uint32_t n = plat::full_path_name(temp, full, sizeof full);
        const char* chosen = (n > 0 && n < sizeof full && n <= max_file_name) ? full : temp;
        out->length = static_cast<int32_t>(std::strlen(chosen));
        if (out->length > max_file_name) {
            plat::delete_file(temp);
            return cond::file_name_error;
        }
        std::memcpy(out->name, chosen, static_cast<size_t>(out->length) + 1);
        out->scratch = true;
        return 0;
    }

    // 7. Names kept as given, or made full.
    if (standard_chosen ||
        (prefix_length < 0 && (unit->device_flags & device_flag::compat_scratch_here))) {
        std::memcpy(out->name, raw, static_cast<size_t>(raw_length) + 1);
        out->length = raw_length;
        return 0;
    }
    if (prefix_length >= 0) {
        if (prefix_length + raw_length > max_file_name) return cond::file_name_error;
        std::memcpy(out->name, prefix, static_cast<size_t>(prefix_length));
        std::memcpy(out->name + prefix_length, raw, static_cast<size_t>(raw_length) + 1);
        out->length = prefix_length + raw_length;
        return 0;
    }
    uint32_t n = plat::full_path_name(raw, out->name, sizeof out->name);
    if (n == 0 || n >= sizeof out->name || n > static_cast<uint32_t>(max_file_name)) {
        out->name[0] = '\0';
        return cond::file_name_error;
    }
    out->length = static_cast<int32_t>(n);
    return 0;
}

}  // namespace vornmd
