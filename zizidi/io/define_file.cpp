// DEFINE FILE u(m, n, U, v): describes a direct-access unformatted unit before it is
// connected; the first statement that uses the unit connects it with this description.
#include <cstdint>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/positioning.hpp"

namespace vornmd {
namespace {

// A record length is given in 16-bit words.
constexpr uint32_t bytes_per_word = 2;

int define_file_statement(for_word* frame, int32_t number, uint32_t flags, int32_t records,
                          int32_t words, void* variable, int32_t type_code) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::define_file, &result);
    if (unit == nullptr) return result;
    if (unit->open_flags & open_flag::connected) return fail_positioning(unit, cond::unit_already_open);
    if (unit->open_flags & open_flag::define_file)
        return fail_positioning(unit, cond::duplicate_file_specifications);
    if (records <= 0) return fail_positioning(unit, cond::record_out_of_range);
    if (words <= 0) return fail_positioning(unit, cond::inconsistent_record_length);
    unit->open_flags |= open_flag::direct | open_flag::unformatted | open_flag::define_file;
    unit->recl = static_cast<uint32_t>(words) * bytes_per_word;
    unit->max_record = static_cast<uint32_t>(records);
    unit->assoc_variable = variable;
    unit->assoc_kind = static_cast<uint8_t>(type_code);
    unit->record_number = 1;
    return end_positioning(frame, unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_define_file(for_word* frame, int32_t unit, uint32_t flags,
                                          int32_t records, int32_t words, void* variable,
                                          int32_t type_code) {
    return define_file_statement(frame, unit, flags, records, words, variable, type_code);
}
