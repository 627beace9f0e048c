// Start-up settings of gfortran-compiled programs that change unformatted records.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bridge/bridge.hpp"

namespace vornmd::bridge {
namespace {

// The byte order chosen with -fconvert=, as the values gfortran passes.
namespace gf_convert {
inline constexpr int32_t native = 0, swap = 1, big_endian = 2, little_endian = 3;
}

// Set once by the program's main before any statement runs; read by every statement.
std::atomic<uint32_t> conversion{0};
std::atomic<int32_t> record_marker{4};       // bytes per length word; the library writes 4
std::atomic<int32_t> max_subrecord_length{0};  // 0: the library's own limit

}  // namespace

uint32_t conversion_flags() { return conversion.load(std::memory_order_relaxed); }

namespace {
// libgfortran's rule for its switches: a value beginning with y, Y or 1 means yes.
bool gfortran_switch(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && (value[0] == 'y' || value[0] == 'Y' || value[0] == '1');
}

uint32_t choose_extra_flags() {
    const uint32_t list_carriage = 2u << FOR_XF_CARRIAGE_SHIFT;
    // FORT_BUFFERED set to yes buffers every file in the library itself; set to anything
    // else it leaves files unbuffered, the library's own default. Unset, gfortran programs
    // get the buffered files their users expect, unless GFORTRAN_UNBUFFERED_ALL says no.
    const bool fort_buffered_given = std::getenv("FORT_BUFFERED") != nullptr;
    if (fort_buffered_given || gfortran_switch("GFORTRAN_UNBUFFERED_ALL")) return list_carriage;
    return list_carriage | FOR_XF_BUFFERED;
}
}  // namespace

uint32_t extra_flags() {
    static const uint32_t flags = choose_extra_flags();
    return flags;
}

bool unformatted_records_unsupported(gf_common* c) {
    if (record_marker.load(std::memory_order_relaxed) == 4 &&
        max_subrecord_length.load(std::memory_order_relaxed) == 0)
        return false;
    if (unit_has_stream_access(c->unit)) return false;
    char what[160];
    if (const int32_t marker = record_marker.load(std::memory_order_relaxed); marker != 4) {
        std::snprintf(what, sizeof what, "a record marker of %d bytes (-frecord-marker=%d)",
                      static_cast<int>(marker), static_cast<int>(marker));
        unsupported(c, what);
        return true;
    }
    if (const int32_t length = max_subrecord_length.load(std::memory_order_relaxed); length != 0) {
        std::snprintf(what, sizeof what,
                      "a maximum subrecord length of %d bytes (-fmax-subrecord-length=%d)",
                      static_cast<int>(length), static_cast<int>(length));
        unsupported(c, what);
        return true;
    }
    return false;
}

}  // namespace vornmd::bridge

using namespace vornmd::bridge;

// This system's data is little-endian: swapping and big-endian both store big-endian data;
// little-endian and native leave the bytes as they are.
BRIDGE_ENTRY void _gfortran_set_convert(int32_t choice) {
    const bool big = choice == gf_convert::swap || choice == gf_convert::big_endian;
    conversion.store(big ? FOR_SF_BIG_ENDIAN : 0u, std::memory_order_relaxed);
}

// Length words of another size than the library's 4 bytes, and a subrecord limit of the
// program's own, are refused by the first unformatted sequential statement: programs that
// never write such a file still run.
BRIDGE_ENTRY void _gfortran_set_record_marker(int32_t bytes) {
    record_marker.store(bytes, std::memory_order_relaxed);
}

BRIDGE_ENTRY void _gfortran_set_max_subrecord_length(int32_t length) {
    max_subrecord_length.store(length, std::memory_order_relaxed);
}

// -ffpe-trap=: the traps become the library's floating-point mode word, so a trapped
// exception ends with the library's diagnostic. gfortran's denormal trap has no mode bit.
namespace {
namespace gf_fpe {
inline constexpr int32_t invalid = 1, denormal = 2, zero = 4, overflow = 8, underflow = 16,
                         inexact = 32;
}
}  // namespace

BRIDGE_ENTRY void _gfortran_set_fpe(int32_t traps) {
    struct trap_bit {
        int32_t gfortran;
        uint32_t mode;
    };
    static constexpr trap_bit bits[] = {
        {gf_fpe::invalid, FOR_FPE_TRAP_INVALID},     {gf_fpe::zero, FOR_FPE_TRAP_DIVIDE_BY_ZERO},
        {gf_fpe::overflow, FOR_FPE_TRAP_OVERFLOW},   {gf_fpe::underflow, FOR_FPE_TRAP_UNDERFLOW},
        {gf_fpe::inexact, FOR_FPE_TRAP_INEXACT},
    };
    (void)gf_fpe::denormal;
    uint32_t mode = 0;
    for (const trap_bit& b : bits)
        if (traps & b.gfortran) mode |= b.mode;
    for_set_fpe_(&mode);
}
