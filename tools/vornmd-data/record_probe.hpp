// A walk over a data file's framing bytes alone (length words, segment counts, block marks,
// line ends): where each record starts and how many data bytes it holds. The tool reads the
// data itself through the library; the walk tells it how long each READ must be, and lets
// `info` try layouts the library would refuse without a word.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "layouts.hpp"

namespace vornmd_data {

struct record_extent {
    uint64_t number = 0;      // from 1
    uint64_t offset = 0;      // of the record's first framing byte
    uint64_t length = 0;      // data bytes
    uint32_t pieces = 0;      // subrecords, segments or blocks
    bool framing_agrees = true;  // trailing length words equal their leading ones
};

enum class walk_step { record, end, damaged };

class record_probe {
public:
    // Opens the file; nullptr with the reason when it cannot be read.
    static std::unique_ptr<record_probe> open(const std::string& path, layout_kind layout,
                                              conversion_kind conversion, uint64_t recl,
                                              std::string* why);
    ~record_probe();
    // The next record, the end of the records, or damage described in *why (naming the record
    // and its byte offset).
    walk_step next(record_extent* r, std::string* why);
    uint64_t file_size() const { return size_; }
    uint64_t position() const { return at_; }

private:
    record_probe() = default;
    bool bytes_at(uint64_t at, void* out, size_t n);
    walk_step variable(record_extent* r, std::string* why);
    walk_step segmented(record_extent* r, std::string* why);
    walk_step blocked(record_extent* r, std::string* why);
    walk_step fixed(record_extent* r, std::string* why);
    walk_step line(record_extent* r, std::string* why, uint8_t end_byte);
    walk_step damaged(std::string* why, const std::string& what);

    std::FILE* file_ = nullptr;
    layout_kind layout_ = layout_kind::variable;
    bool big_endian_ = false;
    uint64_t recl_ = 0;
    uint64_t size_ = 0;
    uint64_t at_ = 0;
    uint64_t records_ = 0;
    uint64_t record_at_ = 0;  // where the record being walked starts
    bool blocked_started_ = false;
    std::vector<uint8_t> scan_;  // the line layouts' window
    // The framing bytes are read through a window whose size follows the records' lengths.
    std::vector<uint8_t> window_;
    uint64_t window_at_ = 0;
    size_t window_bytes_ = 0;
    size_t window_size_ = 4096;
};

// What the walk of one layout over a whole file found, for `info`.
struct walk_summary {
    layout_kind layout;
    conversion_kind conversion;
    bool fits = false;          // every byte of the file walked as records
    std::string damage;         // why not
    uint64_t records = 0;
    uint64_t data_bytes = 0;
    uint64_t continued = 0;     // records of more than one piece
    bool framing_agrees = true;
    std::vector<uint64_t> first_lengths;
    std::vector<uint64_t> histogram;  // records by length: 0, 1, 2-3, 4-7, ... (bit width)
};
walk_summary walk_whole_file(const std::string& path, layout_kind layout,
                             conversion_kind conversion, uint64_t recl, size_t first_count);

}  // namespace vornmd_data
