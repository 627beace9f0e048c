// The library's statements as the tool calls them: item lists, OPEN and CLOSE of a data file,
// the unformatted READ and WRITE of one record in pieces, and the library's error text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layouts.hpp"
#include "vornmd/vornmd.h"

namespace vornmd_data {

// A descriptor stream and item address list, laid out as compiled code lays them out.
class item_list {
public:
    item_list() { clear(); }
    void clear();
    // A contiguous array of `bytes` bytes of the type (CHARACTER when raw bytes).
    item_list& array(int32_t type, void* at, uint64_t bytes);
    item_list& keyword_text(int keyword, const char* text, size_t length);
    item_list& keyword_text(int keyword, const std::string& text) {
        return keyword_text(keyword, text.data(), text.size());
    }
    item_list& keyword_int(int keyword, int32_t* value);
    item_list& chars(char* at, size_t length);
    item_list& char_array(char* at, size_t element_length, size_t count);
    item_list& batch();
    item_list& end();
    const uint8_t* desc() const { return desc_.data(); }
    const for_word* addr() const { return addr_.data(); }

private:
    void head(int type, int mechanism);
    std::vector<uint8_t> desc_;
    std::vector<for_word> addr_;
};

// What an OPEN of a data file says: its layout, numeric format and record length.
struct file_spec {
    layout_kind layout = layout_kind::variable;
    conversion_kind conversion = conversion_kind::native;
    uint32_t recl = 0;  // bytes; FIXED needs it, SEGMENTED takes it as the segment size
};

// A library result: 0, or the error number with the library's text for it.
struct outcome {
    int number = 0;
    std::string text;
    explicit operator bool() const { return number != 0; }
};
outcome outcome_of(int number);

// OPEN (unit, FILE=path, FORM='UNFORMATTED', ...) for reading (STATUS='OLD',
// ACTION='READ') or writing (STATUS='NEW').
outcome open_data_file(int32_t unit, const std::string& path, const file_spec& spec, bool writing);
// CLOSE (unit), or CLOSE (unit, STATUS='DELETE').
outcome close_data_file(int32_t unit, bool remove);

// One statement on a unit, its items given in batches: start() with the first batch, more()
// with the others; the last batch ends with end() instead of batch().
class record_statement {
public:
    record_statement(int32_t unit, bool writing) : unit_(unit), writing_(writing) {}
    outcome start(const item_list& items);
    outcome more(const item_list& items);

private:
    int32_t unit_;
    bool writing_;
    for_word frame_[FOR_FRAME_WORDS] = {};
};

// BACKSPACE (unit).
outcome backspace_unit(int32_t unit);

// Keeps the unit numbers' FORT_CONVERT settings of the environment from overriding the
// conversions the command line names.
void forget_environment_conversions();

}  // namespace vornmd_data
