/* A C program of a user's own on the installed library: a number converted to text, an
   environment variable set and read back by the portability routines (called as Fortran
   procedures are), and a warning diagnostic on standard error. */
#include <stdio.h>
#include <vornmd/vornmd.h>

int main(void) {
    double pi = 3.14159265358979;
    char text[9] = {0};
    /* F8.3 */
    int32_t status = cvt_ieee_t_to_text_ex(&pi, 8, 0, 3, 0, 0, CVT_FLOAT_F_FORM, text, 0, 0);
    printf("[%s] status %d\n", text, (int)status);

    static const char setting[] = "VORNMD_CONSUMER=installed";
    static const char name[] = "VORNMD_CONSUMER";
    char value[12];
    int32_t set = SETENVQQ(setting, (int32_t)sizeof setting - 1);
    int32_t length = GETENVQQ(name, (int32_t)sizeof name - 1, value, (int32_t)sizeof value);
    printf("[%.12s] set %d, length %d\n", value, (int)set, (int)length);
    fflush(stdout);
    for_emit_diagnostic(0x08000000, "warning from %s", 0, "a C program");
    return 0;
}
