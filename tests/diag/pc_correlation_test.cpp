// The ".trace" reader on hand-made sections: every record type and line item, the routine
// and file rules, the PCs that find nothing, and damaged sections that must not be read
// beyond their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zizidi/diag/pc_correlation.hpp"

namespace vornmd {
namespace {

using bytes = std::vector<uint8_t>;

// The left operand is taken by value, so a chain of + builds a new section and leaves the pieces
// unchanged for reuse in other cases.
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
bytes u8(uint32_t v) { return {static_cast<uint8_t>(v)}; }
// The low byte goes first, whatever machine runs the test: u32(0x401000) becomes the bytes 00 10
// 40 00.
bytes u16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
bytes u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

// Line items.
bytes routine(const std::string& name, uint32_t start) {
    // The name begins 8 bytes into the item, after the item code, a zero byte, the 16-bit name
    // length and the 32-bit start address. There is no terminator, so the length alone tells where
    // the next item begins.
    return u8(2) + u8(0) + u16(static_cast<uint32_t>(name.size())) + u32(start) + text(name);
}
bytes routine_long(const std::string& name, uint32_t start) {
    // In this form the length sits at offset 6 and the name at offset 12. The five bytes after the
    // code are 0xEE rather than zero, so that taking them for part of the length or the start
    // would give a wrong answer.
    return u8(12) + bytes(5, 0xEE) + u16(static_cast<uint32_t>(name.size())) + u32(start) +
           text(name);
}
// The count is relative to the current place in the record's name list: file(0) takes the next
// name, file(1) passes over one and takes the one after it.
bytes file(uint32_t skip) { return u8(3) + u32(skip); }
bytes line8(int8_t d) { return u8(4) + u8(static_cast<uint8_t>(d)); }
bytes line16(int16_t d) { return u8(5) + u16(static_cast<uint16_t>(d)); }
bytes line32(uint32_t d) { return u8(6) + u32(d); }
// Address items hold the distance minus one, so addr8(0x0F) moves the address by 0x10. The 16-bit
// and 32-bit forms and the packed items follow the same rule.
bytes addr8(uint8_t d) { return u8(7) + u8(d); }
bytes addr16(uint16_t d) { return u8(8) + u16(d); }
bytes addr32(uint32_t d, uint8_t kind = 9) { return u8(kind) + u32(d); }
// Only the low six bits are free for the address step. With x = 0x40 the code would become 0xC0,
// which is the packed item that carries its own line delta.
bytes line_and_addr(uint8_t x) { return u8(0x80 | x); }                // line += 1
bytes delta_and_addr(uint8_t x, int8_t d) { return u8(0xC0 | x) + u8(static_cast<uint8_t>(d)); }
// The item is 8 bytes long with its code. Its 0xFF bytes would read as packed steps if too few of
// them were skipped, which would upset every later line and address.
bytes skip8() { return u8(10) + bytes(7, 0xFF); }

// A code record: type 1 (start, length) or 11 (length, start), its names and its items.
bytes record(uint32_t start, uint32_t length, const std::vector<std::string>& names,
             const bytes& items, uint8_t type = 1) {
    bytes body;
    // Each name is stored as a 16-bit length and its characters. The list stands before the items,
    // so the reader has to get past all the names to find the first item.
    for (const std::string& n : names) body = body + u16(static_cast<uint32_t>(n.size())) + text(n);
    body = body + items;
    const uint32_t n = static_cast<uint32_t>(names.size());
    // The name count takes the three bytes after the type, low byte first; u8 drops the higher
    // bits of each shifted value.
    bytes head = u8(type) + u8(n) + u8(n >> 8) + u8(n >> 16);
    head = head + (type == 11 ? u32(length) + u32(start) : u32(start) + u32(length));
    // The size at offset 12 counts the 16 header bytes as well as the names and items. The damaged
    // sections below patch the byte at that offset.
    return head + u32(static_cast<uint32_t>(16 + body.size())) + body;
}

constexpr uint32_t main_at = 0x401000;
const std::vector<std::string> three_files = {"a.f90", "sub/b.f90", "c.f90"};

// MAIN at 0x401000 in sub/b.f90 from line 100, with one step of every address item.
bytes main_items() {
    // The routine item sets the address to 0x401000. The line starts at 0, so the delta of 100
    // makes it 100, and file(1) passes over a.f90. A line item alone answers no PC; the address
    // step after it does.
    return routine("MAIN", main_at) + file(1) + line16(100) +
           line_and_addr(0x0F) +          // line 101, 0x401010
           delta_and_addr(0x0F, -5) +     // line 96,  0x401020
           u8(0) + line8(10) + addr8(0x0F) +  // line 106, 0x401030
           skip8() + line32(1000) + addr16(0x00FF) +  // line 1106, 0x401130
           line8(1) + addr32(0x0FFF) +   // line 1107, 0x402130
           line8(1) + addr32(0x0FFF, 13);  // line 1108, 0x403130
}

struct answer {
    bool found;
    int32_t line;
    const char* routine;
    const char* source;
};

answer look_up(const bytes& section, uint32_t pc) {
    // An exactly sized copy: a read past the section is a sanitizer report.
    std::vector<uint8_t> copy(section);
    // Static because the returned answer points at the names held here. The next call overwrites
    // them, so an answer has to be checked before look_up is called again.
    static pc_correlation result;
    // The 0x5A fill makes any field that correlate_pc leaves unset show up as a wrong line or
    // name, even when nothing is found.
    std::memset(&result, 0x5A, sizeof result);
    bool found = correlate_pc(copy.data(), copy.size(), pc, &result);
    EXPECT_EQ(found, result.found);
    return {found, result.line, result.routine, result.source};
}

struct lookup_case {
    const char* what;
    bytes section;
    uint32_t pc;
    answer want;
};

TEST(PcCorrelation, EveryItemKindAndRecordType) {
    const bytes plain = record(main_at, 0x10000, three_files, main_items());
    // Ten bytes stand before the record: a one-byte filler, an 8-byte skipped record and another
    // filler.
    const bytes padded = u8(0) + u8(10) + bytes(7, 0) + u8(0) + plain;
    const lookup_case cases[] = {
        {"packed line and address: the first step", plain, 0x401001, {true, 101, "MAIN", "sub/b.f90"}},
        {"a PC at the step's end is reached", plain, 0x401010, {true, 101, "MAIN", "sub/b.f90"}},
        {"packed signed delta", plain, 0x401011, {true, 96, "MAIN", "sub/b.f90"}},
        {"8-bit line and address, past a filler", plain, 0x401030, {true, 106, "MAIN", "sub/b.f90"}},
        {"32-bit line, 16-bit address, past an 8-byte skip", plain, 0x401100,
         {true, 1106, "MAIN", "sub/b.f90"}},
        {"32-bit address (item 9)", plain, 0x402000, {true, 1107, "MAIN", "sub/b.f90"}},
        {"32-bit address (item 13)", plain, 0x403130, {true, 1108, "MAIN", "sub/b.f90"}},
        {"filler and skipped records before the record", padded, 0x401020,
         {true, 96, "MAIN", "sub/b.f90"}},
        {"type 11 swaps start and length",
         record(main_at, 0x10000, three_files, main_items(), 11), 0x401005,
         {true, 101, "MAIN", "sub/b.f90"}},
        {"long routine item",
         record(main_at, 0x100, {"x.f90"}, routine_long("SUB_LONG", main_at + 0x40) + file(0) +
                                               line16(7) + addr8(0x1F)),
         main_at + 0x50, {true, 7, "SUB_LONG", "x.f90"}},
        {"a routine item sets the address: the second routine answers",
         record(main_at, 0x100, {"x.f90"},
                routine("ONE", main_at) + line8(3) + addr8(0x0F) +
                    routine("TWO", main_at + 0x80) + line8(2) + addr8(0x0F)),
         main_at + 0x88, {true, 5, "TWO", ""}},
        {"file items walk the list from the current position",
         record(main_at, 0x100, three_files,
                routine("R", main_at) + file(0) + addr8(0x0F) + file(1) + addr8(0x0F)),
         main_at + 0x15, {true, 0, "R", "c.f90"}},
        {"a record that does not hold the PC is passed over",
         record(0x500000, 0x100, {}, routine("ELSEWHERE", 0x500000) + addr8(0xFF)) + plain,
         0x401001, {true, 101, "MAIN", "sub/b.f90"}},
        {"an answer before any routine or file", record(0, 0x100, {}, line8(4) + addr8(0x20)),
         0x10, {true, 4, "", ""}},
    };
    for (const lookup_case& c : cases) {
        answer got = look_up(c.section, c.pc);
        EXPECT_EQ(c.want.found, got.found) << c.what;
        EXPECT_EQ(c.want.line, got.line) << c.what;
        EXPECT_STREQ(c.want.routine, got.routine) << c.what;
        EXPECT_STREQ(c.want.source, got.source) << c.what;
    }
}

TEST(PcCorrelation, PcsThatFindNoLine) {
    const bytes plain = record(main_at, 0x10000, three_files, main_items());
    bytes damaged_size = plain;
    // The record is 99 bytes long, so the patched size of 100 still fits in this one byte and the
    // upper size bytes stay 0.
    damaged_size[12] = static_cast<uint8_t>(plain.size() + 1);  // one byte beyond the section
    bytes short_name = record(main_at, 0x100, {"abc"}, addr8(1));
    // Offset 16 is the low byte of the first name's length, directly after the header. The whole
    // record has only 23 bytes.
    short_name[16] = 200;  // the name's length runs past the record
    bytes cut_routine = record(main_at, 0x100, {}, routine("MAIN", main_at));
    cut_routine.pop_back();  // the item's name runs past the record
    // The size is lowered from 28 to 27 to match the shortened section. The record itself is then
    // consistent, and only the check of the name's length against the record's end can stop the
    // reader.
    cut_routine[12] = static_cast<uint8_t>(cut_routine.size());
    // Several cases put a usable step after the bad item or record, so carrying on past it would
    // find a line and fail the test. PC 0x403131 is still inside its record, whose length is
    // 0x10000, but no step reaches it.
    const lookup_case cases[] = {
        {"a PC before the first routine", plain, main_at - 1, {false, 0, "", ""}},
        {"a PC below a later routine's start",
         record(main_at, 0x100, {}, routine("A", main_at) + routine("B", main_at + 0x20)),
         main_at + 0x10, {false, 0, "", ""}},
        {"a PC past the end of every record", plain, main_at + 0x10000, {false, 0, "", ""}},
        {"a PC past the last item of its record", plain, 0x403131, {false, 0, "", ""}},
        {"an end item (1) before the PC",
         record(main_at, 0x100, {}, routine("R", main_at) + u8(1) + addr8(0x20)), main_at + 1,
         {false, 0, "", ""}},
        {"an end item (11)", record(main_at, 0x100, {}, routine("R", main_at) + u8(11)),
         main_at + 1, {false, 0, "", ""}},
        {"an end item (0x7F)", record(main_at, 0x100, {}, routine("R", main_at) + u8(0x7F)),
         main_at + 1, {false, 0, "", ""}},
        {"an invalid record type", u8(5) + plain, 0x401001, {false, 0, "", ""}},
        {"an empty section", {}, 0x401001, {false, 0, "", ""}},
        {"a record larger than the section", damaged_size, 0x401001, {false, 0, "", ""}},
        {"a record smaller than its header", u8(1) + bytes(11, 0) + u32(3), 0, {false, 0, "", ""}},
        {"a header cut by the section's end", bytes{1, 0, 0, 0, 0, 0}, 0, {false, 0, "", ""}},
        {"a skipped record cut by the section's end", bytes{10, 0, 0}, 0, {false, 0, "", ""}},
        {"a file name running past its record", short_name, main_at, {false, 0, "", ""}},
        {"a routine name running past its record", cut_routine, main_at, {false, 0, "", ""}},
        {"a file item beyond the list",
         record(main_at, 0x100, three_files, routine("R", main_at) + file(3) + addr8(0x20)),
         main_at + 1, {false, 0, "", ""}},
        {"a file item that skips more names than remain",
         record(main_at, 0x100, three_files,
                routine("R", main_at) + file(1) + file(1) + addr8(0x20)),
         main_at + 1, {false, 0, "", ""}},
        {"a 32-bit address item cut by the record's end",
         record(main_at, 0x100, {}, routine("R", main_at) + u8(9) + u16(0)), main_at + 1,
         {false, 0, "", ""}},
        {"a packed delta item cut by the record's end",
         record(main_at, 0x100, {}, routine("R", main_at) + u8(0xC1)), main_at + 1,
         {false, 0, "", ""}},
    };
    for (const lookup_case& c : cases) {
        answer got = look_up(c.section, c.pc);
        EXPECT_FALSE(got.found) << c.what;
        // The names must come back as empty strings, not merely be ignored: look_up filled the
        // result with 0x5A beforehand.
        EXPECT_STREQ("", got.routine) << c.what;
        EXPECT_STREQ("", got.source) << c.what;
    }
}

TEST(PcCorrelation, NamesAreKeptTo259Characters) {
    // Both lengths need the second byte of their 16-bit field: 300 is stored as 2C 01. The reader
    // must also step over all 300 characters, not just the 259 it keeps, or it would miss the file
    // item that follows.
    const std::string long_routine(300, 'R'), long_file(270, 'F');
    const bytes section =
        record(main_at, 0x100, {long_file}, routine(long_routine, main_at) + file(0) + addr8(4));
    answer got = look_up(section, main_at + 2);
    ASSERT_TRUE(got.found);
    EXPECT_EQ(std::string(259, 'R'), got.routine);
    EXPECT_EQ(std::string(259, 'F'), got.source);
}

}  // namespace
}  // namespace vornmd
