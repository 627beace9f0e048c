// READ and WRITE statements of gfortran-compiled code, performed by the library's entries.
#include <cstring>

#include "bridge/bridge.hpp"

namespace vornmd::bridge {
namespace {

// Chosen once in start, where the list flag is tested before the format flag and neither of them
// means unformatted. It selects the opening entry and, through xmit_of, the entry that takes the
// items.
enum class form { list, formatted, unformatted };

// Specifiers of a data-transfer statement that the library has no counterpart for.
struct missing_specifier {
    int bit;
    const char* what;
};
constexpr missing_specifier missing_specifiers[] = {
    {gf_dt::iolength, "INQUIRE (IOLENGTH=)"},
    {gf_dt::id, "the ID= specifier (asynchronous input/output)"},
    {gf_dt::asynchronous, "the ASYNCHRONOUS= specifier"},
    {gf_dt::dtio, "derived-type input/output (DT editing)"},
};

// The specifiers the library takes beside the statement's arguments.
struct mode_specifier {
    gf_dt::place at;
    // The member of the library's record that receives the text. A pointer to member lets a single
    // loop fill all six.
    for_text_descriptor for_transfer_specifiers::*field;
};
constexpr mode_specifier mode_specifiers[] = {
    {gf_dt::decimal_at, &for_transfer_specifiers::decimal},
    {gf_dt::round_at, &for_transfer_specifiers::round},
    {gf_dt::sign_at, &for_transfer_specifiers::sign},
    {gf_dt::blank_at, &for_transfer_specifiers::blank},
    {gf_dt::pad_at, &for_transfer_specifiers::pad},
    {gf_dt::delim_at, &for_transfer_specifiers::delim},
};

// POS= and the mode specifiers of the statement into `out`; false when it has none.
bool take_specifiers(const void* dt, for_transfer_specifiers* out) {
    const gf_common* c = static_cast<const gf_common*>(dt);
    *out = for_transfer_specifiers{};
    // A false result makes start pass a null record and leave FOR_XF_SPECIFIERS out of the extra
    // flags; the two must agree.
    bool any = false;
    if (has(c, gf_dt::pos)) {
        // POS= below 1 is refused by the library; 0 would read as "not given".
        const int64_t pos = field<int64_t>(dt, gf_dt::pos_at);
        // So 0 becomes -1 and is refused, while 1 stays 1 and -5 stays -5.
        out->position = pos == 0 ? -1 : pos;
        any = true;
    }
    for (const mode_specifier& m : mode_specifiers) {
        if (!has(c, m.at.bit)) continue;
        const gf_text t = text_field(dt, m.at.pointer_at, m.at.length_at);
        // A blank value is none of the words: it reaches the library as one character.
        out->*m.field = {static_cast<for_word>(t.length == 0 ? 1 : t.length), t.length == 0 ? " " : t.text};
        any = true;
    }
    return any;
}

// The entry must belong to the same family as the one start opened, because the items continue in
// that statement's frame. For example, a formatted READ with REC= on an external unit gives
// for_read_dir_fmt_xmit.
xmit_entry xmit_of(bool reading, bool internal, bool direct, form f) {
    if (internal) {
        if (f == form::list) return reading ? for_read_int_lis_xmit : for_write_int_lis_xmit;
        // Only the formatted form is left here: start refuses unformatted statements on internal
        // files before it asks for an entry.
        return reading ? for_read_int_fmt_xmit : for_write_int_fmt_xmit;
    }
    if (f == form::list) return reading ? for_read_seq_lis_xmit : for_write_seq_lis_xmit;
    if (f == form::formatted) {
        if (direct) return reading ? for_read_dir_fmt_xmit : for_write_dir_fmt_xmit;
        return reading ? for_read_seq_fmt_xmit : for_write_seq_fmt_xmit;
    }
    if (direct) return reading ? for_read_dir_xmit : for_write_dir_xmit;
    return reading ? for_read_seq_xmit : for_write_seq_xmit;
}

size_t element_count(const gf_array* a) {
    size_t count = 1;
    for (int k = 0; k < a->rank; ++k) {
        // Bounds 2:5 and 1:3 give 4 * 3 = 12 elements. An upper bound below the lower one makes
        // the whole product 0 instead of negative.
        const ptrdiff_t extent = a->dim[k].ubound - a->dim[k].lbound + 1;
        count *= extent > 0 ? static_cast<size_t>(extent) : 0;
    }
    return count;
}

// Elements stored one after another in column-major order.
bool is_contiguous(const gf_array* a) {
    // Strides count elements. A 4 by 3 array must have strides 1 and 4; a section taking every
    // second row has stride 2 in the first dimension and fails at once.
    ptrdiff_t expected = 1;
    for (int k = 0; k < a->rank; ++k) {
        const ptrdiff_t extent = a->dim[k].ubound - a->dim[k].lbound + 1;
        // An empty array has no element out of place, whatever its strides, and element_count
        // gives 0 for it.
        if (extent <= 0) return true;
        // A dimension of one element is never stepped along, so its stride does not matter.
        if (extent > 1 && a->dim[k].stride != expected) return false;
        expected *= extent;
    }
    return true;
}

void start(void* dt, bool reading) {
    gf_common* c = static_cast<gf_common*>(dt);
    statement* s = state_of(dt);
    // Clearing the state makes xmit null, which means that no statement is open. The returns below
    // for failed or refused statements leave it so, and the item and done calls that follow then
    // do nothing.
    std::memset(s, 0, sizeof *s);
    s->reading = reading;
    // Kept for the reports of later calls. On an internal file the unit field of the block names
    // no real unit, so the library's own number for internal files replaces it.
    s->unit = has(c, gf_dt::internal_unit) ? FOR_UNIT_INTERNAL : c->unit;
    // A statement whose specifiers already failed (a unit range check) transfers nothing.
    if (c->flags & gf::libreturn_mask) return;
    ensure_exit_flush();

    for (const missing_specifier& m : missing_specifiers) {
        if (has(c, m.bit)) {
            unsupported(c, m.what);
            return;
        }
    }
    // Tested before the form is chosen, since a NAMELIST statement is carried out by its own
    // function and must not be classed by the list and format flags.
    if (has(c, gf_dt::namelist_name)) {
        namelist_statement(dt, reading);
        return;
    }
    const bool internal = has(c, gf_dt::internal_unit);
    // On an internal file the unit field tells the character kind, and -2 marks four-byte
    // characters.
    if (internal && c->unit == -2) {
        unsupported(c, "an internal file of CHARACTER(KIND=4)");
        return;
    }
    const form f = has(c, gf_dt::list)     ? form::list
                   : has(c, gf_dt::format) ? form::formatted
                                           : form::unformatted;
    const bool direct = has(c, gf_dt::rec);
    // real_type, complex_type and real_refusal read this for each item to turn away 16-byte reals
    // in text, so it has to be set before the first item arrives.
    s->text = f != form::unformatted;
    if (internal && f == form::unformatted) {
        unsupported(c, "unformatted input/output on an internal file");
        return;
    }

    // Direct-access records carry no length words, so the record marker and subrecord settings do
    // not concern them. The check reports a refusal itself, which is why nothing is reported here.
    if (f == form::unformatted && !direct && unformatted_records_unsupported(c)) return;

    uint32_t flags = handler_flags(c);
    item_stream items;
    if (internal) {
        const char* record = field<const char*>(dt, gf_dt::internal_unit_pointer_at);
        const size_t length = field<size_t>(dt, gf_dt::internal_unit_length_at);
        const gf_array* a = field<const gf_array*>(dt, gf_dt::internal_unit_desc_at);
        // Without a descriptor the internal file is a single record. A contiguous array goes as a
        // count of records of equal length; other sections need the full descriptor with their
        // strides.
        if (a == nullptr) items.chars(record, length);
        else if (is_contiguous(a)) items.char_array(record, length, element_count(a));
        else items.array(FOR_TYPE_CHARACTER, a, length);
    }
    if (has(c, gf_dt::advance)) {
        if (internal || f != form::formatted || direct) {
            unsupported(c, "ADVANCE= outside a sequential formatted statement");
            return;
        }
        gf_text advance = text_field(dt, gf_dt::advance_pointer_at, gf_dt::advance_length_at);
        // The flag announces the item added next to it, and SIZE= follows ADVANCE= in the list.
        // Flags and items have to be changed together, or the list no longer matches what the
        // flags promise.
        flags |= FOR_SF_ADVANCE_ITEM;
        items.chars(advance.text, advance.length);
        if (reading && has(c, gf_dt::size)) {
            flags |= FOR_SF_SIZE;
            items.ref(FOR_TYPE_INT8, field<int64_t*>(dt, gf_dt::size_at));
        }
    }
    // Closes this list but not the statement, which stays open for the items; only the end mark
    // sent by pass finishes it.
    items.batch();

    // Either compiled format code from the cache or the address of format_text; FOR_SF_FORMAT_TEXT
    // tells the library which. Both format_text and t are declared out here because the opening
    // call and remember_format use them after the block below.
    const void* format = nullptr;
    for_text_descriptor format_text{};
    gf_text t{};
    if (f == form::formatted) {
        t = text_field(dt, gf_dt::format_pointer_at, gf_dt::format_length_at);
        format = cached_format(t.text, t.length);
        if (format == nullptr) {
            // The statement compiles the text itself and reports a syntax error.
            format_text = {static_cast<for_word>(t.length), t.text};
            format = &format_text;
            flags |= FOR_SF_FORMAT_TEXT;
        }
    }

    // POS= and the mode specifiers follow the extra flags when the statement has any; the
    // library reads the record's address only when the extra flags say it is there.
    for_transfer_specifiers specifiers;
    const for_transfer_specifiers* given_specifiers = take_specifiers(dt, &specifiers) ? &specifiers : nullptr;
    // Kept apart from extra_flags() because internal files take this bit alone.
    const uint32_t with_specifiers = given_specifiers != nullptr ? uint32_t{FOR_XF_SPECIFIERS} : 0u;

    int result;
    for_word* frame = s->frame;
    const uint8_t* desc = items.desc;
    const for_word* addr = items.addr;
    flags |= FOR_SF_EXTRA;
    if (internal) {
        // An internal file has no connection, so the buffering and carriage settings in
        // extra_flags() are left out.
        const uint32_t extra = with_specifiers;
        if (f == form::list)
            result = reading ? for_read_int_lis(frame, flags, desc, addr, extra, given_specifiers)
                             : for_write_int_lis(frame, flags, desc, addr, extra, given_specifiers);
        else
            result = reading ? for_read_int_fmt(frame, flags, desc, addr, format, extra, given_specifiers)
                             : for_write_int_fmt(frame, flags, desc, addr, format, extra, given_specifiers);
    } else {
        const int32_t unit = c->unit;
        const uint32_t extra = extra_flags() | with_specifiers;
        // Record numbers have eight bytes, hence the _i8 entries. The 0 of a statement without
        // REC= is not passed on.
        const int64_t record = direct ? field<int64_t>(dt, gf_dt::rec_at) : 0;
        switch (f) {
        case form::list:
            result = reading ? for_read_seq_lis(frame, unit, flags, desc, addr, extra, given_specifiers)
                             : for_write_seq_lis(frame, unit, flags, desc, addr, extra, given_specifiers);
            break;
        case form::formatted:
            if (direct)
                result = reading ? for_read_dir_fmt_i8(frame, unit, flags, desc, addr, record,
                                                       format, extra, given_specifiers)
                                 : for_write_dir_fmt_i8(frame, unit, flags, desc, addr, record,
                                                        format, extra, given_specifiers);
            else
                result = reading
                             ? for_read_seq_fmt(frame, unit, flags, desc, addr, format, extra, given_specifiers)
                             : for_write_seq_fmt(frame, unit, flags, desc, addr, format, extra, given_specifiers);
            break;
        default:
            // Byte order concerns binary data only, so the conversion flag is added for this form
            // and not for text.
            flags |= conversion_flags();
            if (direct)
                result = reading ? for_read_dir_i8(frame, unit, flags, desc, addr, record, extra)
                                 : for_write_dir_i8(frame, unit, flags, desc, addr, record, extra);
            else
                result = reading ? for_read_seq(frame, unit, flags, desc, addr, extra, given_specifiers)
                                 : for_write_seq(frame, unit, flags, desc, addr, extra, given_specifiers);
            break;
        }
    }
    if (result != 0) {
        report(c, result, s->unit);
        return;  // the library has ended the statement
    }
    // Only a text that the library has just accepted is remembered, so a faulty format is reported
    // by its statement and never cached. The first run passes the text and stores the compiled
    // code here; the next run with the same text at the same address can find it. A format taken
    // from the cache skips this.
    if (format == &format_text) remember_format(t.text, t.length);
    // Set last, because a non-null entry is what lets the item calls through.
    s->xmit = xmit_of(reading, internal, direct, f);
}

// Passes one item to the statement, or ends it (items null).
void pass(void* dt, const item_stream* items) {
    gf_common* c = static_cast<gf_common*>(dt);
    statement* s = state_of(dt);
    // Reached with null after a failed start or a failed item. Compiled code may still make its
    // remaining calls, and they must not touch a frame the library has finished with.
    if (s->xmit == nullptr) return;
    int result;
    if (items != nullptr) {
        result = s->xmit(s->frame, items->desc, items->addr);
    } else {
        item_stream end;
        // The list for the end holds nothing but the end mark.
        end.end();
        result = s->xmit(s->frame, end.desc, end.addr);
        // Cleared whatever the result, so a second end of the same statement does nothing.
        s->xmit = nullptr;
    }
    // A nonzero result closes the statement. When a READ meets the end of the file, -1 is reported
    // as the end outcome and the items still to come return at once.
    if (result != 0) {
        s->xmit = nullptr;
        report(c, result, s->unit);
    }
}

// An item the library has no type for: the statement is ended, then the form reported.
void pass_unsupported(void* dt, const char* what) {
    statement* s = state_of(dt);
    // Keeps the outcome of an earlier failure: without this test a later item of an unknown type
    // would overwrite it.
    if (s->xmit == nullptr) return;
    // The end comes first because unsupported may leave the program. If ending fails too, the
    // report of the unsupported form replaces that outcome in the block.
    pass(dt, nullptr);
    unsupported(static_cast<gf_common*>(dt), what);
}

void pass_scalar(void* dt, int type, void* data) {
    // Tested here as well as in pass, so that no list is built for a statement that is no longer
    // open.
    if (state_of(dt)->xmit == nullptr) return;
    item_stream items;
    items.ref(type, data);
    items.batch();
    pass(dt, &items);
}

// A kind is the size in bytes. The 0 for other kinds is no type code: transfer_typed and
// transfer_array_items take it as the sign to refuse the item.
int integer_type(int kind) {
    switch (kind) {
    case 1: return FOR_TYPE_INT1;
    case 2: return FOR_TYPE_INT2;
    case 4: return FOR_TYPE_INT4;
    case 8: return FOR_TYPE_INT8;
    default: return 0;
    }
}
int logical_type(int kind) {
    switch (kind) {
    case 1: return FOR_TYPE_LOGICAL1;
    case 2: return FOR_TYPE_LOGICAL2;
    case 4: return FOR_TYPE_LOGICAL4;
    case 8: return FOR_TYPE_LOGICAL8;
    default: return 0;
    }
}
// REAL(16) and COMPLEX(16) are IEEE binary128 values, which the library's 16-byte REAL
// holds; the library has no text conversion for it, so only unformatted statements carry
// them.
constexpr char quad_in_text[] = "a REAL(16) or COMPLEX(16) item in formatted or list-directed input/output";

int real_type(void* dt, int kind) {
    switch (kind) {
    case 4: return FOR_TYPE_REAL4;
    case 8: return FOR_TYPE_REAL8;
    // The same item can be accepted or refused depending on the statement: a REAL(16) goes through
    // an unformatted WRITE but not a list-directed one.
    case 16: return state_of(dt)->text ? 0 : FOR_TYPE_REAL16;
    default: return 0;
    }
}
// The library's names count both parts together: kind 8 means two 8-byte reals and so becomes
// COMPLEX16.
int complex_type(void* dt, int kind) {
    switch (kind) {
    case 4: return FOR_TYPE_COMPLEX8;
    case 8: return FOR_TYPE_COMPLEX16;
    case 16: return state_of(dt)->text ? 0 : FOR_TYPE_COMPLEX32;
    default: return 0;
    }
}
// What refuses a REAL or COMPLEX kind the statement cannot carry.
const char* real_refusal(void* dt, int kind) {
    // Callers ask for this text before they know whether the type is good, so it is also called
    // for kinds 4 and 8, where the answer goes unused.
    if (kind == 16 && state_of(dt)->text) return quad_in_text;
    return kind == 10 ? "a REAL(10) or COMPLEX(10) item" : "a REAL or COMPLEX item of this kind";
}

void transfer_typed(void* dt, int type, void* data, const char* what) {
    if (type == 0) pass_unsupported(dt, what);
    else pass_scalar(dt, type, data);
}

// A LOGICAL item: READ hands gfortran's convention back to the program.
void transfer_logical(void* dt, void* data, int kind) {
    transfer_typed(dt, logical_type(kind), data, "a LOGICAL(16) item");
    // Needed because the library may store true as all bits set, while compiled code expects 1. A
    // WRITE leaves the item untouched, as it may be a constant.
    if (state_of(dt)->reading) to_gfortran_logical(data, kind);
}

// Every element of a LOGICAL array that a READ has filled, in gfortran's convention.
void logical_array_to_gfortran(const gf_array* a, int kind) {
    // One index for each dimension; transfer_array_items lets no rank above 15 through.
    ptrdiff_t index[15] = {};
    for (int d = 0; d < a->rank; ++d) {
        // The loop below handles an element before it tests any bound, so an empty array has to
        // leave here.
        if (a->dim[d].ubound < a->dim[d].lbound) return;  // no elements
        index[d] = a->dim[d].lbound;
    }
    const size_t length = a->elem_len;
    for (;;) {
        // Counted in elements, with the offset making up for the lower bounds. With offset -1,
        // lower bound 1 and stride 1, index 1 gives element 0, the one at base_addr.
        ptrdiff_t element = a->offset;
        for (int d = 0; d < a->rank; ++d) element += index[d] * a->dim[d].stride;
        // The length is made signed before multiplying, so that a negative element number steps
        // backwards in memory.
        to_gfortran_logical(static_cast<char*>(a->base_addr) + element * static_cast<ptrdiff_t>(length),
                            kind);
        int d = 0;
        // Counts like an odometer with the first dimension fastest. For 2 by 3 elements the order
        // is (1,1), (2,1), (1,2) and so on; when the last dimension wraps as well, d reaches the
        // rank and the walk is over.
        while (d < a->rank && ++index[d] > a->dim[d].ubound) {
            index[d] = a->dim[d].lbound;
            ++d;
        }
        if (d == a->rank) return;
    }
}

// CHARACTER items need no choice of type code, since the length travels with the address.
void transfer_characters(void* dt, void* data, size_t length) {
    if (state_of(dt)->xmit == nullptr) return;
    item_stream items;
    items.chars(static_cast<const char*>(data), length);
    items.batch();
    pass(dt, &items);
}

void transfer_array_items(void* dt, gf_array* a, int kind, size_t charlen) {
    if (state_of(dt)->xmit == nullptr) return;
    int type = 0;
    const char* what = "an array of this type";
    // The descriptor gives the type and the argument gives the kind. The refusal text is chosen
    // along with the type code, before it is known whether it will be needed.
    switch (a->type) {
    case gf_type::integer: type = integer_type(kind); what = "an INTEGER(16) item"; break;
    case gf_type::logical: type = logical_type(kind); what = "a LOGICAL(16) item"; break;
    case gf_type::real: type = real_type(dt, kind); what = real_refusal(dt, kind); break;
    case gf_type::complex: type = complex_type(dt, kind); what = real_refusal(dt, kind); break;
    case gf_type::character:
        if (kind == 1) type = FOR_TYPE_CHARACTER;
        else what = "a CHARACTER(KIND=4) item";
        break;
    default: what = "a derived-type array item"; break;
    }
    // Setting the type to 0 sends a rank outside 1 to 15 down the same path as an unknown type.
    if (a->rank < 1 || a->rank > 15) type = 0;
    if (type == 0) {
        pass_unsupported(dt, what);
        return;
    }
    item_stream items;
    // The array goes as one item with its bounds and byte strides, so a section needs no temporary
    // copy. The character length is used only for CHARACTER arrays.
    items.array(type, a, charlen);
    items.batch();
    pass(dt, &items);
    // Has to follow pass, because the library stores the elements during that call.
    if (a->type == gf_type::logical && state_of(dt)->reading) logical_array_to_gfortran(a, kind);
}

}  // namespace

// Both -1 and 1 become 1, and 0 stays 0. The pointer type follows the kind, so exactly that many
// bytes are read and written; a value of another kind is left alone.
void to_gfortran_logical(void* value, int kind) {
    switch (kind) {
    case 1: { auto* v = static_cast<int8_t*>(value); *v = *v != 0; break; }
    case 2: { auto* v = static_cast<int16_t*>(value); *v = *v != 0; break; }
    case 4: { auto* v = static_cast<int32_t*>(value); *v = *v != 0; break; }
    case 8: { auto* v = static_cast<int64_t*>(value); *v = *v != 0; break; }
    default: break;
    }
}

}  // namespace vornmd::bridge

using namespace vornmd::bridge;

// Compiled code calls this first, then a transfer entry for each item and at last the done entry,
// all with the same block. The state inside the block carries the frame and the item entry from
// one call to the next.
BRIDGE_ENTRY void _gfortran_st_write(void* dt) { start(dt, false); }
BRIDGE_ENTRY void _gfortran_st_read(void* dt) { start(dt, true); }
// Safe to call after a failure too: pass then finds no open statement and leaves the reported
// outcome as it is.
BRIDGE_ENTRY void _gfortran_st_write_done(void* dt) { pass(dt, nullptr); }
BRIDGE_ENTRY void _gfortran_st_read_done(void* dt) { pass(dt, nullptr); }

// Compiled code calls the plain name or the one ending in _write. Both do the same work here,
// since start has already stored the direction.
#define BRIDGE_TRANSFER_PAIR(name, params, call)                 \
    BRIDGE_ENTRY void _gfortran_transfer_##name params { call; } \
    BRIDGE_ENTRY void _gfortran_transfer_##name##_write params { call; }

BRIDGE_TRANSFER_PAIR(integer, (void* dt, void* p, int kind),
                     transfer_typed(dt, integer_type(kind), p, "an INTEGER(16) item"))
BRIDGE_TRANSFER_PAIR(logical, (void* dt, void* p, int kind), transfer_logical(dt, p, kind))
BRIDGE_TRANSFER_PAIR(real, (void* dt, void* p, int kind),
                     transfer_typed(dt, real_type(dt, kind), p, real_refusal(dt, kind)))
BRIDGE_TRANSFER_PAIR(real128, (void* dt, void* p, int kind),
                     transfer_typed(dt, real_type(dt, kind), p, real_refusal(dt, kind)))
BRIDGE_TRANSFER_PAIR(complex, (void* dt, void* p, int kind),
                     transfer_typed(dt, complex_type(dt, kind), p, real_refusal(dt, kind)))
BRIDGE_TRANSFER_PAIR(complex128, (void* dt, void* p, int kind),
                     transfer_typed(dt, complex_type(dt, kind), p, real_refusal(dt, kind)))
BRIDGE_TRANSFER_PAIR(character, (void* dt, void* p, size_t length),
                     transfer_characters(dt, p, length))
BRIDGE_TRANSFER_PAIR(character_wide, (void* dt, void* p, size_t length, int kind),
                     pass_unsupported(dt, "a CHARACTER(KIND=4) item"))
BRIDGE_TRANSFER_PAIR(array, (void* dt, gf_array* a, int kind, size_t charlen),
                     transfer_array_items(dt, a, kind, charlen))
BRIDGE_ENTRY void _gfortran_transfer_derived(void* dt, void* item, void* procedure) {
    // Neither the item nor the procedure is used: the statement is ended and the form reported.
    pass_unsupported(dt, "derived-type input/output (DTIO)");
}
