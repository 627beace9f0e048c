// The x87 register-stack entry of the _FI family on 32-bit x86: a thunk pops the operands
// into the arguments of a C++ body, saves whatever else the caller holds on the register
// stack, calls the body, and pushes the result back on top of the caller's registers.
#pragma once

#if defined(__i386__)

// The thunk's frame, at the stack pointer aligned to 16 bytes:
//   0    the body's arguments: 12 bytes per extended operand, then the result's address
//   64   the caller's x87 state (FNSAVE, 108 bytes)
//   176  the result: 12 bytes per part (real part first)
#define VORNMD_X87_ENTER                                                        \
    "push %ebp\n\t.cfi_adjust_cfa_offset 4\n\t.cfi_offset %ebp, -8\n\t"         \
    "mov %esp, %ebp\n\t.cfi_def_cfa_register %ebp\n\t"                          \
    "and $-16, %esp\n\tsub $208, %esp\n\t"
// After the operands are popped: save the rest and give the body the caller's control word.
#define VORNMD_X87_SAVE "fnsave 64(%esp)\n\tfldcw 64(%esp)\n\t"
// Back to the caller's registers, keeping the exception flags the body raised under masks.
#define VORNMD_X87_RESTORE                                                      \
    "fnstsw %ax\n\tandw 64(%esp), %ax\n\tandw $0x3f, %ax\n\torw %ax, 68(%esp)\n\t" \
    "frstor 64(%esp)\n\t"
#define VORNMD_X87_LEAVE "leave\n\t.cfi_def_cfa %esp, 4\n\t.cfi_restore %ebp\n\tret\n\t"
#define VORNMD_X87_RESULT_ADDRESS(offset) "lea 176(%esp), %eax\n\tmov %eax, " #offset "(%esp)\n\t"

// Operand counts 1, 2 and 4 (the last operand is ST(0) and goes to the last argument).
#define VORNMD_X87_POP_1 "fstpt 0(%esp)\n\t"
#define VORNMD_X87_POP_2 "fstpt 12(%esp)\n\tfstpt 0(%esp)\n\t"
#define VORNMD_X87_POP_4 "fstpt 36(%esp)\n\tfstpt 24(%esp)\n\tfstpt 12(%esp)\n\tfstpt 0(%esp)\n\t"

// A real result comes back in ST(0); a complex one through the result address, then is
// pushed imaginary part first, so that ST(0) holds the real part.
#define VORNMD_X87_THUNK_REAL(pop, body)                                          \
    VORNMD_X87_ENTER pop VORNMD_X87_SAVE "call " body "\n\tfstpt 176(%esp)\n\t"    \
        VORNMD_X87_RESTORE "fldt 176(%esp)\n\t" VORNMD_X87_LEAVE
#define VORNMD_X87_THUNK_COMPLEX(pop, address_offset, body)                       \
    VORNMD_X87_ENTER pop VORNMD_X87_RESULT_ADDRESS(address_offset) VORNMD_X87_SAVE \
        "call " body "\n\t" VORNMD_X87_RESTORE "fldt 188(%esp)\n\tfldt 176(%esp)\n\t" VORNMD_X87_LEAVE

// An exported thunk `name` around a body with the fixed assembler name `body` (a string).
#define VORNMD_X87_ENTRY(name, asm_text)                         \
    FOR_EXPORT __attribute__((naked)) void name(void) { asm(asm_text); }

#endif
