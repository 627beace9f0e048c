// Fuzz target: formatted READ of arbitrary record bytes from an internal file under a set of
// formats and statement options never crashes, hangs or leaks, and stays inside its items.
#include <vornmd/vornmd.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zizidi/format/for_fmt_comp.hpp"

namespace {

constexpr const char* formats[] = {
    "(I5,F8.3,A4)",          "(2I3,:,E12.4)",        "(BZ,I10,BN,F10.2)",
    "(T5,A3,TL2,I2,TR1,L2)", "(Q,A)",                "(G10.3,G5.0,G8.0)",
    "(3(I2,1X),/,D15.7)",    "(O6,Z8,B12)",          "(EN12.3,ES12.3,F6.1)",
    "(A,A,A)",               "(2(A2,/))",            "(5X,'abc',I3)",
    "(I,F,A,L,Z,G)",         "(I0,F0.2)",            "(2F6.2)",
    "(SP,3P,F10.3,-2P,E9.2)", "(T40,I3,TL50,A2)",    "(I3/I3/I3/I3)",
    "()",                    "(A1,$,I2)",
};
constexpr size_t format_count = sizeof formats / sizeof formats[0];

struct builder {
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    void item(int type, int mechanism) {
        desc.push_back(static_cast<uint8_t>(type));
        desc.push_back(static_cast<uint8_t>(mechanism));
    }
    void ref(int type, void* p) {
        item(type, FOR_MECH_REF);
        addr.push_back(reinterpret_cast<for_word>(p));
    }
    void chars(char* p, int32_t n) {
        item(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        addr.push_back(static_cast<for_word>(n));
        addr.push_back(reinterpret_cast<for_word>(p));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const char* text = formats[data[0] % format_count];
    const uint8_t options = data[1];
    const int32_t record_length = 1 + data[2] % 48;
    data += 3;
    size -= 3;

    uint8_t* code = nullptr;
    if (vornmd::compile_format(text, std::strlen(text), &code) != 0) return 0;

    // The internal file: whole records of the bytes given (at least one, maybe empty).
    const size_t records = size / static_cast<size_t>(record_length);
    std::vector<char> file(records * static_cast<size_t>(record_length));
    if (!file.empty()) std::memcpy(file.data(), data, file.size());

    // Items on the heap, each of its own size, so that a stray store is caught.
    auto* i4 = new int32_t(0);
    auto* r8 = new double(0);
    auto* i2 = new int16_t(0);
    auto* r4 = new float(0);
    auto* l4 = new int32_t(0);
    auto* i8 = new int64_t(0);
    auto* i1 = new int8_t(0);
    auto* z = new std::complex<double>();
    char* c = new char[5];

    builder b;
    if (records == 1) {
        b.chars(file.data(), record_length);
    } else {
        b.item(FOR_TYPE_CHARACTER, FOR_MECH_CHAR_ARRAY);
        b.addr.push_back(static_cast<for_word>(file.size()));
        b.addr.push_back(reinterpret_cast<for_word>(file.data()));
        b.addr.push_back(static_cast<for_word>(record_length));
    }
    b.ref(FOR_TYPE_INT4, i4);
    b.ref(FOR_TYPE_REAL8, r8);
    b.chars(c, 5);
    b.ref(FOR_TYPE_INT2, i2);
    b.ref(FOR_TYPE_REAL4, r4);
    b.ref(FOR_TYPE_LOGICAL4, l4);
    if (options & 0x40) b.item(FOR_TYPE_BATCH, 0);
    b.ref(FOR_TYPE_COMPLEX16, z);
    b.ref(FOR_TYPE_INT8, i8);
    b.ref(FOR_TYPE_INT1, i1);
    b.item(FOR_TYPE_END, 0);

    uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END | FOR_SF_EOR;
    if (options & 1) flags |= FOR_SF_NEWER_RULES;
    if (options & 2) flags |= FOR_SF_BLANK_ZERO;
    if (options & 4) flags |= FOR_SF_REINTERPRET;

    for_word frame[FOR_FRAME_WORDS] = {};
    const int status = for_read_int_fmt(frame, flags, b.desc.data(), b.addr.data(), code);
    if (status == 0 && frame[FOR_FRAME_LUB] != 0) {
        // The statement goes on in a second call with the rest of the items.
        size_t at = 0;
        size_t words = 0;
        while (b.desc[at] != FOR_TYPE_BATCH) {
            words += b.desc[at + 1] == FOR_MECH_CHAR ? 2 : b.desc[at + 1] == FOR_MECH_CHAR_ARRAY ? 3 : 1;
            at += 2;
        }
        for_read_int_fmt_xmit(frame, b.desc.data() + at + 2, b.addr.data() + words);
    }

    delete i4; delete r8; delete i2; delete r4; delete l4; delete i8; delete i1; delete z;
    delete[] c;
    vornmd::release_compiled_format(code);
    return 0;
}
