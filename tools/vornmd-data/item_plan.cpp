// The --as list of item types, and the runs of values that cover a record.
#include "item_plan.hpp"

#include <charconv>

#include "vornmd/abi.h"

namespace vornmd_data {
namespace {

using shape = value_type::shape;
// Turns an --as text such as "I4,2*R8,*A" into fixed runs and at most one fill, then lays them
// over a record's length to get the runs a transfer uses. Names are looked up in this table, whose
// sizes decide how many bytes a run covers. A plan isn't changed by runs_for, so one plan serves
// records of different lengths.
constexpr value_type types[] = {
    {"I1", FOR_TYPE_INT1, 1, shape::integer},     {"I2", FOR_TYPE_INT2, 2, shape::integer},
    {"I4", FOR_TYPE_INT4, 4, shape::integer},     {"I8", FOR_TYPE_INT8, 8, shape::integer},
    {"L1", FOR_TYPE_LOGICAL1, 1, shape::logical}, {"L2", FOR_TYPE_LOGICAL2, 2, shape::logical},
    {"L4", FOR_TYPE_LOGICAL4, 4, shape::logical}, {"L8", FOR_TYPE_LOGICAL8, 8, shape::logical},
    {"R4", FOR_TYPE_REAL4, 4, shape::real},       {"R8", FOR_TYPE_REAL8, 8, shape::real},
    {"R16", FOR_TYPE_REAL16, 16, shape::real},    {"C8", FOR_TYPE_COMPLEX8, 8, shape::complex},
    {"C16", FOR_TYPE_COMPLEX16, 16, shape::complex},
    {"C32", FOR_TYPE_COMPLEX32, 32, shape::complex},
    {"A", FOR_TYPE_CHARACTER, 1, shape::bytes},
};

// Only spaces are removed, not tabs. The result views the caller's characters and must not outlive
// them.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// Matches the whole name without regard to ASCII case: "r8" finds R8, while "R" or an empty name
// finds nothing.
std::optional<value_type> value_type_named(std::string_view name) {
    for (const value_type& t : types) {
        std::string_view n(t.name);
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == n[i];
        }
        if (same) return t;
    }
    return std::nullopt;
}

std::optional<item_plan> item_plan::parse(std::string_view text, std::string* why) {
    item_plan plan;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        std::string_view element = trimmed(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Tested before the element is read, so anything after a fill is refused, even the empty
        // element that a trailing comma leaves.
        if (plan.fill_) {
            *why = "'*" + std::string(plan.fill_->name) + "' fills the rest of the record, so it must come last";
            return std::nullopt;
        }
        uint64_t count = 1;
        bool fill = false;
        const size_t star = element.find('*');
        if (star != std::string_view::npos) {
            std::string_view n = trimmed(element.substr(0, star));
            // "*R8" with nothing before the star is a fill; "3*R8" is a count of 3, and a bare
            // "R8" keeps the count of 1.
            if (n.empty()) {
                fill = true;
            } else {
                auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
                // Refuses a count of 0, one beyond 64 bits, and digits followed by other
                // characters.
                if (ec != std::errc{} || end != n.data() + n.size() || count == 0) {
                    *why = "'" + std::string(n) + "' is not a repeat count";
                    return std::nullopt;
                }
            }
            element = trimmed(element.substr(star + 1));
        }
        const std::optional<value_type> t = value_type_named(element);
        if (!t) {
            *why = element.empty() ? std::string("an empty item type")
                                   : "'" + std::string(element) + "' is not an item type";
            return std::nullopt;
        }
        if (fill) plan.fill_ = t;
        else plan.fixed_.push_back(typed_run{*t, count});
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return plan;
}

item_plan item_plan::raw_bytes() {
    item_plan plan;
    // "A" is in the table, so the fill is set, and its size of 1 divides every length.
    plan.fill_ = value_type_named("A");
    return plan;
}

// For "I4,2*R8,*A" a 25-byte record uses 4 + 16 = 20 bytes and gives the fill 5. Without a fill
// the list must cover the length exactly.
std::optional<std::vector<typed_run>> item_plan::runs_for(uint64_t length, std::string* why) const {
    std::vector<typed_run> runs;
    uint64_t used = 0;
    for (const typed_run& r : fixed_) {
        runs.push_back(r);
        used += r.bytes();
    }
    // Must come before the subtraction, which would wrap around if used were the larger.
    if (used > length) {
        *why = "the item list takes " + std::to_string(used) + " bytes, the record holds " +
               std::to_string(length);
        return std::nullopt;
    }
    const uint64_t left = length - used;
    if (fill_) {
        if (left % fill_->size != 0) {
            *why = "the last " + std::to_string(left) + " bytes are not a whole number of " +
                   fill_->name + " values";
            return std::nullopt;
        }
        // A fill with nothing left adds no run, so an empty record under a lone fill gives an
        // empty list, not an error.
        if (left > 0) runs.push_back(typed_run{*fill_, left / fill_->size});
    } else if (left != 0) {
        *why = "the item list takes " + std::to_string(used) + " bytes, the record holds " +
               std::to_string(length);
        return std::nullopt;
    }
    return runs;
}

}  // namespace vornmd_data
