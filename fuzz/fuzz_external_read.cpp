// Fuzz target: formatted READ under run-time format text and list-directed READ of arbitrary
// file contents from an external unit (sequential or direct access, each record type, PAD
// and BLANK, advancing or not with SIZE=, items in one call or in batches).
//
// Checks: no crash, hang or leak; every store stays inside its item; SIZE= counts no more
// characters than the file holds; every failure is one of the READ's error numbers, and an
// end of file or of record is reported through END= and EOR= as -1 and -2.
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/io/open_request.hpp"

namespace {

using namespace vornmd;

constexpr int32_t unit = 10;
constexpr const char* file_name = "input.dat";

struct item_kind {
    int type;
    int32_t size;  // bytes of storage (the length for CHARACTER)
    bool array;    // three elements as a contiguous array
};
// The size of an array row is its total in bytes, not that of one element: three 4-byte integers
// give 12 and three 8-byte reals give 24. Both the guarded storage and the array descriptor are
// built from this total.
constexpr item_kind kinds[] = {
    {FOR_TYPE_INT1, 1, false},      {FOR_TYPE_INT2, 2, false},     {FOR_TYPE_INT4, 4, false},
    {FOR_TYPE_INT8, 8, false},      {FOR_TYPE_LOGICAL4, 4, false}, {FOR_TYPE_LOGICAL1, 1, false},
    {FOR_TYPE_REAL4, 4, false},     {FOR_TYPE_REAL8, 8, false},    {FOR_TYPE_COMPLEX8, 8, false},
    {FOR_TYPE_COMPLEX16, 16, false}, {FOR_TYPE_CHARACTER, 1, false}, {FOR_TYPE_CHARACTER, 7, false},
    {FOR_TYPE_CHARACTER, 40, false}, {FOR_TYPE_INT4, 12, true},     {FOR_TYPE_REAL8, 24, true},
};
constexpr size_t kind_count = sizeof kinds / sizeof kinds[0];

// A null entry leaves RECORDTYPE= out of the OPEN. The index is taken modulo 6, so that number
// must change with the length of this table.
constexpr const char* record_types[] = {nullptr, "FIXED", "VARIABLE", "STREAM", "STREAM_LF", "STREAM_CR"};

bool allowed(int status) {
    switch (status) {
    case 0: case -1: case -2:
    case error_number::record_too_long: case error_number::end_of_file:
    case error_number::record_out_of_range: case error_number::no_such_record:
    case error_number::read_error: case error_number::list_syntax:
    case error_number::type_mismatch: case error_number::format_syntax:
    case error_number::input_conversion: case error_number::too_much_data:
    case error_number::invalid_argument: case error_number::vfe_value_error:
    case error_number::infinite_format_loop: case error_number::sequential_on_direct:
    case error_number::end_of_record:
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The data file is opened by a relative name, so the directory has to be in place before the
    // first input runs.
    fuzz::enter_scratch_directory("fuzz_external_read");
    setenv("FOR_DISABLE_DIAGNOSTIC_DISPLAY", "1", 1);  // the informational 58 of each bad format
    return 0;
}

// One input drives one OPEN, up to several READs on the same connection, and a close. The leading
// bytes are consumed in a fixed order as choices; reordering the takes changes what every saved
// corpus input means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::byte_reader in{data, size};
    const uint8_t mode = in.take<uint8_t>();
    const uint8_t layout = in.take<uint8_t>();
    const int32_t recl = 1 + static_cast<int32_t>(in.below(120));
    const uint8_t options = in.take<uint8_t>();
    const uint8_t mix = in.take<uint8_t>();
    const int statements = 1 + static_cast<int>(in.below(8));
    const std::string format_text = in.text(48);
    // Whatever the choices and the format text left over becomes the file contents, so its length
    // is also the upper bound for SIZE= below.
    if (!fuzz::write_whole_file(file_name, in.data, in.size)) return 0;
    const size_t file_size = in.size;

    // One mode value in four selects list-directed READ. It rules out direct access, and both rule
    // out ADVANCE='NO', so the options are never combined across these forms.
    const bool list_directed = (mode & 3) == 3;
    const bool direct = !list_directed && (layout & 0x40) != 0;
    const bool newer_rules = (options & 1) != 0;
    const bool nonadvancing = !direct && !list_directed && (options & 2) != 0;
    const bool with_size = nonadvancing && (options & 4) != 0;

    // OPEN (unit, FILE='input.dat', STATUS='OLD', FORM='FORMATTED', ACCESS=..., RECORDTYPE=...,
    //       RECL=..., PAD=..., BLANK=...)
    fuzz::statement open;
    open.key_text(open_key::file, file_name, std::strlen(file_name));
    open.key_text(open_key::status, "OLD", 3);
    open.key_text(open_key::form, "FORMATTED", 9);
    if (direct) open.key_text(open_key::access, "DIRECT", 6);
    // The low four bits give 0 to 15, so 13 becomes 13 % 6 = 1, "FIXED".
    const char* record_type = record_types[(layout & 0x0F) % 6];
    if (record_type != nullptr) open.key_text(open_key::record_type, record_type, std::strlen(record_type));
    // Direct access always gets a record length; for sequential access a layout bit decides.
    if (direct || (layout & 0x10)) open.key_int(open_key::recl, &recl);
    if (layout & 0x20) open.key_text(open_key::pad, (layout & 0x80) ? "NO" : "YES", (layout & 0x80) ? 2 : 3);
    if (options & 0x08) open.key_text(open_key::blank, (options & 0x10) ? "ZERO" : "NULL", 4);
    open.end();
    uint32_t open_flags = FOR_SF_ERR_HANDLED | (newer_rules ? FOR_SF_NEWER_RULES : 0u);
    // A rejected combination of OPEN options ends the input quietly; only READ statuses are
    // judged.
    if (for_open(open.frame, unit, open_flags, open.desc.data(), open.addr.data()) != 0) return 0;

    const for_text_descriptor format{static_cast<for_word>(format_text.size()), format_text.data()};
    // The seed is set once per input and carried through all statements, so successive READs draw
    // different item lists while the run stays reproducible.
    uint32_t pick = 0x9E3779B9u * (mix + 1u);
    for (int k = 0; k < statements; ++k) {
        // READ (unit, fmt | *, [REC=r], [ADVANCE='NO', SIZE=n], END=, EOR=, IOSTAT=) items
        fuzz::statement read;
        std::vector<fuzz::guarded> storage;
        std::vector<const item_kind*> chosen;
        // The starting value is one no real count can have, so a variable still holding -7 was
        // never stored and is left out of the check below.
        int32_t size_count = -7;
        static char no[] = "NO";
        // The ADVANCE= and SIZE= entries go ahead of the data items, in this order, matching the
        // flags set further down.
        if (nonadvancing) read.chars(no, 2);
        if (with_size) read.ref(FOR_TYPE_INT4, &size_count);
        // The remainder applies before the 1 is added, giving 1 to 6 items: mix 0x50 gives 6 in
        // the first statement and 1 in the second.
        const int count = 1 + static_cast<int>((mix >> 4) + k) % 6;
        // Reserving up front keeps the elements in place while the argument list holds addresses
        // into them.
        storage.reserve(static_cast<size_t>(count));
        size_t batch_desc = 0, batch_addr = 0;
        for (int i = 0; i < count; ++i) {
            pick = pick * 1103515245u + 12345u;
            // The high bits are used because the low bits of a linear congruential generator
            // repeat with short periods.
            const item_kind& kind = kinds[(pick >> 16) % kind_count];
            chosen.push_back(&kind);
            storage.emplace_back(static_cast<size_t>(kind.size));
            uint8_t* at = storage.back().inner();
            if (kind.type == FOR_TYPE_CHARACTER) read.chars(reinterpret_cast<char*>(at), kind.size);
            else if (kind.array) read.array(kind.type, at, kind.size);
            else read.ref(kind.type, at);
            if (i == 0 && count > 1 && (options & 0x20)) {
                read.head(FOR_TYPE_BATCH, 0);
                // Offsets are kept rather than pointers, since later items may make both vectors
                // reallocate. A zero offset means no batch mark was written.
                batch_desc = read.desc.size();
                batch_addr = read.addr.size();
            }
        }
        read.end();

        uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END | FOR_SF_FORMAT_TEXT;
        if (newer_rules) flags |= FOR_SF_NEWER_RULES;
        if (nonadvancing) flags |= FOR_SF_ADVANCE_ITEM | FOR_SF_EOR;
        if (with_size) flags |= FOR_SF_SIZE;
        int status;
        if (list_directed) {
            status = for_read_seq_lis(read.frame, unit, flags & ~FOR_SF_FORMAT_TEXT, read.desc.data(), read.addr.data());
        } else if (direct) {
            const int32_t record = static_cast<int32_t>((pick >> 8) % 6);  // 0 is out of range
            status = for_read_dir_fmt(read.frame, unit, flags, read.desc.data(), read.addr.data(), record, &format);
        } else {
            status = for_read_seq_fmt(read.frame, unit, flags, read.desc.data(), read.addr.data(), &format);
        }
        // The second batch is passed only if the first call succeeded and the frame still holds
        // its unit, meaning the statement is still open.
        if (status == 0 && batch_desc != 0 && read.frame[FOR_FRAME_LUB] != 0) {
            const uint8_t* d = read.desc.data() + batch_desc;
            const for_word* a = read.addr.data() + batch_addr;
            status = list_directed ? for_read_seq_lis_xmit(read.frame, d, a)
                     : direct      ? for_read_dir_fmt_xmit(read.frame, d, a)
                                   : for_read_seq_fmt_xmit(read.frame, d, a);
        }
        if (!allowed(status)) {
            std::fprintf(stderr, "unexpected status %d\n", status);
            std::abort();
        }
        for (const fuzz::guarded& g : storage)
            if (!g.intact()) std::abort();
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        if (with_size && status != -1 && size_count != -7 &&
            (size_count < 0 || static_cast<size_t>(size_count) > file_size))
            std::abort();
        // Only end of file stops the loop; after an end of record or an error the next READ
        // continues on the same unit.
        if (status == -1) break;
    }
    fuzz::close_unit(unit);
    return 0;
}
