// Fuzz target: OPEN and CLOSE statements with arbitrary specifier lists and file names (the
// name rules: blanks, NULs, embedded text, long and full paths, DEFAULTFILE=, the device
// table with and without extensions, FORTn and the default units' variables, the console
// prompt for a blank name), re-OPEN of a connected unit and two units on one file, then a
// CLOSE with an arbitrary disposition.
//
// Everything happens in a scratch directory of the target's own, which is also the current
// directory, the temporary directory and the only directory on the search path (so a PRINT
// finds no print command); the console's input is a file of answers and its output a file.
// A FIFO in the directory is held open for reading and writing by the target, so that an
// OPEN of it never waits for a peer. SUBMIT dispositions are never given: they run a file.
//
// Checks: every status is one OPEN or CLOSE may return; a connected disk file is the file
// its name says and lies inside the scratch directory; no other handle leads anywhere but
// the standard handles, the null device or the FIFO; a closed scratch file is gone, a file
// closed with DELETE is gone and one closed with KEEP is kept; and every file of the
// directory that no OPEN connected still holds what it held.
#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/platform/platform.hpp"

namespace {

using namespace vornmd;
using namespace std::string_view_literals;

std::string scratch;          // full path of the scratch directory
std::string long_exact;       // a fixture whose full path is exactly max_file_name long
bool serial_names_are_devices = false;
int fifo_holder = -1;
bool tracing = false;  // FUZZ_TRACE set: each OPEN and CLOSE is shown on standard error

// Fixture files and what they hold.
struct fixture_file {
    std::string name;
    std::string contents;
};
std::vector<fixture_file> fixtures;

constexpr int32_t units[] = {10, 11, 1, 99, 100, 12345, 0, 5, 6, -1, -2, -3, -4, -5, 2147483647};
constexpr size_t unit_count = sizeof units / sizeof units[0];

// Names: fixtures, new files, devices, odd texts.
// (string_view literals keep the NUL inside one of them.)
constexpr std::string_view vocabulary[] = {
    "a.dat"sv, "B.DAT"sv, "sub/c.txt"sv, "ro.dat"sv, "pipe"sv, "link"sv, "new.dat"sv,
    "sub/new"sv, "sub"sv, "missing/x.dat"sv, "./a.dat"sv, "sub/../a.dat"sv, "  a.dat  "sv,
    "a.dat\0junk"sv, "x y.dat"sv, "fort.10"sv, "CON"sv, "con.txt"sv, "CONOUT$"sv, "conout$.x"sv,
    "CONIN$"sv, "ERR"sv, "err.log"sv, "USER"sv, "user.txt"sv, "PRN"sv, "prn.txt"sv, "LPT1"sv,
    "lpt2.dat"sv, "NUL"sv, "nul.dat"sv, "COM1"sv, "com2"sv, "COM3.dat"sv, "com4"sv, "AUX"sv,
    "aux.c"sv, "LINE"sv, "line.txt"sv, "SCRATCH"sv, "*?"sv, "\\a.dat"sv, "a."sv, ".hidden"sv,
    "\t"sv, ""sv, "   "sv,
};
constexpr size_t vocabulary_count = sizeof vocabulary / sizeof vocabulary[0];
// The serial-line names (their extension aside), which open the serial devices where those
// are devices: outside the scratch directory.
bool serial_line_name(const std::string& given) {
    const std::string name = given.substr(0, given.find('\0'));  // a NUL ends a name
    size_t start = name.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    std::string base = name.substr(start, name.find_first_of(". \t", start) - start);
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return base == "COM1" || base == "COM2" || base == "COM3" || base == "COM4" ||
           base == "AUX" || base == "LINE";
}

// A name stays inside the scratch directory: relative without ".." steps that climb out,
// or a full path below it.
bool stays_inside(const std::string& name) {
    std::string rest = name.substr(0, name.find('\0'));
    const size_t a = rest.find_first_not_of(" \t");
    if (a == std::string::npos) return true;
    rest = rest.substr(a, rest.find_last_not_of(" \t") + 1 - a);
    if (rest[0] == '/') {
        if (rest.compare(0, scratch.size() + 1, scratch + "/") != 0) return false;
        rest = rest.substr(scratch.size() + 1);
    }
    int depth = 0;
    for (size_t at = 0; at <= rest.size();) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        const std::string step = rest.substr(at, end - at);
        if (step == "..") {
            if (--depth < 0) return false;
        } else if (!step.empty() && step != ".") {
            ++depth;
        }
        at = end + 1;
    }
    return true;
}

std::string make_name(fuzz::byte_reader& in) {
    const uint8_t how = in.take<uint8_t>();
    std::string name;
    switch (how % 8) {
    case 0: case 1: case 2: {
        const size_t i = in.below(vocabulary_count);
        name = vocabulary[i];
        break;
    }
    case 3: name = in.text(24); break;  // any bytes
    case 4: {  // a full path
        const size_t i = in.below(vocabulary_count);
        name = scratch + "/" + std::string(vocabulary[i]);
        break;
    }
    case 5: name = long_exact; break;
    case 6: name = long_exact + static_cast<char>('a' + in.below(26)); break;  // one too long
    default: name = std::string(200 + in.below(80), 'n'); break;
    }
    if (how & 0x80) {  // with a full path in front
        if (name.empty() || name[0] != '/') name = scratch + "/" + name;
    }
    if (how & 0x40) name += std::string(in.below(4), ' ');  // blank-padded
    return name;
}

bool acceptable_name(const std::string& name) {
    return stays_inside(name) && (serial_names_are_devices ? !serial_line_name(name) : true);
}

// A user-open routine: opens the name in the scratch directory as asked (a file to delete
// at close goes at once, as the platform layer does it), or fails.
intptr_t user_open(const char* name, uint32_t* access, uint32_t*, uint32_t*, uint32_t* creation,
                   uint32_t* attributes, uint32_t*, int32_t* unit, int32_t) {
    if (*unit % 2 != 0) return -1;  // an invalid handle
    int flags = O_RDWR | O_CLOEXEC;
    if (*creation != static_cast<uint32_t>(plat::creation::open_existing)) flags |= O_CREAT;
    (void)access;
    const int fd = ::open(name, flags, 0666);
    if (fd >= 0 && (*attributes & plat::attribute::delete_on_close)) unlink(name);
    return fd < 0 ? -1 : fd + 1;
}

// Words of the value tables, and texts that are none of them.
constexpr const char* words[] = {
    "SEQUENTIAL", "DIRECT", "APPEND", "KEYED", "ZERO", "NULL", "FORTRAN", "LIST", "NONE", "SAVE",
    "KEEP", "DELETE", "PRINT", "PRINT/DELETE", "FORMATTED", "UNFORMATTED", "BINARY", "RELATIVE",
    "INDEXED", "FIXED", "VARIABLE", "SEGMENTED", "STREAM", "STREAM_LF", "STREAM_CR", "OLD", "NEW",
    "SCRATCH", "UNKNOWN", "REPLACE", "BIG_ENDIAN", "NATIVE", "IBM", "READ", "READWRITE", "WRITE",
    "APOSTROPHE", "QUOTE", "NO", "YES", "ASIS", "REWIND", "COMPAT", "DENYNONE", "DENYRD", "DENYRW",
    "DENYWR", "old  ", "Keep", "OLDX", "", " ", "SUBMITX",
};
constexpr size_t word_count = sizeof words / sizeof words[0];

constexpr int keyword_codes[] = {
    open_key::access, open_key::blank, open_key::carriage_control, open_key::disposition,
    open_key::form, open_key::organization, open_key::readonly, open_key::recl,
    open_key::record_type, open_key::shared, open_key::status, open_key::max_record,
    open_key::block_size, open_key::buffer_count, open_key::convert, open_key::ignored_54,
    open_key::action, open_key::delim, open_key::pad, open_key::position, open_key::recl_bytes,
    open_key::iofocus, open_key::mode, open_key::share, open_key::buffering, open_key::title,
    open_key::assoc_variable, open_key::assoc_variable_ref, open_key::user_open,
    open_key::file, open_key::name, open_key::default_file, 3, 70, 72, 0, 1,
};
constexpr size_t keyword_count = sizeof keyword_codes / sizeof keyword_codes[0];

// The storage one OPEN's specifiers point at, alive for the statement.
struct specifier_storage {
    std::vector<std::string> texts;
    std::vector<std::vector<char>> terminated;
    std::vector<int32_t> integers;
    int32_t associated = 0;
    int32_t* associated_ref = &associated;
    specifier_storage() {
        texts.reserve(16);
        terminated.reserve(16);
        integers.reserve(16);
    }
};

// A disposition or status word is one that runs a file when it begins with SUBMIT.
bool submits(const std::string& word) {
    std::string w = word;
    for (char& c : w)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return w.rfind("SUBMIT", 0) == 0 && w != "SUBMITX";
}

// Builds an OPEN's specifier list; false when a name would leave the scratch directory.
bool build_open(fuzz::byte_reader& in, fuzz::statement& open, specifier_storage& s) {
    const uint32_t count = in.below(9);
    for (uint32_t k = 0; k < count; ++k) {
        const int code = keyword_codes[in.below(keyword_count)];
        const uint8_t form = in.take<uint8_t>();
        // The texts: a CHARACTER value, or (as compiled code may pass them) the address of a
        // NUL-terminated text.
        if (code == open_key::file || code == open_key::name || code == open_key::default_file ||
            code == open_key::title) {
            std::string name = make_name(in);
            if (code == open_key::default_file && (form & 1)) name = (form & 2) ? scratch : "sub";
            if (!acceptable_name(name)) return false;
            if (code == open_key::default_file && !name.empty() && name[0] != '/' &&
                name.find("..") != std::string::npos)
                return false;
            if (form & 4) {  // a NUL-terminated text at an address, not a CHARACTER value
                s.terminated.emplace_back(name.begin(), name.end());
                s.terminated.back().push_back('\0');
                open.head(FOR_TYPE_INT1, FOR_MECH_REF);
                open.keyword(code);
                open.addr.push_back(reinterpret_cast<for_word>(s.terminated.back().data()));
            } else {
                s.texts.push_back(name);
                open.key_text(code, s.texts.back());
            }
            continue;
        }
        if (code == open_key::user_open) {
            open.head(FOR_TYPE_INT4, FOR_MECH_REF);
            open.keyword(code);
            open.addr.push_back(reinterpret_cast<for_word>(&user_open));
            continue;
        }
        if (code == open_key::assoc_variable || code == open_key::assoc_variable_ref) {
            open.head(FOR_TYPE_INT4, FOR_MECH_REF);
            open.keyword(code);
            open.addr.push_back(code == open_key::assoc_variable
                                    ? reinterpret_cast<for_word>(&s.associated)
                                    : reinterpret_cast<for_word>(&s.associated_ref));
            continue;
        }
        if (form & 1) {  // a word
            std::string word = (form & 2) ? in.text(14) : words[in.below(word_count)];
            if ((code == open_key::disposition || code == open_key::status) && submits(word)) return false;
            s.texts.push_back(word);
            open.key_text(code, s.texts.back());
        } else {  // a number: small, or anything
            int32_t value = (form & 2) ? in.take<int32_t>() : static_cast<int32_t>(in.below(12));
            if (code == open_key::disposition && (value == open_value::disposition::submit ||
                                                  value == open_value::disposition::submit_delete))
                value = open_value::disposition::keep;
            if (code == open_key::block_size || code == open_key::buffer_count ||
                code == open_key::recl || code == open_key::recl_bytes) {
                // Buffers of a sensible size, or sizes beyond what a buffer may have (refused
                // before anything is allocated); a buffer of gigabytes would only be slow.
                static constexpr int32_t beyond[] = {-1, INT32_MIN, 0x7FFFFE01, 0x7FFFFF01};
                if (form & 4) value = beyond[static_cast<uint32_t>(value) % 4];
                else value &= code == open_key::buffer_count ? 0x3F : 0x3FFFF;
            }
            s.integers.push_back(value);
            open.key_int(code, &s.integers.back());
        }
    }
    open.end();
    return true;
}

bool open_allowed(int status) {
    switch (status) {
    case 0:
    case error_number::access_denied: case error_number::cannot_overwrite:
    case error_number::file_not_found: case error_number::open_failure:
    case error_number::invalid_unit: case error_number::inconsistent_record_length:
    case error_number::no_memory: case error_number::no_such_device:
    case error_number::file_name_error: case error_number::open_keyword_value:
    case error_number::inconsistent_open_close: case error_number::invalid_argument:
    case error_number::inconsistent_file_organization: case error_number::write_error:
    case error_number::read_error: case error_number::close_error:
    case error_number::inconsistent_record_type:
    case 120:  // operation requires seek ability
        return true;
    default:
        return status >= 550 && status <= 754;  // the compatibility mode's numbers
    }
}

bool close_allowed(int status) {
    switch (status) {
    case 0:
    case error_number::disposition_modified_not_deleted: case error_number::close_error:
    case error_number::open_keyword_value: case error_number::inconsistent_open_close:
    case error_number::invalid_argument: case error_number::invalid_unit:
        return true;
    default:
        return false;
    }
}

struct connection_seen {
    dev_t device;
    ino_t inode;
};
std::vector<connection_seen> fixture_files;  // each fixture's file, in the order of `fixtures`

void make_fixtures() {
    fuzz::empty_directory(scratch);
    mkdir("sub", 0777);
    mkdir(std::string(200, 'D').c_str(), 0777);
    fixture_files.clear();
    for (const fixture_file& f : fixtures) {
        struct stat st;
        if (!fuzz::write_whole_file(f.name.c_str(), f.contents.data(), f.contents.size()) ||
            stat(f.name.c_str(), &st) != 0)
            std::abort();
        fixture_files.push_back({st.st_dev, st.st_ino});
    }
    chmod("ro.dat", 0444);
    symlink("a.dat", "link");
    if (fifo_holder >= 0) close(fifo_holder);
    mkfifo("pipe", 0666);
    fifo_holder = ::open("pipe", O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

// The unit's connection after a successful OPEN: where its handle leads.
void check_connection(int32_t unit, std::vector<connection_seen>& seen) {
    const lub* u = find_unit(unit);
    FUZZ_REQUIRE(u != nullptr && (u->open_flags & open_flag::connected), "unit %d not connected after OPEN", unit);
    FUZZ_REQUIRE(plat::is_valid(u->os_handle), "unit %d connected without a handle", unit);
    const int fd = static_cast<int>(u->os_handle) - 1;
    struct stat st;
    FUZZ_REQUIRE(fstat(fd, &st) == 0, "unit %d holds a closed handle", unit);
    if (fd <= 2) return;  // the standard handles
    if (S_ISREG(st.st_mode)) {
        seen.push_back({st.st_dev, st.st_ino});
        if (u->open_flags & open_flag::scratch) return;  // unlinked at once
        // The name the unit shows is the file it holds, inside the scratch directory.
        const std::string name(u->file_name, static_cast<size_t>(u->file_name_length));
        FUZZ_REQUIRE(name[0] != '/' || name.compare(0, scratch.size() + 1, scratch + "/") == 0,
                     "unit %d holds %s, outside the scratch directory", unit, name.c_str());
        struct stat by_name;
        FUZZ_REQUIRE(stat(name.c_str(), &by_name) == 0 && by_name.st_ino == st.st_ino && by_name.st_dev == st.st_dev,
                     "unit %d shows the name %s, which is not the file it holds", unit, name.c_str());
        return;
    }
    struct stat fifo, null_device;
    if (S_ISFIFO(st.st_mode) && stat("pipe", &fifo) == 0 && fifo.st_ino == st.st_ino) return;
    if (S_ISCHR(st.st_mode) && stat("/dev/null", &null_device) == 0 && null_device.st_rdev == st.st_rdev) return;
    std::fprintf(stderr, "unit %d reached a device outside the scratch directory\n", unit);
    std::abort();
}

bool was_connected(const connection_seen& file, const std::vector<connection_seen>& seen) {
    for (const connection_seen& c : seen)
        if (c.device == file.device && c.inode == file.inode) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tracing = std::getenv("FUZZ_TRACE") != nullptr;
    scratch = fuzz::enter_scratch_directory("fuzz_open_close");
    setenv("TMPDIR", scratch.c_str(), 1);
    setenv("PATH", (scratch + "/no-programs").c_str(), 1);
    for (const char* v : {"FOR_DEFAULT_PRINT_DEVICE", "FORT_BUFFERED", "FOR_READ", "FOR_ACCEPT",
                          "FOR_TYPE", "FOR_PRINT", "VORNMD_COM1", "VORNMD_COM2", "VORNMD_COM3",
                          "VORNMD_COM4"})
        unsetenv(v);
    for (int32_t u : units) unsetenv(("FORT" + std::to_string(u)).c_str());
    serial_names_are_devices = classify_device("COM2", 4) != device_code::not_a_device;
    // The prompt for a blank name takes the program's arguments first: this target's own
    // (a corpus, an input file, options) become plain names inside the scratch directory.
    int count = 0;
    char** arguments = nullptr;
    plat::crt_arguments(&count, &arguments);
    static std::vector<std::string> plain_names;
    plain_names.reserve(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) {
        plain_names.push_back("argument" + std::to_string(i) + ".dat");
        arguments[i] = plain_names.back().data();
    }
    // A relative name as long as the limit allows: a directory of 200 characters and a file
    // making up the rest.
    const std::string directory(200, 'D');
    long_exact = directory + "/" + std::string(static_cast<size_t>(max_file_name) - scratch.size() - 2 - directory.size(), 'F');
    // Ordinary files, some named like devices: a device is never these files.
    fixtures = {{"a.dat", "alpha\n"}, {"B.DAT", "bravo\n"}, {"sub/c.txt", "charlie\n"},
                {"ro.dat", "read only\n"}, {"fort.10", "ten\n"}, {"NUL", "null\n"},
                {"nul.dat", "null data\n"}, {"CON", "console\n"}, {"con.txt", "console text\n"},
                {long_exact, "longest\n"}};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::byte_reader in{data, size};
    make_fixtures();
    if (!freopen("console.out", "w", stdout)) std::abort();

    // The console's answers to a prompt for a file name.
    const std::string answers = in.text(20);
    bool answers_fine = true;
    for (size_t at = 0; at < answers.size(); ++at) {
        size_t end = answers.find('\n', at);
        if (end == std::string::npos) end = answers.size();
        // The console's reader drops every carriage return of a line.
        std::string line;
        for (char ch : answers.substr(at, end - at))
            if (ch != '\r') line += ch;
        if (!acceptable_name(line)) answers_fine = false;
        at = end;
    }
    if (!answers_fine) return 0;
    fuzz::write_whole_file("console.in", answers.data(), answers.size());
    if (!freopen("console.in", "r", stdin)) std::abort();

    // Every unit an OPEN named is closed however the input ends: none may stay for the next.
    struct closing_units {
        std::vector<int32_t> units;
        ~closing_units() {
            for (int32_t unit : units) fuzz::close_unit(unit);
        }
    } opened;
    std::vector<int32_t>& touched = opened.units;
    std::vector<connection_seen> seen;
    const uint32_t opens = 1 + in.below(3);
    for (uint32_t k = 0; k < opens; ++k) {
        const int32_t unit = units[in.below(unit_count)];
        // FORTn of the unit (FOR_READ and the others for the default units).
        const std::string variable = unit >= -4 && unit <= -1
            ? std::string(unit == -4 ? "FOR_READ" : unit == -3 ? "FOR_ACCEPT" : unit == -2 ? "FOR_TYPE" : "FOR_PRINT")
            : "FORT" + std::to_string(unit);
        if (in.below(4) == 0) {
            const std::string value = make_name(in);
            if (!acceptable_name(value) || value.find('\0') != std::string::npos) return 0;
            setenv(variable.c_str(), value.c_str(), 1);
        } else {
            unsetenv(variable.c_str());
        }
        const uint32_t flag_choice = in.take<uint8_t>();
        uint32_t flags = FOR_SF_ERR_HANDLED;
        if (flag_choice & 1) flags |= FOR_SF_COMPAT;
        if (flag_choice & 2) flags |= FOR_SF_PROMPT_BLANK_NAME;
        if (flag_choice & 4) flags |= FOR_SF_COMPAT_WIDTHS;
        if (flag_choice & 8) flags |= FOR_SF_NEWER_RULES;
        if (flag_choice & 16) flags |= FOR_SF_BLANK_ZERO;
        fuzz::statement open;
        specifier_storage storage;
        if (!build_open(in, open, storage)) return 0;
        // OPEN (unit, specifiers..., IOSTAT=)
        const int status = for_open(open.frame, unit, flags, open.desc.data(), open.addr.data());
        if (tracing) {
            std::fprintf(stderr, "OPEN (%d, flags %#x", unit, flags);
            for (size_t d = 0, a = 0; open.desc[d] != FOR_TYPE_END; d += 4) {
                const bool text = open.desc[d] == FOR_TYPE_CHARACTER;
                if (text) std::fprintf(stderr, ", %d='%.*s'", open.desc[d + 2], static_cast<int>(open.addr[a]),
                                       reinterpret_cast<const char*>(open.addr[a + 1]));
                else if (open.desc[d] == FOR_TYPE_INT4 && open.desc[d + 2] != open_key::user_open &&
                         open.desc[d + 2] != open_key::assoc_variable_ref)
                    std::fprintf(stderr, ", %d=%d", open.desc[d + 2], *reinterpret_cast<const int32_t*>(open.addr[a]));
                else std::fprintf(stderr, ", %d=#", open.desc[d + 2]);
                a += text ? 2 : 1;
            }
            const char* v = std::getenv(variable.c_str());
            std::fprintf(stderr, ") %s=%s: %d\n", variable.c_str(), v ? v : "(unset)", status);
        }
        if (!open_allowed(status)) {
            std::fprintf(stderr, "unexpected OPEN status %d\n", status);
            std::abort();
        }
        touched.push_back(unit);
        if (status == 0) check_connection(unit, seen);
    }

    // The disk files connected when the CLOSEs begin, by identity (two units may reach one
    // file under different names): a file that two units hold may go with the first CLOSE.
    struct unit_file {
        int32_t unit;
        connection_seen file;
    };
    std::vector<unit_file> connected_files;
    for (int32_t unit : touched) {
        const lub* u = find_unit(unit);
        struct stat st;
        if (u == nullptr || !(u->open_flags & open_flag::connected) || !plat::is_valid(u->os_handle) ||
            fstat(static_cast<int>(u->os_handle) - 1, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        bool listed = false;  // a unit opened twice is one holder
        for (const unit_file& c : connected_files) listed |= c.unit == unit;
        if (!listed) connected_files.push_back({unit, {st.st_dev, st.st_ino}});
    }
    auto holders_of = [&](int32_t unit) {
        size_t holders = 0;
        for (const unit_file& mine : connected_files) {
            if (mine.unit != unit) continue;
            for (const unit_file& c : connected_files)
                holders += c.file.device == mine.file.device && c.file.inode == mine.file.inode;
        }
        return holders;
    };
    // CLOSE (unit, STATUS=..., IOSTAT=) for each unit used, in order.
    for (size_t k = 0; k < touched.size(); ++k) {
        const int32_t unit = touched[k];
        const lub* u = find_unit(unit);
        std::string kept_name;
        bool disk = false, scratch_file = false;
        if (u != nullptr && (u->open_flags & open_flag::connected) && u->file_name_length > 0) {
            kept_name.assign(u->file_name, static_cast<size_t>(u->file_name_length));
            // The standard handles keep the console's names, whatever they are redirected to.
            disk = (u->open_flags & open_flag::disk_file) != 0 && static_cast<int>(u->os_handle) - 1 > 2;
            scratch_file = (u->open_flags & open_flag::scratch) != 0;
        }
        const size_t holders = holders_of(unit);
        fuzz::statement close;
        std::string word;
        int32_t number = 0;
        const uint32_t how = in.below(8);
        static constexpr const char* dispositions[] = {"KEEP", "save ", "DELETE", "delete", "PRINT",
                                                       "PRINT/DELETE", "BURN", ""};
        if (how < 4) {
            word = dispositions[in.below(8)];
            close.key_text(open_key::disposition, word);
        } else if (how < 6) {
            number = static_cast<int32_t>(in.below(10));
            if (number == open_value::disposition::submit || number == open_value::disposition::submit_delete)
                number = open_value::disposition::del;
            close.key_int(open_key::disposition, &number);
        } else if (how == 6) {
            close.key_text(open_key::status, "KEEP", 4);  // not a specifier of CLOSE
        }
        close.end();
        const int status = for_close(close.frame, unit, FOR_SF_ERR_HANDLED, close.desc.data(), close.addr.data());
        if (tracing) std::fprintf(stderr, "CLOSE (%d, '%s' or %d): %d\n", unit, word.c_str(), number, status);
        if (!close_allowed(status)) {
            std::fprintf(stderr, "unexpected CLOSE status %d\n", status);
            std::abort();
        }
        // Judged from the holders before this CLOSE: the file of a unit that shares it may
        // be gone with another unit's DELETE.
        if (!disk || holders != 1) continue;
        struct stat st;
        const bool exists = stat(kept_name.c_str(), &st) == 0;
        if (scratch_file) {
            FUZZ_REQUIRE(!exists, "scratch file %s outlives its unit %d", kept_name.c_str(), unit);
            continue;
        }
        const bool said_delete = (how < 4 && (word == "DELETE" || word == "delete")) ||
                                 (how >= 4 && how < 6 && number == open_value::disposition::del);
        const bool said_keep = (how < 4 && (word == "KEEP" || word == "save ")) ||
                               (how >= 4 && how < 6 && number == open_value::disposition::keep);
        FUZZ_REQUIRE(!(status == 0 && said_delete && exists), "%s kept after CLOSE (%d, DELETE)", kept_name.c_str(), unit);
        FUZZ_REQUIRE(!(said_keep && !exists), "%s gone after CLOSE (%d, KEEP), status %d", kept_name.c_str(), unit, status);
    }
    // A CLOSE that failed (a wrong specifier) leaves its unit connected.
    for (int32_t unit : touched) fuzz::close_unit(unit);
    // The files no OPEN connected are still there and hold what they held.
    for (size_t i = 0; i < fixtures.size(); ++i) {
        if (was_connected(fixture_files[i], seen)) continue;
        if (fuzz::read_whole_file(fixtures[i].name.c_str()) != fixtures[i].contents) {
            std::fprintf(stderr, "%s changed or went without being connected\n", fixtures[i].name.c_str());
            std::abort();
        }
    }
    return 0;
}
