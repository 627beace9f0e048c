// Reading a Windows image as the traceback and the display do: its sections, the windowed
// mark, and the frame-pointer-omission records of its debug directory, on a hand-made image
// and on damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "zizidi/platform/pe_image.hpp"

namespace vornmd::plat::pe {
namespace {

// Builds a small 32-bit PE image in memory and runs the section, size, subsystem and
// frame-pointer-omission lookups on it. The image tests start from a fresh hand_image, which is
// valid as constructed, then overwrite a field or two and pass whole() to the lookup. The image is
// laid out as mapped: an address such as 0x3000 is also the index of its byte in the vector. The
// last test needs no image and searches a plain table of records.
constexpr size_t nt = 0x80, optional = nt + 24, sections = optional + 224;

struct hand_image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x4000, 0);
    void u16(size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); }
    void u32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    // The name must fit the header's 8-byte field. It is copied without a terminator, since the
    // zeroed vector already pads it. Calling this again for an index rewrites that header in
    // place.
    void section(int index, const char* name, uint32_t address, uint32_t size) {
        // Headers start at 0x178 and take 40 bytes each, so index 1 lands at 0x1A0.
        size_t at = sections + 40 * static_cast<size_t>(index);
        std::memcpy(&bytes[at], name, std::strlen(name));
        u32(at + 8, size);
        u32(at + 12, address);
    }
    hand_image() {
        bytes[0] = 'M';
        bytes[1] = 'Z';
        u32(0x3C, nt);
        std::memcpy(&bytes[nt], "PE\0\0", 4);
        u16(nt + 4, 0x14C);     // i386
        u16(nt + 6, 2);         // two sections
        u16(nt + 20, 224);      // the optional header's size
        u16(optional, 0x10B);   // 32-bit
        u32(optional + 56, 0x4000);
        u16(optional + 68, 3);  // console
        // The number of data directories. Each is an address and a size, 8 bytes together, so
        // number 6, the debug directory, lies at 96 + 48 in the optional header.
        u32(optional + 92, 16);
        u32(optional + 96 + 6 * 8, 0x3000);  // the debug directory: two entries
        // Two entries of 28 bytes, which puts the second at 0x301C.
        u32(optional + 96 + 6 * 8 + 4, 56);
        section(0, ".text", 0x1000, 0x10);
        section(1, ".trace", 0x2000, 0x20);
        // A CodeView entry, then the frame-pointer-omission entry: 3 records.
        u32(0x3000 + 12, 2);
        u32(0x301C + 12, 3);
        // 48 bytes at 16 a record give the 3 records the lookup must count.
        u32(0x301C + 16, 48);
        u32(0x301C + 20, 0x3100);
        u32(0x301C + 24, 0x500);
    }
    view whole() const { return {bytes.data(), bytes.size()}; }
};

TEST(PeImage, SectionsAreFoundByTheirWholeName) {
    hand_image image;
    const struct {
        const char* name;
        bool found;
        uint32_t address, size;
    } cases[] = {{".text", true, 0x1000, 0x10}, {".trace", true, 0x2000, 0x20},
                 {".tra", false, 0, 0},         {".data", false, 0, 0},
                 {".tracefile", false, 0, 0}};
    for (const auto& c : cases) {
        // Both start at 0 because a miss must leave them so. ".tra" is a prefix of a real name,
        // and ".tracefile" is longer than the name field and begins with one.
        uint32_t address = 0, size = 0;
        EXPECT_EQ(c.found, find_section(image.whole(), c.name, &address, &size)) << c.name;
        EXPECT_EQ(c.address, address) << c.name;
        EXPECT_EQ(c.size, size) << c.name;
    }
    EXPECT_EQ(0x4000u, image_size(image.whole()));
}

TEST(PeImage, DamagedImagesAreNotReadBeyondTheirBytes) {
    uint32_t address, size;
    hand_image far_headers;
    // Only 16 bytes remain after 0x3FF0: room for the signature, but not for the 24 bytes before
    // the optional header.
    far_headers.u32(0x3C, 0x3FF0);  // the NT headers would run past the end
    EXPECT_FALSE(find_section(far_headers.whole(), ".text", &address, &size));
    EXPECT_EQ(0u, image_size(far_headers.whole()));

    hand_image many_sections;
    // 2000 headers need 80000 bytes and the image has 16384. The name sought matches neither real
    // section, so the search cannot end early on a match.
    many_sections.u16(nt + 6, 2000);  // section headers past the end
    EXPECT_FALSE(find_section(many_sections.whole(), ".none", &address, &size));

    hand_image large_section;
    // 0x3F00 + 0x200 is 0x4100, past the 0x4000 bytes of the view, although the header itself is
    // intact.
    large_section.section(1, ".trace", 0x3F00, 0x200);  // its bytes past the end
    EXPECT_FALSE(find_section(large_section.whole(), ".trace", &address, &size));

    hand_image not_an_image;
    not_an_image.bytes[0] = 'X';
    EXPECT_FALSE(find_section(not_an_image.whole(), ".text", &address, &size));
    EXPECT_FALSE(is_windowed(not_an_image.whole()));
    fpo_table_place place;
    EXPECT_FALSE(find_fpo_table(not_an_image.whole(), &place));

    hand_image short_directory;
    short_directory.u32(optional + 96 + 6 * 8 + 4, 0x2000);  // the directory runs past the end
    EXPECT_FALSE(find_fpo_table(short_directory.whole(), &place));
}

TEST(PeImage, WindowedProgramIsA32BitImageOfSubsystemTwo) {
    const struct {
        uint16_t magic, subsystem;
        bool windowed;
    } cases[] = {{0x10B, 2, true}, {0x10B, 3, false}, {0x20B, 2, false}, {0x10B, 1, false}};
    for (const auto& c : cases) {
        hand_image image;
        // The 0x20B row has subsystem 2 as well, so only the magic can turn it down.
        image.u16(optional, c.magic);
        image.u16(optional + 68, c.subsystem);
        EXPECT_EQ(c.windowed, is_windowed(image.whole())) << c.magic << " " << c.subsystem;
    }
}

TEST(PeImage, FpoTableIsTheDebugDirectoryEntryOfTypeThree) {
    hand_image image;
    fpo_table_place place{};
    ASSERT_TRUE(find_fpo_table(image.whole(), &place));
    EXPECT_EQ(0x3100u, place.mapped);
    EXPECT_EQ(0x500u, place.file_offset);
    EXPECT_EQ(3u, place.count);

    hand_image without;
    without.u32(0x301C + 12, 2);  // no entry of type 3
    EXPECT_FALSE(find_fpo_table(without.whole(), &place));
    hand_image few_directories;
    // Six directories are numbers 0 to 5. The address and size of number 6 are still in the bytes,
    // so the count alone must rule it out.
    few_directories.u32(optional + 92, 6);  // no debug directory among the data directories
    EXPECT_FALSE(find_fpo_table(few_directories.whole(), &place));
}

TEST(PeImage, FpoRecordHoldingAnAddressIsFoundByBinarySearch) {
    // Start address and length come first in each record. The starts ascend, as a binary search
    // needs, and there are gaps between the ranges.
    const fpo_record table[] = {{0x1000, 0x10, 0, 0, 0}, {0x1020, 0x8, 1, 2, 0},
                                {0x1040, 0x100, 0, 0, 0}};
    const struct {
        uint32_t address;
        int record;  // -1: none
    } cases[] = {{0x0FFF, -1}, {0x1000, 0}, {0x100F, 0}, {0x1010, -1}, {0x1020, 1},
                 {0x1027, 1},  {0x1028, -1}, {0x1040, 2}, {0x113F, 2}, {0x1140, -1}};
    for (const auto& c : cases) {
        // Ranges exclude their end: 0x1000 + 0x10 makes 0x100F the last address of record 0, and
        // 0x1010 falls in the gap. The result must point into the table itself.
        const fpo_record* found = find_fpo_record(table, 3, c.address);
        EXPECT_EQ(c.record < 0 ? nullptr : &table[c.record], found) << std::hex << c.address;
    }
    EXPECT_EQ(nullptr, find_fpo_record(table, 0, 0x1000));
}

}  // namespace
}  // namespace vornmd::plat::pe
