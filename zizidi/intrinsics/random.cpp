// RANDOM_NUMBER and RANDOM_SEED over L'Ecuyer's combined multiplicative generator with the
// seeds in the per-thread block; RAN, RANDU, IRAN2 and JRAN2 over the caller's own seeds.
#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/core/real_rounding.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// The two multiplicative generators: modulus, multiplier and Schrage's quotient m / a.
struct lcg {
    int32_t modulus;
    int32_t multiplier;
    int32_t quotient;
};
constexpr lcg first_lcg = {2147483563, 40014, 53668};
constexpr lcg second_lcg = {2147483399, 40692, 52774};
// A seed lies in 1 .. modulus - 1.
constexpr uint32_t first_seed_limit = 2147483562u;
constexpr uint32_t second_seed_limit = 2147483398u;
// What a seed too large even after one reduction becomes: the value plus this (wrapping).
constexpr uint32_t first_seed_wrap = 172u;
constexpr uint32_t second_seed_wrap = 500u;
constexpr double inverse_first_modulus = 4.65661305739176e-10;  // the double nearest 1 / m1
constexpr double two_to_minus_31 = 0x1p-31;

// a × s − m × (s / q) with 32-bit wrap-around equals Schrage's a × (s mod q) − r × (s / q),
// which lies strictly between −m and m.
int32_t lcg_step(int32_t seed, const lcg& g) {
    const uint32_t wrapped = static_cast<uint32_t>(g.multiplier) * static_cast<uint32_t>(seed) -
                             static_cast<uint32_t>(g.modulus) * static_cast<uint32_t>(seed / g.quotient);
    int32_t next = static_cast<int32_t>(wrapped);
    if (next < 0) next += g.modulus;
    return next;
}

// The seed words are shared by every thread in reentrancy modes 0 and 1, without a lock.
uint32_t load_seed(const uint32_t* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
void store_seed(uint32_t* word, uint32_t value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

uint32_t* seed_words() {
    thread_state* state = nullptr;
    if (for_status failed = get_thread_state(&state)) {
        for__signal(failed, 0);
        return nullptr;
    }
    return state->random_seed;
}

// The next value of the combined generator: 1 .. m1 − 1, or 0 without a thread block.
int32_t next_combined(uint32_t* seeds) {
    const int32_t s1 = lcg_step(static_cast<int32_t>(load_seed(&seeds[0])), first_lcg);
    const int32_t s2 = lcg_step(static_cast<int32_t>(load_seed(&seeds[1])), second_lcg);
    store_seed(&seeds[0], static_cast<uint32_t>(s1));
    store_seed(&seeds[1], static_cast<uint32_t>(s2));
    int32_t z = s1 - s2;
    if (z < 1) z += first_lcg.modulus - 1;
    return z;
}

// A seed value brought into 1 .. limit, as unsigned 32-bit numbers.
uint32_t seed_in_range(uint32_t value, uint32_t limit, uint32_t wrap) {
    if (value == 0) return limit;
    if (value <= limit) return value;
    const uint32_t reduced = value - limit;
    return reduced <= limit ? reduced : value + wrap;
}

// Stores both words until both read back as meant: another thread sharing the process
// block may write between the two stores.
void put_seeds(uint32_t* seeds, uint32_t s1, uint32_t s2) {
    do {
        store_seed(&seeds[0], s1);
        store_seed(&seeds[1], s2);
    } while (load_seed(&seeds[0]) != s1 || load_seed(&seeds[1]) != s2);
}

// RANDU's step on the 31-bit value made of a high and a low 16-bit half. A zero low half
// restarts from the next high half; the value stays within 31 bits, so the halves remain a
// valid seed.
constexpr uint32_t randu_multiplier = 65539u;
constexpr uint32_t randu_restart_low = 3u;
constexpr uint32_t thirty_one_bits = 0x7FFFFFFFu;
constexpr double randu_scale = 4.6566129e-10;
constexpr float largest_below_one = 0x1.fffffep-1f;

float randu_step(uint16_t* high, uint16_t* low) {
    uint32_t next;
    if (*low == 0)
        next = ((static_cast<uint32_t>(*high) + 1u) * 65536u + randu_restart_low) & thirty_one_bits;
    else
        next = ((static_cast<uint32_t>(*high) * 65536u + *low) * randu_multiplier) & thirty_one_bits;
    *low = static_cast<uint16_t>(next);
    *high = static_cast<uint16_t>(next >> 16);
    // The scale is a little above 2^-31: the top values would round to 1.0, which the
    // generator never returns.
    const float value = rounded(static_cast<float>(product_rounded_once(next, randu_scale)));
    return value < 1.0f ? value : largest_below_one;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT double for_random_number(void) {
    uint32_t* seeds = seed_words();
    if (seeds == nullptr) return 0.0;
    return product_rounded_once(static_cast<uint32_t>(next_combined(seeds)), inverse_first_modulus);
}

FOR_EXPORT float for_random_number_single(void) {
    uint32_t* seeds = seed_words();
    if (seeds == nullptr) return 0.0f;
    // Exact in double; one rounding to single. The largest value stays below 1.
    return rounded(static_cast<float>(next_combined(seeds) * two_to_minus_31));
}

FOR_EXPORT int32_t for_random_seed_bit_size(void) { return 64; }

FOR_EXPORT void for_random_seed_put(const int32_t* seed) {
    uint32_t* seeds = seed_words();
    if (seeds == nullptr) return;
    uint32_t s1, s2;
    if (seed != nullptr) {
        s1 = static_cast<uint32_t>(seed[0]);
        s2 = static_cast<uint32_t>(seed[1]);
    } else {
        // From the clock: the calendar seconds plus the processor clock, halves exchanged,
        // and the same rotated left by four bits.
        const uint32_t t = static_cast<uint32_t>(plat::calendar_seconds()) +
                           static_cast<uint32_t>(plat::processor_clock());
        s1 = (t << 16) | (t >> 16);
        s2 = (s1 << 4) | (s1 >> 28);
    }
    put_seeds(seeds, seed_in_range(s1, first_seed_limit, first_seed_wrap),
              seed_in_range(s2, second_seed_limit, second_seed_wrap));
}

FOR_EXPORT void for_random_seed_get(int32_t* seed) {
    uint32_t* seeds = seed_words();
    if (seeds == nullptr) return;
    uint32_t s1, s2;
    do {
        s1 = load_seed(&seeds[0]);
        s2 = load_seed(&seeds[1]);
    } while (load_seed(&seeds[0]) != s1 || load_seed(&seeds[1]) != s2);
    seed[0] = static_cast<int32_t>(s1);
    seed[1] = static_cast<int32_t>(s2);
}

FOR_EXPORT float for_ran_(int32_t* seed) {
    const uint32_t next = static_cast<uint32_t>(*seed) * 69069u + 1u;
    *seed = static_cast<int32_t>(next);
    return static_cast<float>(next >> 8) * 0x1p-24f;  // the top 24 bits as a fraction
}

FOR_EXPORT void for_randu_(int16_t* high, int16_t* low, float* result) {
    uint16_t h = static_cast<uint16_t>(*high), l = static_cast<uint16_t>(*low);
    *result = randu_step(&h, &l);
    *high = static_cast<int16_t>(h);
    *low = static_cast<int16_t>(l);
}

FOR_EXPORT float for_iran2_(int16_t* high, int16_t* low) {
    uint16_t h = static_cast<uint16_t>(*high), l = static_cast<uint16_t>(*low);
    const float value = randu_step(&h, &l);
    *high = static_cast<int16_t>(h);
    *low = static_cast<int16_t>(l);
    return value;
}

// INTEGER(4) seed variables of which the low 16 bits are the halves; the upper bits stay.
FOR_EXPORT float for_jran2_(int32_t* high, int32_t* low) {
    uint16_t h = static_cast<uint16_t>(*high), l = static_cast<uint16_t>(*low);
    const float value = randu_step(&h, &l);
    *high = static_cast<int32_t>((static_cast<uint32_t>(*high) & 0xFFFF0000u) | h);
    *low = static_cast<int32_t>((static_cast<uint32_t>(*low) & 0xFFFF0000u) | l);
    return value;
}

}  // extern "C"
