// Fuzz target: list-directed READ of arbitrary record bytes (internal files of any record
// length, with or without undelimited character values) into a mix of item types and
// batches stores only inside its items and returns only the error numbers it may return.
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vornmd/vornmd.h"

namespace {

constexpr size_t guard = 16;
constexpr unsigned char guard_byte = 0xA5;

struct item_kind {
    int type;
    int32_t size;  // bytes of storage (the character length for CHARACTER)
};
constexpr item_kind kinds[] = {
    {FOR_TYPE_INT1, 1},      {FOR_TYPE_INT2, 2},        {FOR_TYPE_INT4, 4},
    {FOR_TYPE_INT8, 8},      {FOR_TYPE_UINT1, 1},       {FOR_TYPE_UINT4, 4},
    {FOR_TYPE_LOGICAL1, 1},  {FOR_TYPE_LOGICAL4, 4},    {FOR_TYPE_LOGICAL8, 8},
    {FOR_TYPE_LOGICAL_INT4, 4}, {FOR_TYPE_REAL4, 4},    {FOR_TYPE_REAL8, 8},
    {FOR_TYPE_REAL4_NONNATIVE, 4}, {FOR_TYPE_COMPLEX8, 8}, {FOR_TYPE_COMPLEX16, 16},
    {FOR_TYPE_CHARACTER, 1}, {FOR_TYPE_CHARACTER, 7},   {FOR_TYPE_CHARACTER, 40},
};
constexpr size_t kind_count = sizeof(kinds) / sizeof(kinds[0]);

struct storage {
    std::vector<unsigned char> bytes;
    explicit storage(size_t n) : bytes(n + 2 * guard, guard_byte) {}
    unsigned char* inner() { return bytes.data() + guard; }
    void check(size_t n) const {
        for (size_t i = 0; i < guard; ++i)
            if (bytes[i] != guard_byte || bytes[guard + n + i] != guard_byte) std::abort();
    }
};

bool allowed(int status) {
    switch (status) {
    case 0: case -1: case 59: case 61: case 64: return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t config = data[0];
    const uint8_t mix = data[1];
    const uint8_t batches = data[2];
    data += 3;
    size -= 3;
    // The internal file: the text cut into records of 1..16 bytes or one record.
    const int32_t text_length = static_cast<int32_t>(size);
    const int32_t record_length = (config & 0x0E) == 0 ? text_length : ((config >> 1) & 0x0F) + 1;
    std::vector<char> file(data, data + size);
    const int32_t records = record_length > 0 ? text_length / record_length : 0;

    // Items: a short sequence chosen by the mix byte, each in guarded storage.
    const int count = (mix & 0x0F) + 1;
    std::vector<storage> items;
    std::vector<int> chosen;
    items.reserve(static_cast<size_t>(count));
    uint32_t pick = 0x9E3779B9u * (mix + 1u);
    for (int i = 0; i < count; ++i) {
        pick = pick * 1103515245u + 12345u;
        const int k = static_cast<int>((pick >> 16) % kind_count);
        chosen.push_back(k);
        items.emplace_back(static_cast<size_t>(kinds[k].size));
    }

    // The statement: the internal file, then the items with batch markers between them.
    std::vector<uint8_t> desc;
    std::vector<for_word> addr;
    std::vector<size_t> desc_at{0}, addr_at{0};
    if (records <= 1 || record_length == text_length) {
        desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR});
        addr.push_back(static_cast<for_word>(text_length));
        addr.push_back(reinterpret_cast<for_word>(file.data()));
    } else {
        desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR_ARRAY});
        addr.push_back(static_cast<for_word>(records * record_length));
        addr.push_back(reinterpret_cast<for_word>(file.data()));
        addr.push_back(static_cast<for_word>(record_length));
    }
    for (int i = 0; i < count; ++i) {
        const item_kind& kind = kinds[chosen[static_cast<size_t>(i)]];
        unsigned char* at = items[static_cast<size_t>(i)].inner();
        if (kind.type == FOR_TYPE_CHARACTER) {
            desc.insert(desc.end(), {FOR_TYPE_CHARACTER, FOR_MECH_CHAR});
            addr.push_back(static_cast<for_word>(kind.size));
        } else {
            desc.insert(desc.end(), {static_cast<uint8_t>(kind.type), FOR_MECH_REF});
        }
        addr.push_back(reinterpret_cast<for_word>(at));
        if (i + 1 < count && (batches >> (i % 8)) & 1) {
            desc.insert(desc.end(), {FOR_TYPE_BATCH, 0});
            desc_at.push_back(desc.size());
            addr_at.push_back(addr.size());
        }
    }
    desc.insert(desc.end(), {FOR_TYPE_END, 0});

    for_word frame[FOR_FRAME_WORDS] = {};
    uint32_t flags = FOR_SF_ERR_HANDLED | FOR_SF_END;
    if (config & 1) flags |= FOR_SF_NEWER_RULES;
    int status = for_read_int_lis(frame, flags, desc.data(), addr.data());
    for (size_t b = 1; b < desc_at.size() && status == 0; ++b)
        status = for_read_int_lis_xmit(frame, desc.data() + desc_at[b], addr.data() + addr_at[b]);
    if (!allowed(status)) std::abort();
    for (int i = 0; i < count; ++i)
        items[static_cast<size_t>(i)].check(static_cast<size_t>(kinds[chosen[static_cast<size_t>(i)]].size));
    // The internal file is only read.
    if (size > 0 && std::memcmp(file.data(), data, size) != 0) std::abort();
    return 0;
}
