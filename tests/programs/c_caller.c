/* A plain C program calling the library: a C caller needs nothing beyond the header. */
#include <stdio.h>
#include <stdlib.h>
#include <vornmd/vornmd.h>

int main(void) {
    int inquire = 3;
    if (for_set_reentrancy(&inquire) != 2) {
        fprintf(stderr, "reentrancy mode is not the threaded default\n");
        return 1;
    }
    setenv("VORNMD_C_CALLER_SWITCH", "yes", 1);
    if (for_check_env_name("VORNMD_C_CALLER_SWITCH") != 1 || for_check_env_name(NULL) != 0) {
        fprintf(stderr, "for_check_env_name disagrees\n");
        return 1;
    }
    if (for_rtl_init_(NULL, NULL) != 1) {
        fprintf(stderr, "the library was not initialized at load\n");
        return 1;
    }
    /* K = 3 ** 4, M = MAX(4, 9, 9), Z = (0, 1) ** 2: the math entries from C. */
    for_complex8 i = {0.0f, 1.0f};
    for_complex8_pair square = cpowi(i, 2);
    if (ipowi(3, 4) != 81 || max_i(3, 4, 9, 9) != 9 || (uint32_t)square != 0xBF800000u) {
        fprintf(stderr, "the math entries disagree\n");
        return 1;
    }
    puts("c caller ok");
    return 0;
}
