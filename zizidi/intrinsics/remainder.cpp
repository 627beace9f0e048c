// The processor's integer divide exception, raised on purpose for MOD by zero in the forms
// that use the processor's division unchecked.
#include "zizidi/intrinsics/remainder.hpp"

namespace vornmd::math {

int32_t processor_divide_by_zero(int32_t dividend) {
    int32_t quotient = dividend;
    int32_t zero = 0;
    // The divisor comes from a register the compiler cannot see through, so the division
    // is carried out and faults as compiled code's would.
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(zero) : "edx", "cc");
    return quotient;
}

}  // namespace vornmd::math
