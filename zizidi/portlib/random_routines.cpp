// RANDOM, SEED and their support entries: one process-wide multiplicative generator
// (48271 modulo 2^31 - 1) under a lock of its own, apart from RANDOM_NUMBER's.
#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/core/real_rounding.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

constexpr int32_t modulus = 2147483647;
constexpr int32_t multiplier = 48271;
constexpr int32_t quotient = 44488;   // modulus / multiplier
constexpr int32_t remainder = 3399;   // modulus % multiplier
constexpr int32_t clock_seed_request = -1;
constexpr double inverse_modulus = 1.0 / 2147483647.0;
constexpr float largest_below_one = 0x1.fffffep-1f;

// The current state and the seed it started from.
struct generator {
    int32_t state;
    int32_t saved_seed;
};
generator shared_generator = {1, 1};

once_control lock_once = {0, 0};
plat::handle generator_lock = plat::no_handle;
void create_lock() { generator_lock = plat::mutex_create(); }

// Holds the generator's lock for a scope (the lock is made before its first use).
class generator_guard {
public:
    generator_guard() {
        run_once(&lock_once, create_lock);
        plat::mutex_wait(generator_lock);
    }
    ~generator_guard() { plat::mutex_release(generator_lock); }
    generator_guard(const generator_guard&) = delete;
    generator_guard& operator=(const generator_guard&) = delete;
};

int32_t load_state() { return __atomic_load_n(&shared_generator.state, __ATOMIC_RELAXED); }
void store_state(int32_t value) { __atomic_store_n(&shared_generator.state, value, __ATOMIC_RELAXED); }

// One step by Schrage's method; a zero state (which would stay zero) is taken as -1.
int32_t next_state() {
    generator_guard guard;
    int32_t state = load_state();
    if (state == 0) state = -1;
    state = multiplier * (state % quotient) - remainder * (state / quotient);
    if (state <= 0) state += modulus;
    store_state(state);
    return state;
}

void set_seed(int32_t seed) {
    generator_guard guard;
    store_state(seed);
    shared_generator.saved_seed = seed;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t __FFirand(void) { return next_state(); }

// The product rounds to 1.0 for the largest states; the result stays below 1.
FOR_EXPORT float __FFfrand(void) {
    const float value = rounded(static_cast<float>(next_state() * 0x1p-31));
    return value < 1.0f ? value : largest_below_one;
}

FOR_EXPORT double __FFdrand(void) {
    return product_rounded_once(static_cast<uint32_t>(next_state()), inverse_modulus);
}

FOR_EXPORT int32_t __FFgetseed(void) { return load_state(); }

FOR_EXPORT void __FFsetseed(int32_t seed) { set_seed(seed); }

FOR_EXPORT void __FFresetseed(void) {
    generator_guard guard;
    store_state(shared_generator.saved_seed);
}

FOR_EXPORT void FOR_FORTRAN_CALL RANDOM(float* result) { *result = __FFfrand(); }

// -1 asks for a seed from the clock: the calendar seconds plus the processor clock, its
// halves exchanged (the high half shifted arithmetically).
FOR_EXPORT void FOR_FORTRAN_CALL SEED(const int32_t* seed) {
    int32_t value = *seed;
    if (value == clock_seed_request) {
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(plat::calendar_seconds()) +
                                                 static_cast<uint32_t>(plat::processor_clock()));
        value = static_cast<int32_t>(static_cast<uint32_t>(sum >> 16) | (static_cast<uint32_t>(sum) << 16));
    }
    set_seed(value);
}

}  // extern "C"
