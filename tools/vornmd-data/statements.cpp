// The library's OPEN, CLOSE, BACKSPACE and unformatted READ and WRITE, called as compiled code
// calls them, with IOSTAT= so that every failure comes back as a number and a text.
#include "statements.hpp"

#include <cstdlib>
#include <cstring>

// Each statement is issued by building the two lists the library's entry points read: item_list
// fills a stream of descriptor bytes and a list of address words side by side. OPEN and CLOSE
// build theirs from keywords, while record_statement passes on lists its caller filled. The number
// each library statement returns goes through outcome_of, which adds the text. The lists hold
// pointers and no copies, so whatever they point at has to outlive the call.
extern "C" char** environ;

namespace vornmd_data {
namespace {

// Keyword codes of the OPEN and CLOSE specifier lists.
namespace key {
constexpr int disposition = 12, file = 13, form = 15, record_type = 23, status = 26,
              block_size = 50, convert = 52, action = 58, recl_bytes = 65, buffered = 71;
}
// The units' buffer: short records are read and written many to a system call.
constexpr int32_t buffer_bytes = 1 << 20;

constexpr uint32_t iostat = FOR_SF_ERR_HANDLED;

}  // namespace

// Both lists are emptied together because they are read in step. 64 descriptor bytes hold 32 plain
// items, or 16 keyword items at four bytes each; longer lists simply grow.
void item_list::clear() {
    desc_.clear();
    addr_.clear();
    desc_.reserve(64);
    addr_.reserve(32);
}

void item_list::head(int type, int mechanism) {
    desc_.push_back(static_cast<uint8_t>(type));
    desc_.push_back(static_cast<uint8_t>(mechanism));
}

// Both mechanisms take the same two words, length then address, so only the descriptor byte
// differs. The decoder refuses a length above INT32_MAX, so a larger array has to be split into
// several items.
item_list& item_list::array(int32_t type, void* at, uint64_t bytes) {
    head(type, type == FOR_TYPE_CHARACTER ? FOR_MECH_CHAR : FOR_MECH_ARRAY);
    addr_.push_back(static_cast<for_word>(bytes));
    addr_.push_back(reinterpret_cast<for_word>(at));
    return *this;
}

item_list& item_list::keyword_text(int keyword, const char* text, size_t length) {
    head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
    // The keyword code is followed by a reserved byte that the decoder steps over; without it
    // every later item would be read out of step.
    desc_.push_back(static_cast<uint8_t>(keyword));
    desc_.push_back(0);
    addr_.push_back(static_cast<for_word>(length));
    addr_.push_back(reinterpret_cast<for_word>(text));
    return *this;
}

item_list& item_list::keyword_int(int keyword, int32_t* value) {
    head(FOR_TYPE_INT4, FOR_MECH_REF);
    desc_.push_back(static_cast<uint8_t>(keyword));
    desc_.push_back(0);
    addr_.push_back(reinterpret_cast<for_word>(value));
    return *this;
}

item_list& item_list::chars(char* at, size_t length) {
    head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
    addr_.push_back(static_cast<for_word>(length));
    addr_.push_back(reinterpret_cast<for_word>(at));
    return *this;
}

// The first word is the length of the whole array and the element length comes third: 3 elements
// of 8 characters push 24, the address, 8.
item_list& item_list::char_array(char* at, size_t element_length, size_t count) {
    head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR_ARRAY);
    addr_.push_back(static_cast<for_word>(element_length * count));
    addr_.push_back(reinterpret_cast<for_word>(at));
    addr_.push_back(static_cast<for_word>(element_length));
    return *this;
}

// A marker has no address word and the decoder does not move past it, so items added after it in
// the same list are not reached.
item_list& item_list::batch() {
    head(FOR_TYPE_BATCH, 0);
    return *this;
}

item_list& item_list::end() {
    head(FOR_TYPE_END, 0);
    return *this;
}

outcome outcome_of(int number) {
    outcome o;
    o.number = number;
    if (number == 0) return o;
    char text[1024];
    for__gerror(text, sizeof text);
    // Trailing blanks and NULs are counted off from the end of the buffer. If nothing is left,
    // number 48 reads "error 48".
    size_t n = sizeof text;
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    o.text.assign(text, n);
    if (o.text.empty()) o.text = "error " + std::to_string(number);
    return o;
}

outcome open_data_file(int32_t unit, const std::string& path, const file_spec& spec, bool writing) {
    item_list k;
    k.keyword_text(key::file, path);
    k.keyword_text(key::form, "UNFORMATTED", 11);
    if (writing) k.keyword_text(key::status, "NEW", 3);
    else k.keyword_text(key::status, "OLD", 3).keyword_text(key::action, "READ", 4);
    if (const char* word = record_type_word(spec.layout))
        k.keyword_text(key::record_type, word, std::strlen(word));
    const char* convert = convert_word(spec.conversion);
    // A null word from convert_word becomes an explicit NATIVE, not a missing keyword.
    k.keyword_text(key::convert, convert ? convert : "NATIVE", std::strlen(convert ? convert : "NATIVE"));
    // recl and block are named locals because the list stores their addresses; both live until
    // for_open returns.
    int32_t recl = static_cast<int32_t>(spec.recl);
    if (spec.recl != 0) k.keyword_int(key::recl_bytes, &recl);
    int32_t block = buffer_bytes;
    k.keyword_int(key::block_size, &block).keyword_text(key::buffered, "YES", 3);
    k.end();
    // The blocked layout is the compatibility layout of unformatted sequential files.
    uint32_t flags = iostat | FOR_SF_EXTRA;
    if (spec.layout == layout_kind::blocked) flags |= FOR_SF_COMPAT_WIDTHS;
    for_word frame[FOR_FRAME_WORDS] = {};
    // The last argument is announced by FOR_SF_EXTRA in flags and fetched as a uint32_t, hence the
    // explicit type.
    return outcome_of(for_open(frame, unit, flags, k.desc(), k.addr(), uint32_t{FOR_XF_BUFFERED}));
}

outcome close_data_file(int32_t unit, bool remove) {
    item_list k;
    if (remove) k.keyword_text(key::disposition, "DELETE", 6);
    k.end();
    for_word frame[FOR_FRAME_WORDS] = {};
    return outcome_of(for_close(frame, unit, iostat, k.desc(), k.addr()));
}

// The frame links this call to the more() calls that follow, so start() comes first. It is zeroed
// only at construction, so each statement takes an object of its own.
outcome record_statement::start(const item_list& items) {
    const int r = writing_ ? for_write_seq(frame_, unit_, iostat, items.desc(), items.addr())
                           : for_read_seq(frame_, unit_, iostat, items.desc(), items.addr());
    return outcome_of(r);
}

outcome record_statement::more(const item_list& items) {
    const int r = writing_ ? for_write_seq_xmit(frame_, items.desc(), items.addr())
                           : for_read_seq_xmit(frame_, items.desc(), items.addr());
    return outcome_of(r);
}

outcome backspace_unit(int32_t unit) {
    for_word frame[FOR_FRAME_WORDS] = {};
    return outcome_of(for_backspace(frame, unit, iostat));
}

void forget_environment_conversions() {
    std::vector<std::string> names;
    // Names are gathered first and removed afterwards, because unsetenv changes the array this
    // loop walks.
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        // Only the 12-character prefix is compared, so any name beginning with it matches:
        // "FORT_CONVERT10=X" gives the 14-character name FORT_CONVERT10.
        if (eq != nullptr && std::strncmp(*e, "FORT_CONVERT", 12) == 0) names.emplace_back(*e, static_cast<size_t>(eq - *e));
    }
    for (const std::string& n : names) ::unsetenv(n.c_str());
}

}  // namespace vornmd_data
