// The x87 caller of the tests on 32-bit x86 (see fi_call.hpp).
#include "fi_call.hpp"

#if defined(__i386__)

// Runs a routine on a hand-built x87 stack, with guards loaded beneath the operands so the caller
// can compare them afterwards. Being naked, it sets up its own frame, on which every offset from
// %ebp depends. %ebx holds the stack pointer across the call, so the routine must preserve %ebx
// and %ebp. Guards and operands together must fit eight registers. fnstenv masks exceptions as it
// stores, hence the fldenv that restores the environment.
extern "C" __attribute__((naked)) uint16_t vornmd_test_x87_call(
    void (*)(void), const long double*, int, long double*, int, const long double*, int,
    long double*, int) {
    // Arguments from 8(%ebp): routine, in, in_count, out, out_count, guards, guard_count,
    // guards_out, misalign.
    asm("push %ebp\n\t"
        "mov %esp, %ebp\n\t"
        "push %ebx\n\tpush %esi\n\tpush %edi\n\t"
        "mov 28(%ebp), %esi\n\tmov 32(%ebp), %ecx\n"
        "1:\n\ttest %ecx, %ecx\n\tjz 2f\n\tfldt (%esi)\n\tadd $12, %esi\n\tdec %ecx\n\tjmp 1b\n"
        "2:\n\tmov 12(%ebp), %esi\n\tmov 16(%ebp), %ecx\n"
        "3:\n\ttest %ecx, %ecx\n\tjz 4f\n\tfldt (%esi)\n\tadd $12, %esi\n\tdec %ecx\n\tjmp 3b\n"
        "4:\n\tmov %esp, %ebx\n\tand $-16, %esp\n\tsub 40(%ebp), %esp\n\t"
        "call *8(%ebp)\n\t"
        "mov %ebx, %esp\n\t"
        "mov 20(%ebp), %edi\n\tmov 24(%ebp), %ecx\n"
        "5:\n\ttest %ecx, %ecx\n\tjz 6f\n\tfstpt (%edi)\n\tadd $12, %edi\n\tdec %ecx\n\tjmp 5b\n"
        "6:\n\tmov 36(%ebp), %edi\n\tmov 32(%ebp), %ecx\n"
        "7:\n\ttest %ecx, %ecx\n\tjz 8f\n\tfstpt (%edi)\n\tadd $12, %edi\n\tdec %ecx\n\tjmp 7b\n"
        "8:\n\tsub $28, %esp\n\tfnstenv (%esp)\n\tmovzwl 8(%esp), %eax\n\tfldenv (%esp)\n\t"
        "add $28, %esp\n\t"
        "pop %edi\n\tpop %esi\n\tpop %ebx\n\tpop %ebp\n\tret\n\t");
}

#endif
