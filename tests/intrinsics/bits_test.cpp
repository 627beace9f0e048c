// The bit intrinsics in their three families: every entry against gfortran's own results
// for arguments the standard allows, each family's own rules for arguments out of range,
// the fast twins against the _FX entries, and the ISHFTC errors that end the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "intrinsics/oracle_text.hpp"
#include "intrinsics/severe_ending.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

// Turns routines of different parameter types, widths and calling conventions into one callable
// shape, a list of long long in and one long long out, so that tables can drive them all alike.
// Each line of the embedded text holds an operation, a kind, arguments and the expected result,
// and a map keyed by operation and kind finds the entries to try on it. Tables written by hand
// then cover arguments outside the standard's ranges, where the families differ from one another.
// Errors that end the program go through run_to_severe_end, because such a call never comes back
// to the test.
const char bits_oracle[] =
#include "bits_oracle.inc"
    ;

using arguments = std::vector<long long>;
using call = std::function<long long(const arguments&)>;

// Callers of each argument shape. The _FX counts are passed as default INTEGERs, of which
// the routines read the low byte.
template <class T, class R>
call by_address(R (*f)(const T*, const T*)) {
    // The function pointer is captured by value because the returned callable outlives this
    // function's parameter.
    return [f](const arguments& a) {
        // Narrowing to T keeps the low bits, so one list can serve several kinds: 0x8001 becomes
        // -32767 for a 16-bit T. The list must hold at least as many values as the wrapper reads,
        // since the indexing is unchecked.
        const T x = static_cast<T>(a[0]), y = static_cast<T>(a[1]);
        // Widening a signed result extends its sign, so expected values are written as signed
        // numbers of the kind: a 32-bit result with only its top bit set compares as -2147483648.
        return static_cast<long long>(f(&x, &y));
    };
}
// Overload resolution picks this form by the number of pointer parameters, so the tables can write
// by_address for two and three arguments alike.
template <class T, class R>
call by_address(R (*f)(const T*, const T*, const T*)) {
    return [f](const arguments& a) {
        const T x = static_cast<T>(a[0]), y = static_cast<T>(a[1]), z = static_cast<T>(a[2]);
        return static_cast<long long>(f(&x, &y, &z));
    };
}
// MVBITS is a subroutine that changes TO in place. The wrapper gives it a local TO and returns
// what is left there, which lets it be compared like a function result. The list follows the
// Fortran order FROM, FROMPOS, LEN, TO, TOPOS.
template <class T>
call mvbits_by_address(void (*f)(const T*, const T*, const T*, T*, const T*)) {
    return [f](const arguments& a) {
        const T from = static_cast<T>(a[0]), frompos = static_cast<T>(a[1]), len = static_cast<T>(a[2]);
        T to = static_cast<T>(a[3]);
        const T topos = static_cast<T>(a[4]);
        f(&from, &frompos, &len, &to, &topos);
        return static_cast<long long>(to);
    };
}
// FOR_FORTRAN_CALL is part of the pointer type here, so an entry is always called through the
// convention it was declared with. That is why these entries have wrappers of their own beside
// by_address.
template <class T, class R>
call fx_unary(R(FOR_FORTRAN_CALL* f)(const T*)) {
    return [f](const arguments& a) {
        const T x = static_cast<T>(a[0]);
        return static_cast<long long>(f(&x));
    };
}
template <class T, class R>
call fx_binary(R(FOR_FORTRAN_CALL* f)(const T*, const T*)) {
    return [f](const arguments& a) {
        const T x = static_cast<T>(a[0]), y = static_cast<T>(a[1]);
        return static_cast<long long>(f(&x, &y));
    };
}
// T is deduced from the first parameter only, as the count is an untyped pointer. The value thus
// follows the kind while the count is an int32_t for all kinds.
template <class T, class R>
call fx_count(R(FOR_FORTRAN_CALL* f)(const T*, const void*)) {
    return [f](const arguments& a) {
        const T x = static_cast<T>(a[0]);
        // All four bytes of the count are supplied although one is read, so a test can put
        // something in the upper bytes and show that it is ignored: 0x101 must act as 1.
        const int32_t count = static_cast<int32_t>(a[1]);
        return static_cast<long long>(f(&x, &count));
    };
}
// Position and length are separate 32-bit variables, each reduced to its low byte by the routine,
// while the value keeps the width of T.
template <class T, class R>
call fx_counts(R(FOR_FORTRAN_CALL* f)(const T*, const void*, const void*)) {
    return [f](const arguments& a) {
        const T x = static_cast<T>(a[0]);
        const int32_t pos = static_cast<int32_t>(a[1]), len = static_cast<int32_t>(a[2]);
        return static_cast<long long>(f(&x, &pos, &len));
    };
}
// Every argument travels in a 32-bit slot whatever the kind, so only the result type R varies
// between the entries wrapped here.
template <class R>
call by_value(R (*f)(int32_t, int32_t, int32_t)) {
    return [f](const arguments& a) {
        return static_cast<long long>(f(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
                                        static_cast<int32_t>(a[2])));
    };
}
// The routine takes the width in bits as a fourth argument that oracle lines do not carry, so it
// is fixed when the callable is made. The other three come from the list as I, SHIFT and SIZE.
call ishftc_of_width(int width) {
    return [width](const arguments& a) {
        return static_cast<long long>(ishftc(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
                                             static_cast<int32_t>(a[2]), width));
    };
}

struct entry {
    // Also the key under which calls are counted, so it has to be unique in the table; two entries
    // sharing a name would hide that one of them was never tried.
    const char* name;
    // Built by one of the wrappers above, and it must read no more values than the oracle line of
    // its operation supplies.
    call f;
    // Zero means that the result is compared with the oracle's number directly. Any other value
    // says that the oracle's result counts only as true or false.
    long long true_value = 0;  // BTEST: what the entry returns for true
};

// Every entry that computes an operation of the oracle for a kind, keyed "operation kind".
std::map<std::string, std::vector<entry>> entries_by_operation() {
    std::map<std::string, std::vector<entry>> e;
    e["ibits 1"] = {{"_FIibits1", by_value(_FIibits1)}};
    e["ibits 2"] = {{"for_iibits", by_address(for_iibits)}, {"_FXIBITS2", fx_counts(_FXIBITS2)},
                    {"_FXIIBITS2", fx_counts(_FXIIBITS2)}, {"_FIibits2", by_value(_FIibits2)}};
    e["ibits 4"] = {{"for_jibits", by_address(for_jibits)}, {"_FXIBITS4", fx_counts(_FXIBITS4)},
                    {"_FXIIBITS4", fx_counts(_FXIIBITS4)}, {"_FIibits4", by_value(_FIibits4)}};
    e["ibits 8"] = {{"_FXIBITS8", fx_counts(_FXIBITS8)}, {"_FXIIBITS8", fx_counts(_FXIIBITS8)}};
    e["ibset 2"] = {{"for_iibset", by_address(for_iibset)}, {"_FXIBSET2", fx_count(_FXIBSET2)},
                    {"_FXIIBSET2", fx_count(_FXIIBSET2)}};
    e["ibset 4"] = {{"for_jibset", by_address(for_jibset)}, {"_FXIBSET4", fx_count(_FXIBSET4)},
                    {"_FXIIBSET4", fx_count(_FXIIBSET4)}};
    e["ibset 8"] = {{"_FXIBSET8", fx_count(_FXIBSET8)}, {"_FXIIBSET8", fx_count(_FXIIBSET8)}};
    e["ibclr 2"] = {{"for_iibclr", by_address(for_iibclr)}, {"_FXIBCLR2", fx_count(_FXIBCLR2)},
                    {"_FXIIBCLR2", fx_count(_FXIIBCLR2)}};
    e["ibclr 4"] = {{"for_jibclr", by_address(for_jibclr)}, {"_FXIBCLR4", fx_count(_FXIBCLR4)},
                    {"_FXIIBCLR4", fx_count(_FXIIBCLR4)}};
    e["ibclr 8"] = {{"_FXIBCLR8", fx_count(_FXIBCLR8)}, {"_FXIIBCLR8", fx_count(_FXIIBCLR8)}};
    // The true value differs within a single operation: the _msf entries return 1 and the others
    // -1, all bits set. One oracle line therefore checks both conventions.
    e["btest 2"] = {{"for_bitest", by_address(for_bitest), -1}, {"for_bitest_msf", by_address(for_bitest_msf), 1},
                    {"_FXBTEST2", fx_count(_FXBTEST2), -1}, {"_FXIBTEST2", fx_count(_FXIBTEST2), -1}};
    e["btest 4"] = {{"for_bjtest", by_address(for_bjtest), -1}, {"for_bjtest_msf", by_address(for_bjtest_msf), 1},
                    {"_FXBTEST4", fx_count(_FXBTEST4), -1}, {"_FXIBTEST4", fx_count(_FXIBTEST4), -1}};
    e["btest 8"] = {{"for_bktest", by_address(for_bktest), -1}, {"for_bktest_msf", by_address(for_bktest_msf), 1},
                    {"_FXBTEST8", fx_count(_FXBTEST8), -1}, {"_FXIBTEST8", fx_count(_FXIBTEST8), -1}};
    // The ISHL entries share the ISHFT lines because both shift in zeros from either side. ISHA
    // copies the sign on a right shift and would disagree for negative values, so it is tested
    // only by hand and against its twin.
    e["ishft 2"] = {{"for_iishft", by_address(for_iishft)}, {"_FXISHFT2", fx_count(_FXISHFT2)},
                    {"_FXIISHFT2", fx_count(_FXIISHFT2)}, {"_FXISHL2", fx_count(_FXISHL2)},
                    {"_FXIISHL2", fx_count(_FXIISHL2)}};
    e["ishft 4"] = {{"for_jishft", by_address(for_jishft)}, {"_FXISHFT4", fx_count(_FXISHFT4)},
                    {"_FXIISHFT4", fx_count(_FXIISHFT4)}, {"_FXISHL4", fx_count(_FXISHL4)},
                    {"_FXIISHL4", fx_count(_FXIISHL4)}};
    e["ishft 8"] = {{"_FXISHFT8", fx_count(_FXISHFT8)}, {"_FXIISHFT8", fx_count(_FXIISHFT8)}};
    e["ishftc 1"] = {{"for_i1shftc", by_address(for_i1shftc)}, {"ishftc 8", ishftc_of_width(8)}};
    e["ishftc 2"] = {{"for_iishftc", by_address(for_iishftc)}, {"ishftc 16", ishftc_of_width(16)}};
    e["ishftc 4"] = {{"for_jishftc", by_address(for_jishftc)}, {"ishftc 32", ishftc_of_width(32)}};
    e["ishftc 8"] = {{"for_kishftc", by_address(for_kishftc)}};
    e["mvbits 2"] = {{"for_imvbits", mvbits_by_address(for_imvbits)}};
    e["mvbits 4"] = {{"for_jmvbits", mvbits_by_address(for_jmvbits)}};
    e["mvbits 8"] = {{"for_kmvbits", mvbits_by_address(for_kmvbits)}};
    e["iand 2"] = {{"_FXIAND2", fx_binary(_FXIAND2)}, {"_FXIIAND2", fx_binary(_FXIIAND2)}};
    e["iand 4"] = {{"_FXIAND4", fx_binary(_FXIAND4)}, {"_FXIIAND4", fx_binary(_FXIIAND4)}};
    e["iand 8"] = {{"_FXIAND8", fx_binary(_FXIAND8)}, {"_FXIIAND8", fx_binary(_FXIIAND8)}};
    e["ior 2"] = {{"_FXIOR2", fx_binary(_FXIOR2)}, {"_FXIIOR2", fx_binary(_FXIIOR2)}};
    e["ior 4"] = {{"_FXIOR4", fx_binary(_FXIOR4)}, {"_FXIIOR4", fx_binary(_FXIIOR4)}};
    e["ior 8"] = {{"_FXIOR8", fx_binary(_FXIOR8)}, {"_FXIIOR8", fx_binary(_FXIIOR8)}};
    e["ieor 2"] = {{"_FXIEOR2", fx_binary(_FXIEOR2)}, {"_FXIIEOR2", fx_binary(_FXIIEOR2)}};
    e["ieor 4"] = {{"_FXIEOR4", fx_binary(_FXIEOR4)}, {"_FXIIEOR4", fx_binary(_FXIIEOR4)}};
    e["ieor 8"] = {{"_FXIEOR8", fx_binary(_FXIEOR8)}, {"_FXIIEOR8", fx_binary(_FXIIEOR8)}};
    e["not 2"] = {{"_FXNOT2", fx_unary(_FXNOT2)}, {"_FXINOT2", fx_unary(_FXINOT2)}};
    e["not 4"] = {{"_FXNOT4", fx_unary(_FXNOT4)}, {"_FXINOT4", fx_unary(_FXINOT4)}};
    e["not 8"] = {{"_FXNOT8", fx_unary(_FXNOT8)}, {"_FXINOT8", fx_unary(_FXINOT8)}};
    return e;
}

// Rotations of the whole width are ISHFTC with SIZE equal to it, which ISHC also computes.
std::map<std::string, std::vector<entry>> whole_width_rotations() {
    // These entries take no SIZE, so they stay out of the main table, where they would be tried on
    // lines that rotate only part of the integer. The wrapper reads two values and leaves the
    // third, SIZE, unused.
    return {{"ishftc 2", {{"_FXISHC2", fx_count(_FXISHC2)}, {"_FXIISHC2", fx_count(_FXIISHC2)}}},
            {"ishftc 4", {{"_FXISHC4", fx_count(_FXISHC4)}, {"_FXIISHC4", fx_count(_FXIISHC4)}}}};
}

TEST(BitIntrinsics, EveryEntryAgreesWithGfortranInsideTheStandardRanges) {
    const auto table = entries_by_operation();
    const auto rotations = whole_width_rotations();
    // Indexed by the kind in bytes: 1, 2, 4 and 8 give 8, 16, 32 and 64 bits, and the zeros fill
    // indexes that are not kinds.
    const int bits_of_kind[9] = {0, 8, 16, 0, 32, 0, 0, 0, 64};
    std::map<std::string, int> calls;
    for (const test::oracle_line& line : test::read_oracle(bits_oracle)) {
        const std::string key = line[0] + " " + line[1];
        const int kind = static_cast<int>(line.number(1));
        arguments args;
        // Fields 0 and 1 are the operation and the kind and the last is the result, so the loop
        // stops one short of the end. A line with six fields gives three arguments, from fields 2
        // to 4.
        for (size_t i = 2; i + 1 < line.size(); ++i) args.push_back(line.number(i));
        const long long expected = line.number(line.size() - 1);
        // A copy, so that the rotations can be added for this line alone without changing the
        // table. An operation that the table lacks leaves the list empty and the line checks
        // nothing.
        std::vector<entry> candidates;
        if (auto it = table.find(key); it != table.end()) candidates = it->second;
        // ISHFTC(I, SHIFT) without SIZE is printed with SIZE equal to the width.
        if (line[0] == "ishftc" && args[2] == bits_of_kind[kind])
            if (auto it = rotations.find(key); it != rotations.end())
                candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        for (const entry& e : candidates) {
            // Translates the oracle's truth value into the entry's own: an expected 1 becomes -1
            // for for_bitest and stays 1 for for_bitest_msf, while 0 remains 0 for both.
            const long long want = e.true_value != 0 ? (expected != 0 ? e.true_value : 0) : expected;
            EXPECT_EQ(want, e.f(args)) << e.name << " for the line: " << key << " ...";
            // The count is what lets the loop at the end notice an entry whose key matches no
            // oracle line; without it a misspelt key would pass silently.
            ++calls[e.name];
        }
    }
    // Every entry of the table met the oracle.
    for (const auto& [key, entries] : table)
        for (const entry& e : entries) EXPECT_GT(calls[e.name], 0) << e.name;
}

// for_ family: arguments out of range give the defined fallbacks.
TEST(BitIntrinsics, ForFamilyFallbacksOutOfRange) {
    // The calls run while the array is being filled, and the loop below only compares. The
    // fallbacks differ by operation: shifts, IBSET, IBCLR and BTEST give 0, while IBITS and ISHFTC
    // return their first argument. IBITS(Z'7FFF', 15, 2) would need bit 16, so it gives Z'7FFF'
    // back. ISHFTC reduces the shift modulo SIZE: 9 mod 4 is 1, which turns the low digit 0001
    // into 0010 and Z'1231' into Z'1232'. The BTEST position 2**32 + 1 shows that all 64 bits
    // count, as its low half alone would select the set bit 1.
    struct {
        const char* statement;
        long long got, want;
    } cases[] = {
        {"ISHFT(-1, -1)", by_address(for_jishft)({-1, -1}), 2147483647},
        {"ISHFT(-1, 32)", by_address(for_jishft)({-1, 32}), 0},
        {"ISHFT(-1, 33)", by_address(for_jishft)({-1, 33}), 0},
        {"ISHFT(-1, -33)", by_address(for_jishft)({-1, -33}), 0},
        {"ISHFT(-1_2, 17)", by_address(for_iishft)({-1, 17}), 0},
        {"IBITS(Z'7FFF', 4, 4)", by_address(for_iibits)({0x7FFF, 4, 4}), 15},
        {"IBITS(Z'7FFF', 15, 2)", by_address(for_iibits)({0x7FFF, 15, 2}), 0x7FFF},
        {"IBITS(-1_2, 8, 8)", by_address(for_iibits)({-1, 8, 8}), 255},
        {"IBITS(-1, 1, 31)", by_address(for_jibits)({-1, 1, 31}), 0x7FFFFFFF},
        {"IBITS(-1, 0, 32)", by_address(for_jibits)({-1, 0, 32}), -1},
        {"IBITS(12345, -1, 4)", by_address(for_jibits)({12345, -1, 4}), 12345},
        {"IBITS(12345, 3, -1)", by_address(for_jibits)({12345, 3, -1}), 12345},
        {"IBITS(12345, 32, 0)", by_address(for_jibits)({12345, 32, 0}), 12345},
        {"IBITS(12345, 0, 33)", by_address(for_jibits)({12345, 0, 33}), 12345},
        {"IBSET(5, 32)", by_address(for_jibset)({5, 32}), 0},
        {"IBSET(5, -1)", by_address(for_jibset)({5, -1}), 0},
        {"IBCLR(5_2, 16)", by_address(for_iibclr)({5, 16}), 0},
        {"BTEST(-1, 32)", by_address(for_bjtest)({-1, 32}), 0},
        {"BTEST(-1_2, -1)", by_address(for_bitest)({-1, -1}), 0},
        {"BTEST(2_8, 2**32 + 1)", by_address(for_bktest)({2, 0x100000001ll}), 0},
        {"BTEST(2_8, 1)", by_address(for_bktest)({2, 1}), -1},
        {"BTEST(4_2, 2) (msf)", by_address(for_bitest_msf)({4, 2}), 1},
        {"BTEST(4_2, 2)", by_address(for_bitest)({4, 2}), -1},
        {"ISHFTC(I, 4, 4)", by_address(for_jishftc)({0x1234, 4, 4}), 0x1234},
        {"ISHFTC(I, 8, 4)", by_address(for_jishftc)({0x1234, 8, 4}), 0x1234},
        {"ISHFTC(I, 0, 4)", by_address(for_jishftc)({0x1234, 0, 4}), 0x1234},
        {"ISHFTC(I, 1, 0)", by_address(for_jishftc)({0x1234, 1, 0}), 0x1234},
        {"ISHFTC(I, 1, 33)", by_address(for_jishftc)({0x1234, 1, 33}), 0x1234},
        {"ISHFTC(I, 9, 4): 9 mod 4 to the left", by_address(for_jishftc)({0x1231, 9, 4}), 0x1232},
        {"ISHFTC(I, -5, 4): 5 mod 4 to the right", by_address(for_jishftc)({0x1231, -5, 4}), 0x1238},
        {"ISHFTC(I, -2**63, 64)", by_address(for_kishftc)({0x1231, INT64_MIN, 64}), 0x1231},
        {"ISHFTC(-128_1, 1, 8)", by_address(for_i1shftc)({-128, 1, 8}), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.statement;
}

// MVBITS of the for_ family leaves TO unchanged for positions outside the integers and
// stores nothing beyond TO's own bits.
TEST(BitIntrinsics, ForFamilyMvbitsStaysInsideTo) {
    // The wrapper hands over a fresh TO for each call, so no case sees what an earlier one stored.
    const call mv = mvbits_by_address(for_jmvbits);
    // CALL MVBITS(FROM, FROMPOS, LEN, TO, TOPOS) with TO = Z'11111111'
    struct {
        const char* statement;
        arguments args;
        // The result comes back sign-extended, which is why the case that sets the top bit casts
        // its expected value to int32_t: Z'F1111111' is negative there.
        long long want;
    } cases[] = {
        {"MVBITS(Z'F', 0, 4, TO, 8)", {0xF, 0, 4, 0x11111111, 8}, 0x11111F11},
        {"MVBITS(Z'F', 0, 0, TO, 8): no bits", {0xF, 0, 0, 0x11111111, 8}, 0x11111111},
        {"MVBITS(F, 30, 4, TO, 0): past FROM's top", {-1, 30, 4, 0x11111111, 0}, 0x11111111},
        {"MVBITS(F, -1, 4, TO, 0)", {-1, -1, 4, 0x11111111, 0}, 0x11111111},
        {"MVBITS(F, 0, 4, TO, -1)", {-1, 0, 4, 0x11111111, -1}, 0x11111111},
        {"MVBITS(F, 0, 4, TO, 33)", {-1, 0, 4, 0x11111111, 33}, 0x11111111},
        {"MVBITS(F, 0, 8, TO, 28): the top four bits only", {-1, 0, 8, 0x11111111, 28}, static_cast<int32_t>(0xF1111111)},
        {"MVBITS(F, 0, 8, TO, 32): nothing inside TO", {-1, 0, 8, 0x11111111, 32}, 0x11111111},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, mv(c.args)) << c.statement;

    // The bytes next to TO are never written.
    int32_t words[3] = {0, 0x11111111, 0};
    // Sixteen bits placed at position 24 run eight bits past the top of TO. Only bits 24 to 31 may
    // change, giving Z'FF111111', and the other eight must not spill into words[2].
    const int32_t from = -1, frompos = 0, len = 16, topos = 24;
    // Called directly and not through the wrapper, whose local TO has no neighbours that could be
    // inspected.
    for_jmvbits(&from, &frompos, &len, &words[1], &topos);
    EXPECT_EQ(static_cast<int32_t>(0xFF111111), words[1]);
    EXPECT_EQ(0, words[0]);
    EXPECT_EQ(0, words[2]);
}

// Arguments of the for_ family may lie at any byte address.
TEST(BitIntrinsics, ForFamilyReadsUnalignedArguments) {
    // The aligned start makes the offsets below reliably misaligned: 1, 6 and 11 leave remainders
    // 1, 2 and 3 modulo 4, and 17 and 25 leave 1 modulo 8. The fields do not overlap.
    alignas(8) unsigned char record[40] = {};
    const int32_t i = 0x00F0F000, pos = 12, len = 8;
    // The values are copied in bytewise because storing through a misaligned int32_t pointer is
    // undefined behaviour in C++.
    std::memcpy(record + 1, &i, 4);
    std::memcpy(record + 6, &pos, 4);
    std::memcpy(record + 11, &len, 4);
    // Shifting Z'00F0F000' right by 12 leaves Z'F0F', and its low eight bits are Z'0F'.
    EXPECT_EQ(0x0F, for_jibits(reinterpret_cast<const int32_t*>(record + 1),
                               reinterpret_cast<const int32_t*>(record + 6),
                               reinterpret_cast<const int32_t*>(record + 11)));
    // Bit 40 lies beyond the low 32 bits, so a routine reading only half of the value would answer
    // false.
    const int64_t k = int64_t{1} << 40, kpos = 40;
    std::memcpy(record + 17, &k, 8);
    std::memcpy(record + 25, &kpos, 8);
    EXPECT_EQ(-1, for_bktest(reinterpret_cast<const int64_t*>(record + 17),
                             reinterpret_cast<const int64_t*>(record + 25)));
}

// _FX family: positions and counts are the low byte of their argument, and a position
// from the width upwards names no bit.
TEST(BitIntrinsics, FxFamilyCountsAndPositionsOutOfRange) {
    // Compared with the for_ family, IBSET and IBCLR here leave the value unchanged for a position
    // outside it, and IBITS cuts a long field at the top: 40 bits from position 4 give the 28 that
    // exist, Z'0FFFFFFF'. ISHA by more than the width leaves only sign copies, so -8 becomes -1
    // and 8 becomes 0. ISHC takes the count modulo the width, so 33 turns like 1 and Z'80000001'
    // becomes 3.
    struct {
        const char* statement;
        long long got, want;
    } cases[] = {
        {"ISHA(-8, -1)", fx_count(_FXISHA4)({-8, -1}), -4},
        {"ISHA(-8, -40)", fx_count(_FXISHA4)({-8, -40}), -1},
        {"ISHA(8, -40)", fx_count(_FXISHA4)({8, -40}), 0},
        {"ISHA(1, 40)", fx_count(_FXISHA4)({1, 40}), 0},
        {"ISHA(-8_2, 1)", fx_count(_FXISHA2)({-8, 1}), -16},
        {"ISHA(-8_2, -16)", fx_count(_FXISHA2)({-8, -16}), -1},
        {"ISHFT(-8, -1)", fx_count(_FXISHFT4)({-8, -1}), 2147483644},
        {"ISHFT(-8, 32)", fx_count(_FXISHFT4)({-8, 32}), 0},
        {"ISHFT(-1_8, -64)", fx_count(_FXISHFT8)({-1, -64}), 0},
        {"ISHFT(-1_8, -63)", fx_count(_FXISHFT8)({-1, -63}), 1},
        {"ISHL(-1_2, -15)", fx_count(_FXISHL2)({-1, -15}), 1},
        {"ISHL(-1_2, 16)", fx_count(_FXISHL2)({-1, 16}), 0},
        {"ISHFT(1, Z'101'): the low byte counts", fx_count(_FXISHFT4)({1, 0x101}), 2},
        {"ISHFT(4, Z'1FF'): the low byte is -1", fx_count(_FXISHFT4)({4, 0x1FF}), 2},
        {"ISHC(Z'80000001', 1)", fx_count(_FXISHC4)({static_cast<int32_t>(0x80000001), 1}), 3},
        {"ISHC(Z'80000001', -1)", fx_count(_FXISHC4)({static_cast<int32_t>(0x80000001), -1}), static_cast<int32_t>(0xC0000000)},
        {"ISHC(Z'80000001', 33)", fx_count(_FXISHC4)({static_cast<int32_t>(0x80000001), 33}), 3},
        {"ISHC(Z'80000001', -33)", fx_count(_FXISHC4)({static_cast<int32_t>(0x80000001), -33}), static_cast<int32_t>(0xC0000000)},
        {"ISHC(Z'8001'_2, 4)", fx_count(_FXISHC2)({static_cast<int16_t>(0x8001), 4}), 0x0018},
        {"IBSET(5, 32)", fx_count(_FXIBSET4)({5, 32}), 5},
        {"IBSET(5, -1)", fx_count(_FXIBSET4)({5, -1}), 5},
        {"IBCLR(5_8, 64)", fx_count(_FXIBCLR8)({5, 64}), 5},
        {"IBCLR(5_8, 2)", fx_count(_FXIBCLR8)({5, 2}), 1},
        {"IBCHNG(5, 0)", fx_count(_FXIBCHNG4)({5, 0}), 4},
        {"IBCHNG(5, 40)", fx_count(_FXIBCHNG4)({5, 40}), 5},
        {"IBCHNG(0_2, 15)", fx_count(_FXIBCHNG2)({0, 15}), -32768},
        {"BTEST(-1, 32)", fx_count(_FXBTEST4)({-1, 32}), 0},
        {"BTEST(-1_8, 63)", fx_count(_FXBTEST8)({-1, 63}), -1},
        {"IBITS(-1, 32, 4)", fx_counts(_FXIBITS4)({-1, 32, 4}), 0},
        {"IBITS(-1, 4, 40): every bit from 4 up", fx_counts(_FXIBITS4)({-1, 4, 40}), 0x0FFFFFFF},
        {"IBITS(-1_2, 8, 16)", fx_counts(_FXIBITS2)({-1, 8, 16}), 0xFF},
        {"IBITS(-1_8, 60, 8)", fx_counts(_FXIBITS8)({-1, 60, 8}), 0xF},
        {"IBITS(-1, 4, 0)", fx_counts(_FXIBITS4)({-1, 4, 0}), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.statement;
}

// Each _FXI entry computes what its _FX entry does, for every count a byte can hold.
TEST(BitIntrinsics, FastTwinsMatchTheirFxEntries) {
    // Both callables of a pair use the same wrapper, so any difference in results comes from the
    // routines themselves.
    struct twin {
        const char* name;
        call fx, fxi;
    } twins[] = {
        {"IBITS2", fx_counts(_FXIBITS2), fx_counts(_FXIIBITS2)},
        {"IBITS4", fx_counts(_FXIBITS4), fx_counts(_FXIIBITS4)},
        {"IBITS8", fx_counts(_FXIBITS8), fx_counts(_FXIIBITS8)},
        {"IBSET2", fx_count(_FXIBSET2), fx_count(_FXIIBSET2)},
        {"IBSET4", fx_count(_FXIBSET4), fx_count(_FXIIBSET4)},
        {"IBSET8", fx_count(_FXIBSET8), fx_count(_FXIIBSET8)},
        {"IBCLR2", fx_count(_FXIBCLR2), fx_count(_FXIIBCLR2)},
        {"IBCLR4", fx_count(_FXIBCLR4), fx_count(_FXIIBCLR4)},
        {"IBCLR8", fx_count(_FXIBCLR8), fx_count(_FXIIBCLR8)},
        {"IBCHNG2", fx_count(_FXIBCHNG2), fx_count(_FXIIBCHNG2)},
        {"IBCHNG4", fx_count(_FXIBCHNG4), fx_count(_FXIIBCHNG4)},
        {"BTEST2", fx_count(_FXBTEST2), fx_count(_FXIBTEST2)},
        {"BTEST4", fx_count(_FXBTEST4), fx_count(_FXIBTEST4)},
        {"BTEST8", fx_count(_FXBTEST8), fx_count(_FXIBTEST8)},
        {"ISHFT2", fx_count(_FXISHFT2), fx_count(_FXIISHFT2)},
        {"ISHFT4", fx_count(_FXISHFT4), fx_count(_FXIISHFT4)},
        {"ISHFT8", fx_count(_FXISHFT8), fx_count(_FXIISHFT8)},
        {"ISHL2", fx_count(_FXISHL2), fx_count(_FXIISHL2)},
        {"ISHL4", fx_count(_FXISHL4), fx_count(_FXIISHL4)},
        {"ISHA2", fx_count(_FXISHA2), fx_count(_FXIISHA2)},
        {"ISHA4", fx_count(_FXISHA4), fx_count(_FXIISHA4)},
        {"ISHC2", fx_count(_FXISHC2), fx_count(_FXIISHC2)},
        {"ISHC4", fx_count(_FXISHC4), fx_count(_FXIISHC4)},
        {"IAND2", fx_binary(_FXIAND2), fx_binary(_FXIIAND2)},
        {"IAND4", fx_binary(_FXIAND4), fx_binary(_FXIIAND4)},
        {"IAND8", fx_binary(_FXIAND8), fx_binary(_FXIIAND8)},
        {"IOR2", fx_binary(_FXIOR2), fx_binary(_FXIIOR2)},
        {"IOR4", fx_binary(_FXIOR4), fx_binary(_FXIIOR4)},
        {"IOR8", fx_binary(_FXIOR8), fx_binary(_FXIIOR8)},
        {"IEOR2", fx_binary(_FXIEOR2), fx_binary(_FXIIEOR2)},
        {"IEOR4", fx_binary(_FXIEOR4), fx_binary(_FXIIEOR4)},
        {"IEOR8", fx_binary(_FXIEOR8), fx_binary(_FXIIEOR8)},
        {"NOT2", fx_unary(_FXNOT2), fx_unary(_FXINOT2)},
        {"NOT4", fx_unary(_FXNOT4), fx_unary(_FXINOT4)},
        {"NOT8", fx_unary(_FXNOT8), fx_unary(_FXINOT8)},
    };
    // Each kind sees only its low bits of these: INT64_MIN is 0 for the 16-bit and 32-bit entries,
    // and -0x7FFF is Z'8001' for 16 bits, with both end bits set.
    const long long values[] = {0, 1, -1, 0x5A5A, -0x7FFF, 0x12345678, INT64_MIN, 0x0123456789ABCDEFll};
    for (const twin& t : twins)
        for (long long v : values)
            for (int count = -128; count < 128; count += 3) {
                // One list serves all shapes: NOT reads the first value, shifts and logical
                // operations two, and IBITS all three. Counts go in steps of three from -128 and
                // end exactly at 127. The remainder keeps the sign of its dividend, so lengths are
                // negative as well as positive: count -128 gives -896 % 130, which is -116.
                const arguments a = {v, count, (count * 7) % 130};
                ASSERT_EQ(t.fx(a), t.fxi(a)) << t.name << " of " << v << " with " << count;
            }
}

// IBITS by value shifts arithmetically, so the bits above the integer are its sign.
TEST(BitIntrinsics, IbitsByValue) {
    // -16 shifted right by 2 is -4, whose low three bits are 100, or 4.
    EXPECT_EQ(4, _FIibits4(-16, 2, 3));
    // Z'8000' is -32768 in 16 bits, and shifted right by 12 it is -8. Its low eight bits are
    // Z'F8', or 248, where a shift filling with zeros would give 8.
    EXPECT_EQ(248, _FIibits2(static_cast<int16_t>(0x8000), 12, 8));
    // The field reaches 8 bits past the integer and is filled with sign copies; the sixteen ones
    // are then read as a signed 16-bit result, -1.
    EXPECT_EQ(-1, _FIibits2(-1, 8, 16));
    EXPECT_EQ(0, _FIibits4(-1, 4, 0));
    // With the position beyond the integer only the sign is left to extract, and a length of 32
    // keeps every copy of it.
    EXPECT_EQ(-1, _FIibits4(-1, 40, 32));
    // Only the kind's own bits of the 32-bit slot are the value.
    EXPECT_EQ(15, _FIibits1(0x12345680, 7, 4));
    EXPECT_EQ(0x7F, _FIibits1(0x7F, 0, 8));
}

// ISHFTC by value on 8, 16 or 32 bits.
TEST(BitIntrinsics, IshftcByValue) {
    // Only the low SIZE bits turn. Four ones turn into themselves, so this result also shows that
    // nothing leaks into bit 4 and above.
    EXPECT_EQ(0x0F, ishftc(0x0F, 2, 4, 32));
    EXPECT_EQ(0x08, ishftc(0x01, -1, 4, 32));
    // The digits above the field stay: only the last one turns, from 0001 to 1000.
    EXPECT_EQ(0x1238, ishftc(0x1231, -1, 4, 32));
    EXPECT_EQ(3, ishftc(-127, 1, 8, 8));    // 0x81 turns to 0x03
    EXPECT_EQ(-128, ishftc(0x40, 1, 8, 8));  // sign-extended from bit 7
    EXPECT_EQ(-32768, ishftc(0x4000, 1, 16, 16));
    // A shift equal to SIZE is still allowed, and bit 7 lies outside the field and remains 0, so
    // the result is positive.
    EXPECT_EQ(0x7F, ishftc(0x7F, 7, 7, 8));  // a shift of SIZE turns the field fully
}

// SIZE must be from 1 to the width, and SHIFT may not exceed SIZE in magnitude. These same values
// are harmless in for_jishftc, which reduces the shift or returns its argument. The case with SIZE
// 0 and SHIFT 1 breaks both rules and reports 712, so SIZE is checked first.
TEST(BitIntrinsicsErrors, IshftcSizeAndShiftOutOfRangeEndTheProgram) {
    struct {
        int32_t i, shift, size, bits;
        const char* line;
        int number;
    } cases[] = {
        {1, 1, 33, 32, "zizidi: severe (712): SIZE argument (33) to ISHFTC intrinsic out of range\r\n", 712},
        {1, 1, 0, 32, "zizidi: severe (712): SIZE argument (0) to ISHFTC intrinsic out of range\r\n", 712},
        {1, 1, 9, 8, "zizidi: severe (712): SIZE argument (9) to ISHFTC intrinsic out of range\r\n", 712},
        {1, 5, 4, 32, "zizidi: severe (713): SHIFT argument (5) to ISHFTC intrinsic out of range\r\n", 713},
        {1, -5, 4, 16, "zizidi: severe (713): SHIFT argument (-5) to ISHFTC intrinsic out of range\r\n", 713},
    };
    for (const auto& c : cases) {
        // Printing the result makes a call that wrongly returns visible: its number would appear
        // in the output, which is expected to be empty.
        test::child_result r = test::run_to_severe_end([&] {
            std::printf("%d\n", ishftc(c.i, c.shift, c.size, c.bits));
        });
        EXPECT_EQ(c.line, r.err);
        EXPECT_EQ("", r.out);
        // An exit status may keep only its low eight bits, so 712 is seen as 200 and 713 as 201;
        // the full number is checked through the message.
        EXPECT_EQ(c.number & 0xFF, r.exit_code);
    }
}

}  // namespace
}  // namespace vornmd
