// The PC-correlation reader of the ".trace" section: its records, the file-name list of a
// record and the line-item stream, each read through bounds-checked steps so that a damaged
// section ends the walk instead of reading past its end.
#include "zizidi/diag/pc_correlation.hpp"

#include <cstring>

namespace vornmd {
namespace {

// Record types.
namespace record {
inline constexpr uint8_t filler = 0, code = 1, skipped = 10, code_swapped = 11;
inline constexpr size_t header_size = 16, skipped_size = 8;
}  // namespace record

// Line-item first bytes (below the two packed forms 10xxxxxx and 11xxxxxx).
namespace item {
inline constexpr uint8_t filler = 0, routine = 2, file = 3, line_8 = 4, line_16 = 5,
                         line_32 = 6, address_8 = 7, address_16 = 8, address_32 = 9,
                         skipped = 10, routine_long = 12, address_32_alt = 13;
inline constexpr uint8_t packed_line_and_address = 0x80, packed_delta_and_address = 0xC0;
inline constexpr uint8_t packed_count_mask = 0x3F;
}  // namespace item

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void copy_name(char* to, const uint8_t* from, size_t length) {
    if (length > correlation_name_capacity - 1) length = correlation_name_capacity - 1;
    if (length > 0) std::memcpy(to, from, length);
    to[length] = '\0';
}

// A name of the record: where its characters start and how many there are.
struct name_ref {
    const uint8_t* text = nullptr;
    size_t length = 0;
};

// One record of type 1 or 11, already checked to lie inside the section.
class record_walk {
public:
    record_walk(const uint8_t* begin, size_t size, uint32_t name_count)
        : begin_(begin), size_(size), name_count_(name_count) {}

    bool run(uint32_t pc, pc_correlation* out) {
        size_t at = record::header_size;
        // The file-name list: each a 16-bit length and its characters.
        names_at_ = at;
        for (uint32_t i = 0; i < name_count_; ++i) {
            if (!has(at, 2)) return false;
            size_t length = le16(begin_ + at);
            if (!has(at + 2, length)) return false;
            at += 2 + length;
        }
        next_name_at_ = names_at_;
        return items(at, pc, out);
    }

private:
    bool has(size_t at, size_t bytes) const { return at <= size_ && bytes <= size_ - at; }

    // Skips `skip` names from the current list position and takes the next one.
    bool select_file(uint32_t skip) {
        if (next_name_index_ >= name_count_ || skip >= name_count_ - next_name_index_)
            return false;
        for (uint32_t i = 0; i <= skip; ++i) {
            size_t length = le16(begin_ + next_name_at_);
            file_.text = begin_ + next_name_at_ + 2;
            file_.length = length;
            next_name_at_ += 2 + length;
        }
        next_name_index_ += skip + 1;
        return true;
    }

    bool answer(pc_correlation* out) const {
        out->found = true;
        out->line = static_cast<int32_t>(line_);
        copy_name(out->routine, routine_.text, routine_.length);
        copy_name(out->source, file_.text, file_.length);
        return true;
    }

    bool items(size_t at, uint32_t pc, pc_correlation* out) {
        while (at < size_) {
            const uint8_t* p = begin_ + at;
            const uint8_t first = *p;
            bool moved = false;  // the address moved: test it against the PC
            size_t length;
            if (first >= item::packed_delta_and_address) {
                length = 2;
                if (!has(at, length)) return false;
                line_ += static_cast<uint32_t>(static_cast<int8_t>(p[1]));
                address_ += (first & item::packed_count_mask) + 1u;
                moved = true;
            } else if (first >= item::packed_line_and_address) {
                length = 1;
                line_ += 1;
                address_ += (first & item::packed_count_mask) + 1u;
                moved = true;
            } else {
                switch (first) {
                case item::filler:
                    length = 1;
                    break;
                case item::routine:
                case item::routine_long: {
                    const bool long_form = first == item::routine_long;
                    const size_t fixed = long_form ? 12 : 8;
                    if (!has(at, fixed)) return false;
                    const size_t name_length = le16(p + (long_form ? 6 : 2));
                    const uint32_t start = le32(p + (long_form ? 8 : 4));
                    if (!has(at + fixed, name_length)) return false;
                    // A routine that starts above the PC: the PC lies in no routine.
                    if (start > pc) return false;
                    routine_.text = p + fixed;
                    routine_.length = name_length;
                    address_ = start;
                    length = fixed + name_length;
                    break;
                }
                case item::file:
                    length = 5;
                    if (!has(at, length) || !select_file(le32(p + 1))) return false;
                    break;
                case item::line_8:
                    length = 2;
                    if (!has(at, length)) return false;
                    line_ += static_cast<uint32_t>(static_cast<int8_t>(p[1]));
                    break;
                case item::line_16:
                    length = 3;
                    if (!has(at, length)) return false;
                    line_ += static_cast<uint32_t>(static_cast<int16_t>(le16(p + 1)));
                    break;
                case item::line_32:
                    length = 5;
                    if (!has(at, length)) return false;
                    line_ += le32(p + 1);
                    break;
                case item::address_8:
                    length = 2;
                    if (!has(at, length)) return false;
                    address_ += p[1] + 1u;
                    moved = true;
                    break;
                case item::address_16:
                    length = 3;
                    if (!has(at, length)) return false;
                    address_ += le16(p + 1) + 1u;
                    moved = true;
                    break;
                case item::address_32:
                case item::address_32_alt:
                    length = 5;
                    if (!has(at, length)) return false;
                    address_ += le32(p + 1) + 1u;
                    moved = true;
                    break;
                case item::skipped:
                    length = 8;
                    if (!has(at, length)) return false;
                    break;
                default:
                    // 1, 11 and 14..0x7F end the stream.
                    return false;
                }
            }
            if (moved && address_ >= pc) return answer(out);
            at += length;
        }
        return false;
    }

    const uint8_t* begin_;
    size_t size_;
    uint32_t name_count_;
    size_t names_at_ = 0;
    size_t next_name_at_ = 0;
    uint32_t next_name_index_ = 0;
    uint32_t address_ = 0;
    uint32_t line_ = 0;  // wraps as the 32-bit line of the format does; shown signed
    name_ref routine_;
    name_ref file_;
};

}  // namespace

bool correlate_pc(const uint8_t* section, size_t size, uint32_t pc, pc_correlation* out) {
    out->found = false;
    out->line = 0;
    out->routine[0] = '\0';
    out->source[0] = '\0';
    if (section == nullptr) return false;
    size_t at = 0;
    while (at < size) {
        const uint8_t type = section[at];
        switch (type) {
        case record::filler:
            at += 1;
            break;
        case record::skipped:
            if (size - at < record::skipped_size) return false;
            at += record::skipped_size;
            break;
        case record::code:
        case record::code_swapped: {
            if (size - at < record::header_size) return false;
            const uint8_t* r = section + at;
            const uint32_t name_count = static_cast<uint32_t>(r[1] | (r[2] << 8) | (r[3] << 16));
            const uint32_t start = le32(r + (type == record::code ? 4 : 8));
            const uint32_t length = le32(r + (type == record::code ? 8 : 4));
            const uint32_t record_size = le32(r + 12);
            if (record_size < record::header_size || record_size > size - at) return false;
            // The first record whose code holds the PC gives the answer, or none.
            if (pc - start < length) return record_walk(r, record_size, name_count).run(pc, out);
            at += record_size;
            break;
        }
        default:
            // 2..9 and 12 up are no record type: the section ends here.
            return false;
        }
    }
    return false;
}

}  // namespace vornmd
