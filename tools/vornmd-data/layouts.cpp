// The record layouts and numeric formats by name, and the OPEN words that ask for them.
#include "layouts.hpp"

namespace vornmd_data {
namespace {

// Rows are searched from the top and the first match wins, in both directions. A kind may have
// several names, and the row listed first is the one layout_name reports: "gfortran" is accepted
// as input, but its kind prints as "variable".
struct layout_entry {
    const char* name;
    layout_kind kind;
    const char* record_type;
};
constexpr layout_entry layouts[] = {
    {"variable", layout_kind::variable, "VARIABLE"},
    {"gfortran", layout_kind::variable, "VARIABLE"},  // the same length words and subrecords
    {"segmented", layout_kind::segmented, "SEGMENTED"},
    {"blocked", layout_kind::blocked, nullptr},
    {"fixed", layout_kind::fixed, "FIXED"},
    {"stream", layout_kind::stream, "STREAM"},
    {"stream-lf", layout_kind::stream_lf, "STREAM_LF"},
    {"stream-cr", layout_kind::stream_cr, "STREAM_CR"},
};

struct conversion_entry {
    const char* name;
    conversion_kind kind;
    const char* convert;
};
// Order matters here too: native stands before little-endian, so conversion_name gives "native"
// for the kind both rows share.
constexpr conversion_entry conversions[] = {
    {"native", conversion_kind::native, nullptr},
    {"little-endian", conversion_kind::native, nullptr},
    {"big-endian", conversion_kind::big_endian, "BIG_ENDIAN"},
    {"ibm", conversion_kind::ibm, "IBM"},
    {"cray", conversion_kind::cray, "CRAY"},
    {"zold", conversion_kind::zold, "ZOLD"},
    {"zolg", conversion_kind::zolg, "ZOLG"},
    {"fdx", conversion_kind::fdx, "FDX"},
    {"fgx", conversion_kind::fgx, "FGX"},
};

// Only the typed name is folded, to lower case and from '_' to '-', so "STREAM_LF" matches
// "stream-lf". Names in the tables must therefore be written in lower case with hyphens, or
// nothing can match them.
bool same_name(std::string_view a, const char* b) {
    std::string_view w(b);
    if (a.size() != w.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
        if (c != w[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<layout_kind> layout_named(std::string_view name) {
    for (const layout_entry& e : layouts)
        if (same_name(name, e.name)) return e.kind;
    return std::nullopt;
}

std::optional<conversion_kind> conversion_named(std::string_view name) {
    for (const conversion_entry& e : conversions)
        if (same_name(name, e.name)) return e.kind;
    return std::nullopt;
}

const char* layout_name(layout_kind k) {
    for (const layout_entry& e : layouts)
        if (e.kind == k) return e.name;
    return "?";
}

const char* conversion_name(conversion_kind k) {
    for (const conversion_entry& e : conversions)
        if (e.kind == k) return e.name;
    return "?";
}

std::string layout_names() {
    std::string s;
    // The separator goes before every name but the first, which is known by the string still being
    // empty.
    for (const layout_entry& e : layouts) s += (s.empty() ? "" : ", ") + std::string(e.name);
    return s;
}

std::string conversion_names() {
    std::string s;
    for (const conversion_entry& e : conversions) s += (s.empty() ? "" : ", ") + std::string(e.name);
    return s;
}

// Null has two sources: a row without a word, as for blocked, and a kind that no row holds.
const char* record_type_word(layout_kind k) {
    for (const layout_entry& e : layouts)
        if (e.kind == k) return e.record_type;
    return nullptr;
}

const char* convert_word(conversion_kind k) {
    for (const conversion_entry& e : conversions)
        if (e.kind == k) return e.convert;
    return nullptr;
}

bool big_endian_words(conversion_kind k) {
    return k == conversion_kind::big_endian || k == conversion_kind::ibm || k == conversion_kind::cray;
}

// Both sides are reduced to a family before the comparison, so fdx against zold is true, while fdx
// against fgx becomes zold against zolg and is false. The kinds other than fdx and fgx match only
// themselves.
bool same_numbers(conversion_kind a, conversion_kind b) {
    // FDX and FGX store their reals as ZOLD and ZOLG do.
    auto family = [](conversion_kind k) {
        if (k == conversion_kind::fdx) return conversion_kind::zold;
        if (k == conversion_kind::fgx) return conversion_kind::zolg;
        return k;
    };
    return family(a) == family(b);
}

}  // namespace vornmd_data
