// Fuzz target: NAMELIST READ of arbitrary text from a file into a fixed group with a variable
// of each type and shape (arrays with bounds, a section, character arrays, an array of
// structures) stores only inside its variables and returns only the error numbers it may.
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "vornmd/vornmd.h"

namespace {

constexpr size_t guard = 16;
constexpr unsigned char guard_byte = 0xA5;
constexpr int32_t unit = 31;
constexpr int8_t file_key = 13;  // OPEN's FILE= keyword code

// One variable in storage with guard bytes on both sides.
struct storage {
    std::vector<unsigned char> bytes;
    size_t size;
    explicit storage(size_t n) : bytes(n + 2 * guard, guard_byte), size(n) {
        std::memset(inner(), 0, n);
    }
    unsigned char* inner() { return bytes.data() + guard; }
    void check() const {
        for (size_t i = 0; i < guard; ++i)
            if (bytes[i] != guard_byte || bytes[guard + size + i] != guard_byte) std::abort();
    }
};

// The group as compiled code passes it.
struct group {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    void head(int type, int mechanism) {
        desc.push_back(static_cast<uint8_t>(type));
        desc.push_back(static_cast<uint8_t>(mechanism));
    }
    void word(for_word w) { addr.push_back(w); }
    void word(const void* p) { addr.push_back(reinterpret_cast<for_word>(p)); }
    void name(const char* text) {
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        word(static_cast<for_word>(std::strlen(text)));
        word(text);
    }
    void scalar(const char* n, int type, storage& s) {
        name(n);
        head(type, FOR_MECH_REF);
        word(s.inner());
    }
    void chars(const char* n, storage& s) {
        name(n);
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        word(static_cast<for_word>(s.size));
        word(s.inner());
    }
    // (lower, upper, byte stride) for each dimension, from `first`.
    void bounded(const char* n, int type, const void* first, int32_t element_length,
                 std::initializer_list<for_sword> dims) {
        name(n);
        const bool character = type == FOR_TYPE_CHARACTER;
        head(type, character ? FOR_MECH_CHAR_BOUNDED : FOR_MECH_BOUNDED);
        word(static_cast<for_word>(dims.size() / 3));
        word(first);
        word(first);
        if (character) word(static_cast<for_word>(element_length));
        for (for_sword d : dims) word(static_cast<for_word>(d));
    }
};

bool allowed(int status) {
    switch (status) {
    case 0: case -1: case 17: case 18: case 19: case 61: case 64: return true;
    default: return false;
    }
}

std::string file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The "?" listings go nowhere.
    setenv("FOR_TYPE", "/dev/null", 1);
    // A file system in memory where there is one: rewriting a file on a disk file system
    // may wait for the disk each time.
    const char* dir = std::getenv("TMPDIR");
    if (access("/dev/shm", W_OK) == 0) dir = "/dev/shm";
    file_path = std::string(dir != nullptr ? dir : "/tmp") + "/fuzz_namelist_read." +
                std::to_string(static_cast<long>(getpid())) + ".nml";
    std::atexit([] { unlink(file_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t config = data[0];
    ++data;
    --size;
    FILE* f = std::fopen(file_path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // NAMELIST /G/ I1, I2, I4, I8, L1, L4, R4, R8, C8, C16, S, A(4), B(3,2), SA(3), K(2:8:3),
    // T(2) with T's components N and X(2).
    storage i1(1), i2(2), i4(4), i8(8), l1(1), l4(4), r4(4), r8(8), c8(8), c16(16), s(7);
    storage a(16), b(48), sa(12), k(32), t(2 * 12);
    group g;
    g.name("G");
    g.scalar("I1", FOR_TYPE_INT1, i1);
    g.scalar("I2", FOR_TYPE_INT2, i2);
    g.scalar("I4", FOR_TYPE_INT4, i4);
    g.scalar("I8", FOR_TYPE_INT8, i8);
    g.scalar("L1", FOR_TYPE_LOGICAL1, l1);
    g.scalar("L4", FOR_TYPE_LOGICAL4, l4);
    g.scalar("R4", FOR_TYPE_REAL4, r4);
    g.scalar("R8", FOR_TYPE_REAL8, r8);
    g.scalar("C8", FOR_TYPE_COMPLEX8, c8);
    g.scalar("C16", FOR_TYPE_COMPLEX16, c16);
    g.chars("S", s);
    g.name("A");
    g.head(FOR_TYPE_INT4, FOR_MECH_ARRAY);
    g.word(static_cast<for_word>(a.size));
    g.word(a.inner());
    g.bounded("B", FOR_TYPE_REAL8, b.inner(), 8, {1, 3, 8, 1, 2, 24});
    g.bounded("SA", FOR_TYPE_CHARACTER, sa.inner(), 4, {1, 3, 4});
    g.bounded("K", FOR_TYPE_INT4, k.inner() + 4, 4, {1, 3, 12});
    g.name("T");
    g.head(FOR_TYPE_TWO_WORD, FOR_MECH_VALUE);
    g.word(static_cast<for_word>(1));  // rank 1
    g.word(static_cast<for_word>(6));  // the structure item, two pairs, the end item
    g.bounded("N", FOR_TYPE_INT4, t.inner(), 4, {1, 2, 12});
    g.bounded("X", FOR_TYPE_REAL4, t.inner() + 4, 4, {1, 2, 4, 1, 2, 12});
    g.head(FOR_TYPE_MARKER, 0);
    g.head(FOR_TYPE_END, 0);

    uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END;
    if (config & 1) flags |= FOR_SF_NEWER_RULES;
    if (config & 2) flags |= FOR_SF_NML_EXACT_NAMES;

    std::vector<uint8_t> open_desc = {FOR_TYPE_CHARACTER, FOR_MECH_CHAR,
                                      static_cast<uint8_t>(file_key), 0, FOR_TYPE_END, 0, 0, 0};
    std::vector<for_word> open_addr = {static_cast<for_word>(file_path.size()),
                                       reinterpret_cast<for_word>(file_path.c_str())};
    for_word frame[FOR_FRAME_WORDS] = {};
    if (for_open(frame, unit, FOR_SF_ERR_HANDLED | (flags & FOR_SF_NEWER_RULES), open_desc.data(),
                 open_addr.data()) != 0)
        std::abort();
    // Two READs: the second begins where the first left the file.
    for (int n = 0; n < 2; ++n) {
        for_word read_frame[FOR_FRAME_WORDS] = {};
        const int status = for_read_seq_nml(read_frame, unit, flags, g.desc.data(), g.addr.data());
        if (!allowed(status)) std::abort();
        if (status != 0) break;
    }
    const uint8_t close_desc[] = {FOR_TYPE_END, 0};
    for_word close_frame[FOR_FRAME_WORDS] = {};
    if (for_close(close_frame, unit, FOR_SF_ERR_HANDLED, close_desc, open_addr.data()) != 0)
        std::abort();
    for (storage* v : {&i1, &i2, &i4, &i8, &l1, &l4, &r4, &r8, &c8, &c16, &s, &a, &b, &sa, &k, &t})
        v->check();
    // The section K(2:8:3) of K(8) names elements 2, 5 and 8 only.
    for (int e : {0, 2, 3, 5, 6}) {
        int32_t v;
        std::memcpy(&v, k.inner() + 4 * e, 4);
        if (v != 0) std::abort();
    }
    return 0;
}
