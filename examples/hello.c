/* SPDX-License-Identifier: MIT */
/* The README's C quick start. */
#include <zo.h>

int main(void) {
    char *line = 0;
    int n = zo_asprintf(&line, "[%-6s] [%05d] [%#x] [%.3s]", "left", 42, 255, "abcdef");
    zo_printf("{gre}ok{eoc} %s is %d bytes\n", line, n);
    zo_strdel(&line);
    return 0;
}
