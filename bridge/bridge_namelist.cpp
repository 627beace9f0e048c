// NAMELIST READ and WRITE of gfortran-compiled code: the variables that st_set_nml_var and
// st_set_nml_var_dim register become the library's group descriptor, and the statement runs
// as one call of for_read_seq_nml or for_write_seq_nml.
#include <cstdlib>
#include <cstring>

#include "bridge/bridge.hpp"

namespace vornmd::bridge {
namespace {

// Turns the registrations of a NAMELIST statement into one descriptor stream and hands it to the
// library. Each variable is registered first, then its dimensions, and a derived type's components
// come after it; they collect in a list per thread until namelist_statement runs. That function
// refuses what cannot be passed on, lets emit walk the list recursively, makes the call and
// reports the result. After a READ the LOGICAL variables are also converted in place. The list is
// reset by the first registration of the next statement, not at the end of this one.
constexpr int max_dims = 15;

// One registered variable or component, in the order gfortran registers them: a derived
// type is followed by its components, whose names begin with its own and "%".
struct entry {
    void* address;      // the variable, or the component in its structure's first element
    const char* name;   // lower case, NUL-terminated: "v", "v%k"
    int32_t kind;
    size_t string_length;
    // In bytes; it turns the strides in dim into byte strides.
    size_t element_length;
    int rank;
    int type;
    bool dtio;
    gf_dim dim[max_dims];  // stride in elements
};

// The registrations of the statement being set up on this thread. A new statement begins
// when a registration finds its block's bit 31 clear (gfortran clears it for each statement).
struct registry {
    entry* entries = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    ~registry() { std::free(entries); }  // when the thread ends
};
thread_local registry current;

constexpr int32_t list_attached = INT32_MIN;  // bit 31 of the block's flags

// Returns a zeroed entry, or null when memory runs out. The pointer holds only until the next
// call, which may move the array.
entry* add_entry(void* dt) {
    gf_common* c = static_cast<gf_common*>(dt);
    if ((c->flags & list_attached) == 0) {
        // Only the count is reset, so the storage of earlier statements is used again.
        current.count = 0;
        c->flags |= list_attached;
    }
    if (current.count == current.capacity) {
        const size_t capacity = current.capacity == 0 ? 16 : 2 * current.capacity;
        void* grown = std::realloc(current.entries, capacity * sizeof(entry));
        if (grown == nullptr) return nullptr;
        current.entries = static_cast<entry*>(grown);
        current.capacity = capacity;
    }
    entry* e = &current.entries[current.count++];
    // The slot may hold an entry of an earlier statement or raw memory from realloc, and
    // st_set_nml_var does not set dtio or dim.
    std::memset(e, 0, sizeof *e);
    return e;
}

// The descriptor stream and address list of the group, grown as needed.
struct group_stream {
    uint8_t* desc = nullptr;
    for_word* addr = nullptr;
    size_t bytes = 0, words = 0, desc_capacity = 0, addr_capacity = 0;
    // Once set it stays set: the appending methods carry on without reporting, and
    // namelist_statement tests it once before the library sees the stream.
    bool failed = false;

    ~group_stream() {
        std::free(desc);
        std::free(addr);
    }
    // Capacities count elements, not bytes, and double from 256: a need of 257 gives 512. On
    // failure the old block stays in place for the destructor to free.
    template <class T>
    bool grow(T*& p, size_t& capacity, size_t needed) {
        if (needed <= capacity) return true;
        size_t c = capacity == 0 ? 256 : 2 * capacity;
        while (c < needed) c *= 2;
        void* q = std::realloc(p, c * sizeof(T));
        if (q == nullptr) return failed = true, false;
        p = static_cast<T*>(q);
        capacity = c;
        return true;
    }
    void head(int type, int mechanism) {
        if (!grow(desc, desc_capacity, bytes + 2)) return;
        desc[bytes++] = static_cast<uint8_t>(type);
        desc[bytes++] = static_cast<uint8_t>(mechanism);
    }
    void word(for_word w) {
        if (grow(addr, addr_capacity, words + 1)) addr[words++] = w;
    }
    void word(const void* p) { word(reinterpret_cast<for_word>(p)); }
    void chars(const char* p, size_t length) {
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        word(static_cast<for_word>(length));
        word(p);
    }
};

// The dimensions of an item: (lower, upper, byte stride), the variable's own first.
struct dims {
    int rank = 0;
    ptrdiff_t lower[FOR_MAX_RANK], upper[FOR_MAX_RANK], stride[FOR_MAX_RANK];
};

// A result of 0 means that there is no library type to use. A COMPLEX kind is that of one part, so
// kind 4 becomes the 8-byte COMPLEX8.
int library_type(const entry& e) {
    switch (e.type) {
    case gf_type::integer:
        switch (e.kind) {
        case 1: return FOR_TYPE_INT1;
        case 2: return FOR_TYPE_INT2;
        case 4: return FOR_TYPE_INT4;
        case 8: return FOR_TYPE_INT8;
        default: return 0;
        }
    case gf_type::logical:
        switch (e.kind) {
        case 1: return FOR_TYPE_LOGICAL1;
        case 2: return FOR_TYPE_LOGICAL2;
        case 4: return FOR_TYPE_LOGICAL4;
        case 8: return FOR_TYPE_LOGICAL8;
        default: return 0;
        }
    case gf_type::real:
        return e.kind == 4 ? FOR_TYPE_REAL4 : e.kind == 8 ? FOR_TYPE_REAL8 : 0;
    case gf_type::complex:
        return e.kind == 4 ? FOR_TYPE_COMPLEX8 : e.kind == 8 ? FOR_TYPE_COMPLEX16 : 0;
    case gf_type::character:
        return e.kind == 1 ? FOR_TYPE_CHARACTER : 0;
    default:
        return 0;
    }
}

// What the library cannot take, named for the diagnostic; null when every entry fits.
const char* unsupported_entry() {
    for (size_t i = 0; i < current.count; ++i) {
        const entry& e = current.entries[i];
        if (e.dtio) return "NAMELIST groups with derived-type input/output procedures";
        // library_type gives 0 for a derived type too, so it is passed over here and judged by its
        // components.
        if (e.type == gf_type::derived) continue;
        if (library_type(e) == 0) {
            if (e.type == gf_type::character) return "CHARACTER(KIND=4) NAMELIST variables";
            return "NAMELIST variables of this type and kind";
        }
    }
    return nullptr;
}

// The part of a name after its last "%".
const char* own_name(const char* name) {
    const char* p = std::strrchr(name, '%');
    return p != nullptr ? p + 1 : name;
}

// Holds at any depth: "v%a%b" belongs to "v" as well as to "v%a". The test for '%' keeps "v2" from
// counting as a component of "v".
bool is_component_of(const entry& parent, const entry& e) {
    const size_t n = std::strlen(parent.name);
    return std::strncmp(e.name, parent.name, n) == 0 && e.name[n] == '%';
}

// For k(2), a 4-byte INTEGER in the 24-byte elements of v(3), the result is (1, 2, 4) and (1, 3,
// 24). The rank limit keeps both loops inside the arrays of out.
void add_own_dims(const entry& e, const dims& outer, dims* out) {
    out->rank = 0;
    for (int d = 0; d < e.rank && out->rank < FOR_MAX_RANK; ++d, ++out->rank) {
        out->lower[out->rank] = e.dim[d].lbound;
        out->upper[out->rank] = e.dim[d].ubound;
        out->stride[out->rank] = e.dim[d].stride * static_cast<ptrdiff_t>(e.element_length);
    }
    for (int d = 0; d < outer.rank && out->rank < FOR_MAX_RANK; ++d, ++out->rank) {
        out->lower[out->rank] = outer.lower[d];
        out->upper[out->rank] = outer.upper[d];
        out->stride[out->rank] = outer.stride[d];
    }
}

// One variable or component with its name item; a derived type with its components. The
// items it added, its name item included.
size_t emit(group_stream& g, size_t index, const dims& outer, size_t* next) {
    const entry& e = current.entries[index];
    const char* name = own_name(e.name);
    g.chars(name, std::strlen(name));
    dims all;
    add_own_dims(e, outer, &all);
    if (e.type == gf_type::derived) {
        g.head(FOR_NML_STRUCTURE, FOR_MECH_VALUE);
        g.word(static_cast<for_word>(e.rank));
        // An index and not a pointer, because later words may move addr.
        const size_t count_word = g.words;
        g.word(static_cast<for_word>(0));
        // The count covers the structure item, the components with their name items and the end
        // item: two scalar components give 1 + 4 + 1 = 6, and emit returns 7 with the name item.
        size_t items = 1;
        size_t k = index + 1;
        // The inner call moves k past the component and everything nested in it, so a nested
        // component is emitted by its own parent only.
        while (k < current.count && is_component_of(e, current.entries[k]))
            items += emit(g, k, all, &k);
        g.head(FOR_NML_STRUCTURE_END, 0);
        items += 1;
        // After a failed allocation the word at count_word may not exist.
        if (!g.failed) g.addr[count_word] = static_cast<for_word>(items);
        *next = k;
        return 1 + items;
    }
    const int type = library_type(e);
    const bool character = type == FOR_TYPE_CHARACTER;
    // A scalar component inside an array of structures does not come here: it has the outer
    // dimensions and is sent as an array.
    if (all.rank == 0) {
        if (character) {
            g.chars(static_cast<const char*>(e.address), e.string_length);
        } else {
            g.head(type, FOR_MECH_REF);
            g.word(e.address);
        }
    } else {
        // The words are the rank, the address twice, the length for CHARACTER, and then three for
        // each dimension.
        g.head(type, character ? FOR_MECH_CHAR_BOUNDED : FOR_MECH_BOUNDED);
        g.word(static_cast<for_word>(all.rank));
        g.word(e.address);
        g.word(e.address);
        if (character) g.word(static_cast<for_word>(e.string_length));
        for (int d = 0; d < all.rank; ++d) {
            g.word(static_cast<for_word>(all.lower[d]));
            g.word(static_cast<for_word>(all.upper[d]));
            g.word(static_cast<for_word>(all.stride[d]));
        }
    }
    *next = index + 1;
    return 2;
}

// Every element of every LOGICAL variable and component, after a READ, in gfortran's
// convention.
void logicals_to_gfortran() {
    for (size_t i = 0; i < current.count; ++i) {
        const entry& e = current.entries[i];
        if (e.type != gf_type::logical) continue;
        // The enclosing structures, innermost first, from the names.
        dims outer;
        // A derived type comes before its components in the list, so going backwards meets the
        // nearest parent first, which gives the same order as in emit.
        for (size_t p = i; p-- > 0;) {
            const entry& parent = current.entries[p];
            if (parent.type != gf_type::derived || !is_component_of(parent, e)) continue;
            for (int d = 0; d < parent.rank && outer.rank < FOR_MAX_RANK; ++d, ++outer.rank) {
                outer.lower[outer.rank] = parent.dim[d].lbound;
                outer.upper[outer.rank] = parent.dim[d].ubound;
                outer.stride[outer.rank] =
                    parent.dim[d].stride * static_cast<ptrdiff_t>(parent.element_length);
            }
        }
        dims all;
        add_own_dims(e, outer, &all);
        ptrdiff_t index[FOR_MAX_RANK];
        bool empty = false;
        for (int d = 0; d < all.rank; ++d) {
            index[d] = all.lower[d];
            // An extent such as 1:0 has no elements, and the loop below would still convert one.
            if (all.upper[d] < all.lower[d]) empty = true;
        }
        if (empty) continue;
        for (;;) {
            char* at = static_cast<char*>(e.address);
            // Bounds need not start at 1, so the offset is taken from the lower bound. With
            // strides of 4 and 24 bytes and lower bounds of 1, index (2, 3) lies at 1 * 4 + 2 * 24
            // = 52 bytes.
            for (int d = 0; d < all.rank; ++d) at += (index[d] - all.lower[d]) * all.stride[d];
            to_gfortran_logical(at, e.kind);
            int d = 0;
            // Counts like an odometer with the first dimension fastest. A scalar has rank 0, so it
            // is converted once and the loop ends.
            while (d < all.rank && index[d] == all.upper[d]) {
                index[d] = all.lower[d];
                ++d;
            }
            if (d == all.rank) break;
            ++index[d];
        }
    }
}

}  // namespace

void namelist_statement(void* dt, bool reading) {
    gf_common* c = static_cast<gf_common*>(dt);
    if (has(c, gf_dt::internal_unit)) {
        unsupported(c, "NAMELIST input/output on an internal file");
        return;
    }
    // A clear bit means that nothing was registered for this block, and the list may still hold
    // the variables of an earlier statement.
    if ((c->flags & list_attached) == 0 || current.count == 0) {
        unsupported(c, "a NAMELIST group without variables");
        return;
    }
    // This has to come before emit, which does not test library_type for 0.
    if (const char* what = unsupported_entry()) {
        unsupported(c, what);
        return;
    }
    group_stream g;
    const gf_text name = text_field(dt, gf_dt::namelist_name_pointer_at, gf_dt::namelist_name_length_at);
    g.chars(name.text, name.length);
    const dims none{};
    // emit itself advances k, past the components of a derived type too.
    for (size_t k = 0; k < current.count;) emit(g, k, none, &k);
    g.head(FOR_TYPE_END, 0);
    if (g.failed) {
        unsupported(c, "a NAMELIST group this large (no memory)");
        return;
    }
    statement* s = state_of(dt);
    const uint32_t flags = handler_flags(c) | FOR_SF_EXTRA;
    const int result = reading ? for_read_seq_nml(s->frame, c->unit, flags, g.desc, g.addr, extra_flags())
                               : for_write_seq_nml(s->frame, c->unit, flags, g.desc, g.addr, extra_flags());
    // Runs whatever the result, as a READ that fails midway may already have stored values.
    if (reading) logicals_to_gfortran();
    report(c, result, c->unit);
}

}  // namespace vornmd::bridge

using namespace vornmd::bridge;

// Keeps the address and the name pointer, not copies, so both must stay valid until the statement
// has run. The dimensions start as zeros and are filled by the st_set_nml_var_dim calls that
// follow.
BRIDGE_ENTRY void _gfortran_st_set_nml_var(void* dt, void* address, const char* name, int kind,
                                           size_t string_length, gf_dtype type) {
    entry* e = add_entry(dt);
    if (e == nullptr) return;
    e->address = address;
    e->name = name;
    e->kind = kind;
    e->string_length = string_length;
    e->element_length = type.elem_len;
    e->rank = type.rank;
    e->type = type.type;
}

// The last two arguments are not used: the mark alone makes namelist_statement refuse the group.
BRIDGE_ENTRY void _gfortran_st_set_nml_dtio_var(void* dt, void* address, const char* name,
                                                int kind, size_t string_length, gf_dtype type,
                                                void*, void*) {
    _gfortran_st_set_nml_var(dt, address, name, kind, string_length, type);
    if (current.count > 0) current.entries[current.count - 1].dtio = true;
}

// Applies to the variable registered last, so these calls must come before the next registration.
// dim counts from 0, and a value outside 0 to 14 is ignored.
BRIDGE_ENTRY void _gfortran_st_set_nml_var_dim(void* dt, int dim, ptrdiff_t stride,
                                               ptrdiff_t lbound, ptrdiff_t ubound) {
    if (current.count == 0 || dim < 0 || dim >= max_dims) return;
    entry& e = current.entries[current.count - 1];
    e.dim[dim] = {stride, lbound, ubound};
}
