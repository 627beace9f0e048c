/* A first look at the library: issue a warning diagnostic the way a program would. */
#include <stdio.h>
#include <vornmd/vornmd.h>

int main(void) {
    int mode = 3;
    printf("reentrancy mode: %d\n", for_set_reentrancy(&mode));
    fflush(stdout); /* the diagnostic goes straight to standard error */
    /* kind 2: a warning, and the program goes on */
    for_emit_diagnostic(0x08000000, "this is a warning from %s", 0, "the example");
    printf("still running after the warning\n");
    return 0;
}
