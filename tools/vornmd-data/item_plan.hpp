// The item types a record is read as (--as 'I4,3*R8,*R4'): the typed runs that cover a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornmd_data {

// One kind of value: its name on the command line, its type code and its size.
struct value_type {
    const char* name;
    int32_t code;
    uint32_t size;
    enum class shape : uint8_t { integer, logical, real, complex, bytes } form;
};
std::optional<value_type> value_type_named(std::string_view name);

// `count` values of one type back to back.
struct typed_run {
    value_type type;
    uint64_t count;
    uint64_t bytes() const { return count * type.size; }
};

// A parsed --as list. Each element is N*T or T (N = 1); the last may be *T, as many values of
// T as fill the rest of the record. Without a list a record is its bytes.
class item_plan {
public:
    // Parses the text; on failure returns nullopt with the reason in *why.
    static std::optional<item_plan> parse(std::string_view text, std::string* why);
    static item_plan raw_bytes();

    // The runs that cover a record of `length` bytes, or nullopt with the reason.
    std::optional<std::vector<typed_run>> runs_for(uint64_t length, std::string* why) const;

private:
    std::vector<typed_run> fixed_;   // the elements before a fill
    std::optional<value_type> fill_;  // the *T at the end
};

}  // namespace vornmd_data
