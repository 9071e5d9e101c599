/* SPDX-License-Identifier: MIT */
/* A C program built against the installed library with gcc and the flags
 * that pkg-config gives for zo. */
#include <zo.h>

int main(void) {
    char *text = 0;
    int n = zo_asprintf(&text, "%s %d %#x [%-4s] {gre}ok{eoc}", "c consumer", -42, 255, "ab");
    zo_printf("%s (%d bytes)\n", text, n);
    zo_strdel(&text);
    return text == 0 ? 0 : 1;
}
