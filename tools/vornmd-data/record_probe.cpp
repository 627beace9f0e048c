// The walk over a data file's framing bytes: each layout's length words, segment counts,
// block marks or line ends, checked against the file's size.
#include "record_probe.hpp"

#include <bit>
#include <cstring>

#include <fmt/format.h>

namespace vornmd_data {
namespace {

constexpr uint8_t end_file_byte = 26;        // the end-file record's one data byte
constexpr uint8_t blocked_file_mark = 0x4B;  // first byte of a blocked file
constexpr uint8_t block_continues = 129;     // a full block of 128 bytes, more follow
// Counts as the end only where a record would begin; inside a record it is damage.
constexpr uint8_t blocked_end_mark = 130;
// Bits of a segment's control word: 3 is a record in one segment, while three segments carry 1, 0
// and 2.
constexpr uint16_t first_segment = 1, last_segment = 2;

}  // namespace

std::unique_ptr<record_probe> record_probe::open(const std::string& path, layout_kind layout,
                                                 conversion_kind conversion, uint64_t recl,
                                                 std::string* why) {
    // The probe owns the file from here on, so each early return below closes it through the
    // destructor.
    std::unique_ptr<record_probe> p(new record_probe);
    p->file_ = std::fopen(path.c_str(), "rb");
    if (p->file_ == nullptr) {
        *why = fmt::format("cannot read {}: {}", path, std::strerror(errno));
        return nullptr;
    }
    std::setvbuf(p->file_, nullptr, _IONBF, 0);  // the window is the buffer
    // The size is taken once, and every later bounds check relies on it. The file position is left
    // at the end, which does no harm because bytes_at seeks before it reads.
    if (fseeko(p->file_, 0, SEEK_END) != 0) {
        *why = fmt::format("cannot find the size of {}", path);
        return nullptr;
    }
    p->size_ = static_cast<uint64_t>(ftello(p->file_));
    p->layout_ = layout;
    p->big_endian_ = big_endian_words(conversion);
    p->recl_ = recl;
    // fixed() takes a zero record length to mean that the whole file is one record, which is meant
    // for the stream layout alone.
    if (layout == layout_kind::fixed && recl == 0) {
        *why = "the fixed layout needs a record length (--recl)";
        return nullptr;
    }
    return p;
}

record_probe::~record_probe() {
    if (file_ != nullptr) std::fclose(file_);
}

// Copies n bytes from an absolute offset, through the window when they fit one. It returns false
// when the range passes the end of the file or the read falls short, and it never moves at_; the
// walkers do that themselves.
bool record_probe::bytes_at(uint64_t at, void* out, size_t n) {
    // Testing at first keeps the subtraction from wrapping, and subtracting instead of adding n
    // keeps a huge offset from overflowing.
    if (at > size_ || size_ - at < n) return false;
    constexpr size_t smallest_window = 4096, largest_window = size_t{1} << 20;
    // Requests above 1 MiB go straight to the caller's buffer and leave the window as it was.
    if (n > largest_window) {
        if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) return false;
        return std::fread(out, 1, n, file_) == n;
    }
    if (at < window_at_ || at + n > window_at_ + window_bytes_) {
        // Short records bring the next length word near the window's end: the window grows,
        // so many records' words come from one read. Long ones jump far: it shrinks, so the
        // data between their words is not read.
        const uint64_t window_end = window_at_ + window_bytes_;
        const bool near = at >= window_at_ && at - window_end < window_size_;
        window_size_ = near ? std::min(window_size_ * 2, largest_window)
                            : std::max(window_size_ / 2, smallest_window);
        if (window_size_ < n) window_size_ = n;
        window_.resize(window_size_);
        window_at_ = at;
        // Emptied before the seek, so that a failure leaves no old bytes that could pass for those
        // at the new offset.
        window_bytes_ = 0;
        if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) return false;
        window_bytes_ = std::fread(window_.data(), 1, static_cast<size_t>(std::min<uint64_t>(window_size_, size_ - at)), file_);
        if (window_bytes_ < n) return false;
    }
    std::memcpy(out, window_.data() + (at - window_at_), n);
    return true;
}

// records_ counts finished records, so the one being walked is one higher. Returning the step lets
// a walker report and leave in one statement.
walk_step record_probe::damaged(std::string* why, const std::string& what) {
    *why = fmt::format("record {} at byte {}: {}", records_ + 1, record_at_, what);
    return walk_step::damaged;
}

// Clears the extent, lets the layout's walker fill in length and pieces and advance at_, then
// numbers the record. Only a completed record gets a number and an offset; after damage the extent
// may be partly filled.
walk_step record_probe::next(record_extent* r, std::string* why) {
    *r = record_extent{};
    record_at_ = at_;
    walk_step step = walk_step::end;
    switch (layout_) {
    case layout_kind::variable: step = variable(r, why); break;
    case layout_kind::segmented: step = segmented(r, why); break;
    case layout_kind::blocked: step = blocked(r, why); break;
    case layout_kind::fixed: step = fixed(r, why); break;
    case layout_kind::stream: step = fixed(r, why); break;
    case layout_kind::stream_lf: step = line(r, why, '\n'); break;
    case layout_kind::stream_cr: step = line(r, why, '\r'); break;
    }
    if (step == walk_step::record) {
        r->number = ++records_;
        r->offset = record_at_;
    }
    return step;
}

// A subrecord is a length word, its data and a second length word; a negative leading word says
// another subrecord follows. Ten bytes split as 6 and 4 have the leading words -6 and 4, take 14 +
// 12 = 26 bytes of the file, and give length 10 in 2 pieces.
walk_step record_probe::variable(record_extent* r, std::string* why) {
    if (at_ == size_) return walk_step::end;
    auto word_at = [this](uint64_t at, int32_t* w) {
        uint8_t b[4];
        if (!bytes_at(at, b, 4)) return false;
        uint32_t v = 0;
        // Built byte by byte, so the host's own order does not matter: 00 00 01 00 is 256 read as
        // big-endian and 65536 as little-endian.
        for (int i = 0; i < 4; ++i) v |= uint32_t{b[i]} << (big_endian_ ? 24 - 8 * i : 8 * i);
        *w = static_cast<int32_t>(v);
        return true;
    };
    for (;;) {
        int32_t lead = 0;
        if (!word_at(at_, &lead))
            return damaged(why, fmt::format("the length word at byte {} is cut off by the end of the file", at_));
        // Tried only at the start of a record. The nine bytes are two length words of 1 around the
        // single data byte.
        if (r->pieces == 0 && lead == 1 && size_ - at_ >= 9) {
            uint8_t mark = 0;
            int32_t trail = 0;
            if (bytes_at(at_ + 4, &mark, 1) && mark == end_file_byte && word_at(at_ + 5, &trail) &&
                trail == 1) {
                at_ += 9;
                return walk_step::end;  // the end-file record
            }
        }
        // This value has no positive int32_t counterpart, so it cannot be a negated length.
        if (lead == INT32_MIN)
            return damaged(why, fmt::format("the length word at byte {} is not a length", at_));
        const uint64_t length = lead < 0 ? -static_cast<int64_t>(lead) : lead;
        // word_at has succeeded, so at least 4 bytes remain and the subtraction cannot wrap. The
        // extra 4 is the trailing word, which is thereby known to lie inside the file.
        if (size_ - at_ - 4 < length + 4)
            return damaged(why, fmt::format("the length word at byte {} gives {} bytes, the file has {} after it",
                                            at_, length, size_ - at_ - 4));
        int32_t trail = 0;
        word_at(at_ + 4 + length, &trail);
        const uint64_t trail_length = trail < 0 ? -static_cast<int64_t>(trail) : trail;
        // Only the sizes are compared, not the signs. A mismatch is noted, not treated as damage,
        // because the walk moves on by the leading words alone.
        if (trail_length != length) r->framing_agrees = false;
        r->length += length;
        ++r->pieces;
        at_ += 8 + length;
        if (lead >= 0) return walk_step::record;
        if (at_ == size_)
            return damaged(why, fmt::format("subrecord {} says more follow, the file ends at byte {}",
                                            r->pieces, at_));
    }
}

// The count is read low byte first whatever the conversion. It includes the 2-byte control word
// but not itself, and an odd count is followed by a pad byte: a count of 7 means 5 data bytes and
// a span of 2 + 7 + 1 = 10.
walk_step record_probe::segmented(record_extent* r, std::string* why) {
    if (at_ == size_) return walk_step::end;
    for (;;) {
        uint8_t head[4];
        if (!bytes_at(at_, head, 2))
            return damaged(why, fmt::format("the segment count at byte {} is cut off by the end of the file", at_));
        const uint32_t count = uint32_t{head[0]} | uint32_t{head[1]} << 8;
        // Must come before the check for counts below 2, which would reject this segment as
        // damaged.
        if (r->pieces == 0 && count == 1 && bytes_at(at_ + 2, head + 2, 1) && head[2] == end_file_byte) {
            at_ += 4;
            return walk_step::end;  // the end-file segment
        }
        if (count < 2)
            return damaged(why, fmt::format("the segment at byte {} counts {} bytes, too few for its control word", at_, count));
        const uint64_t span = 2 + uint64_t{count} + (count & 1);
        if (size_ - at_ < span)
            return damaged(why, fmt::format("the segment at byte {} counts {} bytes, the file has {} after it",
                                            at_, count, size_ - at_ - 2));
        bytes_at(at_ + 2, head + 2, 2);
        const uint16_t control = static_cast<uint16_t>(head[2] | head[3] << 8);
        const bool first = r->pieces == 0;
        // Fails on bits other than the two known ones, and when the first-segment bit is missing
        // from the first piece or set on a later one.
        if ((control & ~(first_segment | last_segment)) != 0 || ((control & first_segment) != 0) != first)
            return damaged(why, fmt::format("the segment at byte {} has the control word {}, expected {}",
                                            at_, control, first ? "1 or 3" : "0 or 2"));
        r->length += count - 2;
        ++r->pieces;
        at_ += span;
        if (control & last_segment) return walk_step::record;
    }
}

// Each block is its data between two equal mark bytes. A record of 300 bytes is 129, 129 and 44:
// blocks of 128, 128 and 44 data bytes spanning 130, 130 and 46. A mark of 128 is a full block
// that ends its record.
walk_step record_probe::blocked(record_extent* r, std::string* why) {
    if (!blocked_started_) {
        if (size_ == 0) return walk_step::end;
        uint8_t mark = 0;
        bytes_at(0, &mark, 1);
        if (mark != blocked_file_mark)
            return damaged(why, fmt::format("the file starts with the byte 0x{:02X}, not 0x4B", mark));
        blocked_started_ = true;
        // next() noted offset 0 before this walker ran; the first record really starts after the
        // file mark.
        at_ = record_at_ = 1;
    }
    if (at_ == size_) return walk_step::end;  // closed without an end mark
    for (;;) {
        uint8_t mark = 0;
        if (!bytes_at(at_, &mark, 1))
            return damaged(why, fmt::format("the block mark at byte {} is cut off by the end of the file", at_));
        if (r->pieces == 0 && mark == blocked_end_mark) {
            ++at_;  // every later READ meets the end mark again
            return walk_step::end;
        }
        if (mark > block_continues)
            return damaged(why, fmt::format("the block at byte {} starts with the mark {}, not a length", at_, mark));
        const uint64_t n = mark == block_continues ? 128 : mark;
        uint8_t closing = 0;
        // The closing mark is the block's furthest byte, so reaching it proves that the data is
        // there too.
        if (!bytes_at(at_ + 1 + n, &closing, 1))
            return damaged(why, fmt::format("the block at byte {} of {} bytes is cut off by the end of the file", at_, n));
        if (closing != mark)
            return damaged(why, fmt::format("the block at byte {} opens with {} and closes with {}", at_, mark, closing));
        r->length += n;
        ++r->pieces;
        at_ += n + 2;
        if (mark != block_continues) return walk_step::record;
    }
}

// Serves both fixed and stream and reads no data. With a record length of 100, a file of 250 bytes
// gives a stream records of 100, 100 and 50, while the fixed layout reports the last 50 as damage.
walk_step record_probe::fixed(record_extent* r, std::string* why) {
    if (at_ == size_) return walk_step::end;
    const uint64_t left = size_ - at_;
    if (recl_ == 0) {  // a stream without a record length: the whole file is one record
        r->length = left;
    } else if (left < recl_) {
        if (layout_ != layout_kind::stream)
            return damaged(why, fmt::format("the last {} bytes are less than a record of {} bytes", left, recl_));
        r->length = left;
    } else {
        r->length = recl_;
    }
    r->pieces = 1;
    at_ += r->length;
    return walk_step::record;
}

// Searches ahead in chunks of up to 64 KiB with a local offset; at_ stays at the line's start
// until the end is found, so a line may span many chunks.
walk_step record_probe::line(record_extent* r, std::string* why, uint8_t end_byte) {
    if (at_ == size_) return walk_step::end;
    if (scan_.empty()) scan_.resize(1 << 16);
    uint64_t at = at_;
    for (;;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(scan_.size(), size_ - at));
        // No line end was found up to the end of the file. All remaining bytes count, including a
        // carriage return at the very end.
        if (n == 0) {  // a last line without its line end
            r->length = size_ - at_;
            r->pieces = 1;
            at_ = size_;
            return walk_step::record;
        }
        if (!bytes_at(at, scan_.data(), n))
            return damaged(why, fmt::format("the bytes at {} cannot be read", at));
        const void* hit = std::memchr(scan_.data(), end_byte, n);
        if (hit == nullptr) {
            at += n;
            continue;
        }
        const uint64_t end = at + static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - scan_.data());
        uint64_t length = end - at_;
        // A line "ab\r\n" has its end at 3 and so a length of 3, which drops to 2. The return is
        // fetched anew because it may lie in the chunk before.
        if (end_byte == '\n' && length > 0) {
            uint8_t before = 0;
            bytes_at(end - 1, &before, 1);
            if (before == '\r') --length;
        }
        uint8_t first = 0;
        // Tested after the carriage return is dropped, so the end-file line is known with either
        // line end.
        if (length == 1 && bytes_at(at_, &first, 1) && first == end_file_byte) {
            at_ = end + 1;
            return walk_step::end;  // the end-file line
        }
        r->length = length;
        r->pieces = 1;
        at_ = end + 1;
        return walk_step::record;
    }
}

// A file that cannot be opened and a walk that fails both come back with fits false and the reason
// in damage. The counts gathered before the damage are kept.
walk_summary walk_whole_file(const std::string& path, layout_kind layout,
                             conversion_kind conversion, uint64_t recl, size_t first_count) {
    walk_summary s;
    s.layout = layout;
    s.conversion = conversion;
    std::unique_ptr<record_probe> p = record_probe::open(path, layout, conversion, recl, &s.damage);
    if (!p) return s;
    record_extent r;
    for (;;) {
        const walk_step step = p->next(&r, &s.damage);
        if (step == walk_step::damaged) return s;
        if (step == walk_step::end) break;
        ++s.records;
        s.data_bytes += r.length;
        if (r.pieces > 1) ++s.continued;
        if (!r.framing_agrees) s.framing_agrees = false;
        if (s.first_lengths.size() < first_count) s.first_lengths.push_back(r.length);
        // The bit width is the bucket: length 0 goes to 0, and 1000 goes to 10, which covers 512
        // to 1023.
        const size_t bucket = static_cast<size_t>(std::bit_width(r.length));
        if (s.histogram.size() <= bucket) s.histogram.resize(bucket + 1);
        ++s.histogram[bucket];
    }
    // A walker can stop at an end-file record with bytes still behind it, and then the layout does
    // not fit.
    if (p->position() != p->file_size()) {
        s.damage = fmt::format("the records end at byte {}, the file at byte {}", p->position(), p->file_size());
        return s;
    }
    s.fits = true;
    return s;
}

}  // namespace vornmd_data
