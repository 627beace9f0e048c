// Layouts of the parameter blocks that gfortran-compiled code passes to its I/O entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornmd::bridge {

// The common head of every block (48 bytes on x86-64).
struct gf_common {
    int32_t flags;
    int32_t unit;
    const char* filename;  // NUL-terminated source file name
    int32_t line;
    size_t iomsg_len;
    char* iomsg;
    int32_t* iostat;
};
static_assert(sizeof(void*) != 8 || sizeof(gf_common) == 48, "common block is 48 bytes");

// Bits of gf_common::flags.
namespace gf {
inline constexpr int32_t libreturn_mask = 3;
inline constexpr int32_t libreturn_ok = 0, libreturn_error = 1, libreturn_end = 2,
                         libreturn_eor = 3;
inline constexpr int32_t err = 1 << 2, end = 1 << 3, eor = 1 << 4, iostat = 1 << 5,
                         iomsg = 1 << 6;
}  // namespace gf

// A blank-padded string of a block: address and length.
struct gf_text {
    const char* text;
    size_t length;
};

// Reads a field at a byte offset of a block.
template <class T>
inline T field(const void* block, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof value);
    return value;
}
inline gf_text text_field(const void* block, size_t pointer_at, size_t length_at) {
    return {field<const char*>(block, pointer_at), field<size_t>(block, length_at)};
}

// st_parameter_open: flag bits and field offsets (pointer, length).
namespace gf_open {
inline constexpr int recl = 7, file = 8, status = 9, access = 10, form = 11, blank = 12,
                     position = 13, action = 14, delim = 15, pad = 16, convert = 17,
                     decimal = 18, encoding = 19, round = 20, sign = 21, asynchronous = 22,
                     newunit = 23, readonly = 24, cc = 25, share = 26;
struct place {
    int bit;
    size_t pointer_at, length_at;
};
inline constexpr size_t recl_at = 48, newunit_at = 296, readonly_at = 304;
inline constexpr place file_at{file, 64, 56}, status_at{status, 72, 80},
    access_at{access, 96, 88}, form_at{form, 104, 112}, blank_at{blank, 128, 120},
    position_at{position, 136, 144}, action_at{action, 160, 152}, delim_at{delim, 168, 176},
    pad_at{pad, 192, 184}, convert_at{convert, 200, 208}, decimal_at{decimal, 224, 216},
    encoding_at{encoding, 232, 240}, round_at{round, 256, 248}, sign_at{sign, 264, 272},
    asynchronous_at{asynchronous, 288, 280}, cc_at{cc, 320, 312}, share_at{share, 328, 336};
}  // namespace gf_open

// st_parameter_close.
namespace gf_close {
inline constexpr int status = 7;
inline constexpr size_t status_pointer_at = 48, status_length_at = 56;
}  // namespace gf_close

// st_parameter_inquire: flag bits (flags2 bits for the second set) and field offsets.
namespace gf_inquire {
inline constexpr int exist = 7, opened = 8, number = 9, named = 10, nextrec = 11, recl = 12,
                     pos = 13, file = 14, flags2_valid = 31;
inline constexpr size_t exist_at = 48, opened_at = 56, number_at = 64, named_at = 72,
                        nextrec_at = 80, recl_at = 88, pos_at = 96, flags2_at = 376;
struct place {
    int bit;
    size_t pointer_at, length_at;
};
inline constexpr place file_at{file, 104, 112};
// The CHARACTER results of the first flag word.
inline constexpr place access_at{15, 128, 120}, form_at{16, 136, 144}, blank_at{17, 160, 152},
    position_at{18, 168, 176}, action_at{19, 192, 184}, delim_at{20, 200, 208},
    pad_at{21, 224, 216}, name_at{22, 232, 240}, sequential_at{23, 256, 248},
    direct_at{24, 264, 272}, formatted_at{25, 288, 280}, unformatted_at{26, 296, 304},
    read_at{27, 320, 312}, write_at{28, 328, 336}, readwrite_at{29, 352, 344},
    convert_at{30, 360, 368};
// flags2: the specifiers of the newer standards and of -fdec.
inline constexpr int asynchronous2 = 0, decimal2 = 1, encoding2 = 2, round2 = 3, sign2 = 4,
                     pending2 = 5, size2 = 6, id2 = 7, stream2 = 8;
inline constexpr place share_at{9, 512, 504}, carriagecontrol_at{10, 520, 528},
    decimal_at{decimal2, 408, 400}, round_at{round2, 440, 432}, sign_at{sign2, 448, 456},
    stream_at{stream2, 488, 496};
}  // namespace gf_inquire

// st_parameter_dt: flag bits and field offsets.
namespace gf_dt {
inline constexpr int list = 7, namelist_read = 8, rec = 9, size = 10, iolength = 11,
                     format = 12, advance = 13, internal_unit = 14, namelist_name = 15,
                     id = 16, pos = 17, asynchronous = 18, blank = 19, decimal = 20,
                     delim = 21, pad = 22, round = 23, sign = 24, dtio = 26;
inline constexpr size_t rec_at = 48, size_at = 56, internal_unit_desc_at = 72,
                        format_pointer_at = 80, format_length_at = 88,
                        advance_pointer_at = 104, advance_length_at = 96,
                        internal_unit_pointer_at = 112, internal_unit_length_at = 120,
                        namelist_name_length_at = 128, namelist_name_pointer_at = 136,
                        pos_at = 152;
// The mode specifiers: bit, pointer, length.
struct place {
    int bit;
    size_t pointer_at, length_at;
};
inline constexpr place blank_at{blank, 184, 176}, decimal_at{decimal, 192, 200},
    delim_at{delim, 216, 208}, pad_at{pad, 224, 232}, round_at{round, 248, 240},
    sign_at{sign, 256, 264};
// The library's private area of the block, never initialised by the compiler.
inline constexpr size_t private_at = 272, private_bytes = 256;
}  // namespace gf_dt

// The array descriptor (rank n: 40 + 24 n bytes).
struct gf_dim {
    ptrdiff_t stride;  // in elements
    ptrdiff_t lbound, ubound;
};
struct gf_array {
    void* base_addr;
    ptrdiff_t offset;
    size_t elem_len;
    int32_t version;
    int8_t rank;
    int8_t type;
    int16_t attribute;
    ptrdiff_t span;
    gf_dim dim[15];
};
// The type descriptor of a NAMELIST variable, which st_set_nml_var takes by value.
struct gf_dtype {
    size_t elem_len;
    int32_t version;
    int8_t rank;
    int8_t type;
    int16_t attribute;
};
static_assert(sizeof(gf_dtype) == 16, "gfortran's dtype is 16 bytes");

namespace gf_type {
inline constexpr int integer = 1, logical = 2, real = 3, complex = 4, derived = 5,
                     character = 6;
}

inline bool has(const gf_common* c, int bit) { return (c->flags >> bit) & 1; }

}  // namespace vornmd::bridge
