// An internal file for tests: a blank-filled CHARACTER*len variable or array of records,
// passed as the first item of an internal-file statement.
#pragma once

#include <cstdint>
#include <string>

#include "support/items.hpp"

namespace vornmd::test {

class InternalFile {
public:
    // CHARACTER*record_length buffer(records), every byte `fill`.
    explicit InternalFile(int32_t record_length, int32_t records = 1, char fill = ' ')
        : record_length_(record_length), records_(records),
          bytes_(static_cast<size_t>(record_length) * static_cast<size_t>(records), fill) {}
    // One record holding exactly this text.
    explicit InternalFile(const std::string& contents)
        : record_length_(static_cast<int32_t>(contents.size())), records_(1), bytes_(contents) {}

    char* data() { return bytes_.data(); }
    int32_t record_length() const { return record_length_; }
    int32_t records() const { return records_; }
    std::string record(int32_t i) const {
        return bytes_.substr(static_cast<size_t>(i) * static_cast<size_t>(record_length_),
                             static_cast<size_t>(record_length_));
    }
    const std::string& text() const { return bytes_; }

    // The internal file as an item: a character scalar for one record, else a contiguous
    // character array.
    Items& add_to(Items& it) {
        if (records_ == 1) return it.chars(bytes_.data(), record_length_);
        return it.char_array(bytes_.data(), record_length_, records_);
    }

private:
    int32_t record_length_;
    int32_t records_;
    std::string bytes_;
};

}  // namespace vornmd::test
