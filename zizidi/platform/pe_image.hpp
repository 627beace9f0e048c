// Reading a 32-bit Windows image (PE) as it lies in memory: its sections, whether it is a
// windowed program, and the frame-pointer-omission records of its debug directory. Plain
// byte reading, bounded by the view's size, so that it can be used on any image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornmd::plat::pe {

// A view of an image's bytes; offsets inside are relative addresses (RVAs) when the image
// is loaded, file offsets when it is a file's bytes.
struct view {
    const uint8_t* base;
    size_t size;
};

// One record of the frame-pointer-omission table (FPO_DATA): 16 bytes.
struct fpo_record {
    uint32_t start;       // the routine's first byte, relative to the image base
    uint32_t code_size;
    uint32_t locals;      // in 32-bit words
    uint16_t params;      // in 32-bit words
    uint16_t attributes;  // prolog size, saved registers, frame kind
};
static_assert(sizeof(fpo_record) == 16);

namespace detail {
inline bool has(const view& v, size_t at, size_t bytes) {
    return at <= v.size && bytes <= v.size - at;
}
inline uint16_t u16(const view& v, size_t at) {
    uint16_t x;
    std::memcpy(&x, v.base + at, 2);
    return x;
}
inline uint32_t u32(const view& v, size_t at) {
    uint32_t x;
    std::memcpy(&x, v.base + at, 4);
    return x;
}
// The offset of the NT headers ("PE\0\0") or 0 when the view holds no image.
inline size_t nt_headers(const view& v) {
    if (!has(v, 0, 0x40) || v.base[0] != 'M' || v.base[1] != 'Z') return 0;
    size_t at = u32(v, 0x3C);
    if (at == 0 || !has(v, at, 24) || std::memcmp(v.base + at, "PE\0\0", 4) != 0) return 0;
    return at;
}
constexpr uint16_t optional_magic_32 = 0x10B;
constexpr size_t file_header_size = 20, section_header_size = 40;
constexpr size_t subsystem_offset = 68, data_directories_offset = 96;
constexpr uint32_t debug_directory = 6, debug_entry_size = 28, debug_type_fpo = 3;
}  // namespace detail

// The size of the loaded image (SizeOfImage), or 0 when the bytes hold no 32-bit image.
inline uint32_t image_size(const view& v) {
    using namespace detail;
    size_t nt = nt_headers(v);
    size_t optional = nt + 4 + file_header_size;
    if (nt == 0 || !has(v, optional, 60) || u16(v, optional) != optional_magic_32) return 0;
    return u32(v, optional + 56);
}

// A windowed program: a 32-bit optional header (magic 0x10B) with subsystem 2.
inline bool is_windowed(const view& v) {
    using namespace detail;
    constexpr uint16_t windows_gui = 2;
    size_t nt = nt_headers(v);
    size_t optional = nt + 4 + file_header_size;
    if (nt == 0 || !has(v, optional, subsystem_offset + 2)) return false;
    return u16(v, optional) == optional_magic_32 &&
           u16(v, optional + subsystem_offset) == windows_gui;
}

// The named section of a loaded image: its relative address and size in memory.
inline bool find_section(const view& v, const char* name, uint32_t* address, uint32_t* size) {
    using namespace detail;
    size_t nt = nt_headers(v);
    if (nt == 0) return false;
    const size_t count = u16(v, nt + 6);
    const size_t optional_size = u16(v, nt + 20);
    size_t at = nt + 4 + file_header_size + optional_size;
    const size_t name_length = std::strlen(name);
    if (name_length > 8) return false;
    for (size_t i = 0; i < count; ++i, at += section_header_size) {
        if (!has(v, at, section_header_size)) return false;
        const uint8_t* header = v.base + at;
        if (std::memcmp(header, name, name_length) != 0 ||
            (name_length < 8 && header[name_length] != 0))
            continue;
        uint32_t virtual_size = u32(v, at + 8), virtual_address = u32(v, at + 12);
        if (!has(v, virtual_address, virtual_size)) return false;
        *address = virtual_address;
        *size = virtual_size;
        return true;
    }
    return false;
}

// Where the image's frame-pointer-omission table lies: the first debug directory entry of
// type 3. `mapped` is its relative address in the loaded image (0 when the table is not
// loaded), `file_offset` its place in the image's file; `count` its records.
struct fpo_table_place {
    uint32_t mapped;
    uint32_t file_offset;
    uint32_t count;
};
inline bool find_fpo_table(const view& v, fpo_table_place* place) {
    using namespace detail;
    size_t nt = nt_headers(v);
    size_t optional = nt + 4 + file_header_size;
    size_t directory = optional + data_directories_offset + 8 * debug_directory;
    if (nt == 0 || !has(v, directory, 8) || u16(v, optional) != optional_magic_32) return false;
    if (u32(v, optional + 92) <= debug_directory) return false;  // NumberOfRvaAndSizes
    uint32_t entries = u32(v, directory), entries_size = u32(v, directory + 4);
    if (entries == 0 || !has(v, entries, entries_size)) return false;
    for (uint32_t at = entries; entries_size - (at - entries) >= debug_entry_size;
         at += debug_entry_size) {
        if (u32(v, at + 12) != debug_type_fpo) continue;
        place->count = u32(v, at + 16) / sizeof(fpo_record);
        place->mapped = u32(v, at + 20);
        place->file_offset = u32(v, at + 24);
        return place->count > 0;
    }
    return false;
}

// The record whose routine holds the relative address, by binary search of a table sorted
// by start; null when none does.
inline const fpo_record* find_fpo_record(const fpo_record* table, uint32_t count,
                                         uint32_t address) {
    uint32_t low = 0, high = count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        const fpo_record& r = table[middle];
        if (address < r.start) high = middle;
        else if (address - r.start >= r.code_size) low = middle + 1;
        else return &r;
    }
    return nullptr;
}

}  // namespace vornmd::plat::pe
