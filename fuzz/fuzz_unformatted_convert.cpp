// Fuzz target: the numeric conversion of an unformatted unit, chosen by the CONVERT= word or
// number, by the statement's compile-time code, and by the FORT_CONVERT variables (of the
// file's extension, with "." or "_", and of the unit) holding arbitrary text; then
// unformatted READs of arbitrary file contents with items of every numeric kind, in each
// record layout.
//
// Checks: the OPEN succeeds or fails exactly as the conversion sources say, and leaves the
// unit with the conversion the last source chose; no READ stores outside its items or fails
// with a number the READ does not have; and where the layout has no length words, every
// item read under the conversion is the natively read item converted: integers, logicals
// and characters copied or reversed, native reals through the routine of the conversion.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/io/open_request.hpp"

namespace {

using namespace vornmd;

constexpr int32_t converted_unit = 10, native_unit = 11;
constexpr const char* native_copy = "plain";  // no extension: no FORT_CONVERT variable reaches it

constexpr const char* convert_words[] = {"BIG_ENDIAN", "LITTLE_ENDIAN", "ZOLD", "ZOLG", "IBM",
                                         "CRAY", "FDX", "FGX", "NATIVE"};

// The conversion a unit ends with, as option_flags and convert_code hold it.
struct conversion {
    bool active = false, big_endian = false;
    uint8_t code = conversion_code::none;
    bool operator==(const conversion& o) const {
        return active == o.active && big_endian == o.big_endian && code == o.code;
    }
};

// The specifier's value (1..9 as the word table numbers them).
void apply_specifier(conversion& c, uint32_t value) {
    switch (value) {
    case open_value::convert::big_endian: c = {true, true, conversion_code::none}; break;
    case open_value::convert::little_endian: c = {false, false, conversion_code::none}; break;
    case open_value::convert::zold: c.active = true; c.code = conversion_code::zold; break;
    case open_value::convert::zolg: c.active = true; c.code = conversion_code::zolg; break;
    case open_value::convert::ibm: c.active = c.big_endian = true; c.code = conversion_code::ibm; break;
    case open_value::convert::cray: c.active = c.big_endian = true; c.code = conversion_code::cray; break;
    case open_value::convert::fdx: c.active = true; c.code = conversion_code::fdx; break;
    case open_value::convert::fgx: c.active = true; c.code = conversion_code::fgx; break;
    case open_value::convert::native: c.active = false; break;
    default: break;
    }
}

// An environment value: its first 20 characters in upper case, trailing blanks aside, name
// one conversion; false for any other text.
bool apply_environment(conversion& c, const std::string& value) {
    std::string word = value.substr(0, 20);
    for (char& ch : word)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    while (!word.empty() && word.back() == ' ') word.pop_back();
    struct { const char* word; bool active, big; uint8_t code; } const table[] = {
        {"NATIVE", false, false, conversion_code::none},
        {"LITTLE_ENDIAN", false, false, conversion_code::none},
        {"BIG_ENDIAN", true, true, conversion_code::none},
        {"ZOLD", true, false, conversion_code::zold},
        {"ZOLG", true, false, conversion_code::zolg},
        {"FDX", true, false, conversion_code::fdx},
        {"FGX", true, false, conversion_code::fgx},
        {"IBM", true, true, conversion_code::ibm},
        {"CRAY", true, true, conversion_code::cray}};
    for (const auto& w : table) {
        if (word != w.word) continue;
        c = {w.active, w.big, w.code};
        return true;
    }
    return false;
}

struct item_kind {
    int type;
    int32_t count;  // elements; more than one is a contiguous array
};
constexpr item_kind kinds[] = {
    {FOR_TYPE_INT1, 1},  {FOR_TYPE_INT2, 1},      {FOR_TYPE_INT4, 1},
    {FOR_TYPE_INT8, 1},  {FOR_TYPE_LOGICAL2, 1},  {FOR_TYPE_LOGICAL4, 1},
    {FOR_TYPE_REAL4, 1}, {FOR_TYPE_REAL8, 1},     {FOR_TYPE_COMPLEX8, 1},
    {FOR_TYPE_COMPLEX16, 1}, {FOR_TYPE_REAL16, 1}, {FOR_TYPE_COMPLEX32, 1},
    {FOR_TYPE_REAL4_NONNATIVE, 1},    {FOR_TYPE_COMPLEX8_NONNATIVE, 1},
    {FOR_TYPE_REAL8_NONNATIVE, 1},    {FOR_TYPE_COMPLEX16_NONNATIVE, 1},
    {FOR_TYPE_REAL8_NONNATIVE_B, 1},  {FOR_TYPE_COMPLEX16_NONNATIVE_B, 1},
    {FOR_TYPE_CHARACTER, 5}, {FOR_TYPE_INT4, 3},  {FOR_TYPE_REAL8, 3},
    {FOR_TYPE_REAL4, 5},
};
constexpr size_t kind_count = sizeof kinds / sizeof kinds[0];

bool allowed(int status) {
    switch (status) {
    case 0: case -1:
    case error_number::record_too_long: case error_number::end_of_file:
    case error_number::record_out_of_range: case error_number::segment_format:
    case error_number::no_such_record: case error_number::read_error:
    case error_number::too_much_data:
        return true;
    default:
        // The compatibility layout's own numbers.
        return status >= 550 && status <= 754;
    }
}

enum class layout { variable, segmented, fixed, direct, binary, compat, count };
bool without_length_words(layout l) {
    return l == layout::fixed || l == layout::direct || l == layout::binary;
}

// OPEN (unit, FILE=name, STATUS='OLD', FORM=..., ACCESS=..., RECORDTYPE=..., RECL=3,
//       CONVERT=...)
int open_unit(int32_t unit, const std::string& name, layout l, uint32_t flags,
              const std::string* convert_word, const int32_t* convert_number) {
    static const int32_t recl = 3;  // in 4-byte units
    fuzz::statement open;
    open.key_text(open_key::file, name);
    open.key_text(open_key::status, "OLD", 3);
    open.key_text(open_key::form, l == layout::binary ? "BINARY" : "UNFORMATTED",
                  l == layout::binary ? 6 : 11);
    switch (l) {
    case layout::segmented: open.key_text(open_key::record_type, "SEGMENTED", 9); break;
    case layout::fixed: open.key_text(open_key::record_type, "FIXED", 5); open.key_int(open_key::recl, &recl); break;
    case layout::direct: open.key_text(open_key::access, "DIRECT", 6); open.key_int(open_key::recl, &recl); break;
    case layout::compat: flags |= FOR_SF_COMPAT_WIDTHS; break;
    default: break;
    }
    if (convert_word) open.key_text(open_key::convert, *convert_word);
    if (convert_number) open.key_int(open_key::convert, convert_number);
    open.end();
    return for_open(open.frame, unit, FOR_SF_ERR_HANDLED | flags, open.desc.data(), open.addr.data());
}

struct read_result {
    int status;
    std::vector<std::vector<uint8_t>> items;  // the bytes of each item
};

// Up to 8 READ statements on the unit, each with its items; stops at the end of the file.
std::vector<read_result> read_all(int32_t unit, layout l, uint32_t shape) {
    std::vector<read_result> results;
    for (int k = 0; k < 8; ++k) {
        fuzz::statement read;
        std::vector<fuzz::guarded> storage;
        const int count = static_cast<int>((shape >> (3 * (k % 8))) & 3);
        storage.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const item_kind& kind = kinds[(shape * 2654435761u >> (4 * i + k)) % kind_count];
            const int32_t element = type_size(kind.type) > 0 ? type_size(kind.type) : 1;
            const int32_t bytes = element * kind.count;
            storage.emplace_back(static_cast<size_t>(bytes));
            if (kind.type == FOR_TYPE_CHARACTER) read.chars(reinterpret_cast<char*>(storage.back().inner()), bytes);
            else if (kind.count > 1) read.array(kind.type, storage.back().inner(), bytes);
            else read.ref(kind.type, storage.back().inner());
        }
        read.end();
        const uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END;
        read_result r;
        r.status = l == layout::direct
                       ? for_read_dir(read.frame, unit, flags, read.desc.data(), read.addr.data(), k + 1)
                       : for_read_seq(read.frame, unit, flags, read.desc.data(), read.addr.data());
        if (!allowed(r.status)) {
            std::fprintf(stderr, "unexpected status %d\n", r.status);
            std::abort();
        }
        for (fuzz::guarded& g : storage) {
            if (!g.intact()) std::abort();
            r.items.emplace_back(g.inner(), g.inner() + g.inside);
        }
        const bool at_end = r.status == -1 || r.status == error_number::end_of_file;
        results.push_back(std::move(r));
        if (at_end) break;
    }
    return results;
}

using routine = int32_t (*)(const void*, uint32_t, void*);

// The routine that turns file data into a native real of `bytes` bytes under the
// conversion; nullptr when the bytes are taken as they are (after any reversal).
routine native_real_routine(const conversion& c, int32_t bytes) {
    switch (c.code) {
    case conversion_code::zold: return bytes == 4 ? cvt_zol_f_to_ieee_single : cvt_zol_d_to_ieee_double;
    case conversion_code::zolg: return bytes == 4 ? cvt_zol_f_to_ieee_single : cvt_zol_g_to_ieee_double;
    case conversion_code::ibm: return bytes == 4 ? cvt_ibm_short_to_ieee_single : cvt_ibm_long_to_ieee_double;
    case conversion_code::cray: return bytes == 4 ? nullptr : cvt_cray_to_ieee_double;
    default: return nullptr;
    }
}

// The item read under the conversion against the one read natively.
void check_item(int type, const conversion& c, const std::vector<uint8_t>& native,
                const std::vector<uint8_t>& converted) {
    const bool integral = type >= FOR_TYPE_INT1 && type <= FOR_TYPE_LOGICAL8;
    const bool native_real = type == FOR_TYPE_REAL4 || type == FOR_TYPE_REAL8 ||
                             type == FOR_TYPE_COMPLEX8 || type == FOR_TYPE_COMPLEX16;
    if (type == FOR_TYPE_CHARACTER || !c.active) {
        if (native != converted) std::abort();
        return;
    }
    if (!integral && !native_real) return;  // the ZOL kinds and the quads: no model here
    if (native_real && c.code > conversion_code::cray) return;
    const int32_t element = integral ? type_size(type)
                                     : (type == FOR_TYPE_REAL4 || type == FOR_TYPE_COMPLEX8) ? 4 : 8;
    for (size_t at = 0; at + static_cast<size_t>(element) <= native.size(); at += static_cast<size_t>(element)) {
        uint8_t expected[16];
        std::memcpy(expected, native.data() + at, static_cast<size_t>(element));
        if (integral || c.code == conversion_code::none) {
            if (c.big_endian)
                for (int32_t i = 0, j = element - 1; i < j; ++i, --j) std::swap(expected[i], expected[j]);
        } else if (routine r = native_real_routine(c, element)) {
            uint8_t out[16];
            // A value the routine cannot convert stays as read.
            if (r(native.data() + at, 0, out) == CVT_NN_NORMAL) std::memcpy(expected, out, static_cast<size_t>(element));
        }
        FUZZ_REQUIRE(std::memcmp(expected, converted.data() + at, static_cast<size_t>(element)) == 0,
                     "type %d element at %zu: %02x%02x%02x%02x.. read as %02x%02x%02x%02x.. (active %d big-endian %d code %d)",
                     type, at, native[at], native[at + 1], native[at + 2], native[at + 3], converted[at],
                     converted[at + 1], converted[at + 2], converted[at + 3], c.active, c.big_endian, c.code);
    }
}

// FORT_CONVERT variables set by the previous input.
std::vector<std::string> variables_set;

void set_variable(const std::string& name, const std::string& value) {
    if (setenv(name.c_str(), value.c_str(), 1) == 0) variables_set.push_back(name);
}

// Text without NULs (an environment value ends at its first).
std::string without_nuls(std::string s) {
    const size_t nul = s.find('\0');
    return nul == std::string::npos ? s : s.substr(0, nul);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_directory("fuzz_unformatted_convert");
    setenv("FOR_DISABLE_DIAGNOSTIC_DISPLAY", "1", 1);  // the informational 95 of each value
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& name : variables_set) unsetenv(name.c_str());
    variables_set.clear();
    fuzz::byte_reader in{data, size};
    const uint8_t sources = in.take<uint8_t>();
    const layout l = static_cast<layout>(in.below(static_cast<uint32_t>(layout::count)));
    const uint8_t specifier = in.take<uint8_t>();
    const uint8_t compiled_code = in.take<uint8_t>();
    const uint32_t shape = in.take<uint32_t>();
    // The extension: letters, digits, "_" and "." only, so the variable's name is one the
    // environment can hold.
    std::string extension = in.text(6);
    for (char& ch : extension) {
        static constexpr char allowed_chars[] = "abcdefghijklmnopqrstuvwxyzDAT0123456789_.";
        ch = allowed_chars[static_cast<uint8_t>(ch) % (sizeof allowed_chars - 1)];
    }
    const std::string value_dot = without_nuls(in.text(24)), value_underscore = without_nuls(in.text(24)),
                      value_unit = without_nuls(in.text(24));
    if (!fuzz::write_whole_file("data.raw", in.data, in.size) ||
        !fuzz::write_whole_file(native_copy, in.data, in.size))
        return 0;
    const std::string name = "data." + extension;
    if (name != "data.raw" && std::rename("data.raw", name.c_str()) != 0) return 0;

    // What the sources decide: the statement's code, the specifier, then the variables.
    conversion expected;
    uint32_t flags = 0;
    if (sources & 0x01) {
        flags |= static_cast<uint32_t>(compiled_code) << FOR_SF_CONVERT_SHIFT;
        if (sources & 0x02) flags |= FOR_SF_BIG_ENDIAN;
        expected.big_endian = (sources & 0x02) != 0;
        if ((sources & 0x02) || (compiled_code != 0 && compiled_code != 255)) {
            expected.active = true;
            expected.code = compiled_code;
        }
    }
    std::string word;
    int32_t number = 0;
    bool specifier_error = false;
    if (sources & 0x04) {
        word = convert_words[specifier % 9];
        if (specifier & 0x80) word[0] = static_cast<char>(word[0] - 'A' + 'a');  // lower case too
        apply_specifier(expected, specifier % 9 + 1);
    } else if (sources & 0x08) {
        number = specifier % 12;  // 0 is NATIVE; above 9 no value of the table
        specifier_error = number > 9;
        apply_specifier(expected, number == 0 ? open_value::convert::native : static_cast<uint32_t>(number));
    }
    bool environment_error = false;
    const size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot + 1 < name.size();
    if (has_extension) {
        const std::string ext = name.substr(dot + 1);
        if (sources & 0x10) set_variable("FORT_CONVERT." + ext, value_dot);
        if (sources & 0x20) set_variable("FORT_CONVERT_" + ext, value_underscore);
        const bool with_dot = (sources & 0x10) != 0, with_underscore = (sources & 0x20) != 0;
        if (with_dot || with_underscore)
            environment_error = !apply_environment(expected, with_dot ? value_dot : value_underscore);
    }
    if ((sources & 0x40) && !environment_error) {
        set_variable("FORT_CONVERT" + std::to_string(converted_unit), value_unit);
        environment_error = !apply_environment(expected, value_unit);
    } else if (sources & 0x40) {
        set_variable("FORT_CONVERT" + std::to_string(converted_unit), value_unit);
    }

    const int opened = open_unit(converted_unit, name, l, flags, (sources & 0x04) ? &word : nullptr,
                                 (sources & 0x0C) == 0x08 ? &number : nullptr);
    if (specifier_error) {
        if (opened != error_number::invalid_argument) std::abort();
        return 0;
    }
    if (environment_error) {
        if (opened != error_number::inconsistent_open_close) std::abort();
        return 0;
    }
    if (opened != 0) {
        // Only the layout may refuse the unit, and never for its conversion.
        if (opened != error_number::inconsistent_record_length && opened != error_number::inconsistent_open_close)
            std::abort();
        return 0;
    }
    {
        const lub* u = find_unit(converted_unit);
        if (u == nullptr) std::abort();
        const conversion actual{(u->option_flags & option_flag::conversion_active) != 0,
                                (u->option_flags & option_flag::big_endian) != 0, u->convert_code};
        // The code is what the last source gave; without an active conversion it is not used.
        if (actual.active != expected.active || (expected.active && !(actual == expected))) {
            std::fprintf(stderr, "conversion active %d big-endian %d code %d, expected %d %d %d\n",
                         actual.active, actual.big_endian, actual.code, expected.active,
                         expected.big_endian, expected.code);
            std::abort();
        }
    }

    const std::vector<read_result> converted = read_all(converted_unit, l, shape);
    fuzz::close_unit(converted_unit);
    if (!without_length_words(l) || open_unit(native_unit, native_copy, l, 0, nullptr, nullptr) != 0) return 0;
    const std::vector<read_result> native = read_all(native_unit, l, shape);
    fuzz::close_unit(native_unit);

    // The same records and the same statuses; the items related by the conversion.
    if (native.size() != converted.size()) std::abort();
    for (size_t k = 0; k < native.size(); ++k) {
        if (native[k].status != converted[k].status) std::abort();
        if (native[k].status != 0) continue;
        for (size_t i = 0; i < native[k].items.size(); ++i) {
            const item_kind& kind = kinds[(shape * 2654435761u >> (4 * i + k)) % kind_count];
            check_item(kind.type, expected, native[k].items[i], converted[k].items[i]);
        }
    }
    return 0;
}
