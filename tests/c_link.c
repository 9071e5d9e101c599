/* SPDX-License-Identifier: MIT */
/* A C program using the library: must compile as C and link with the C driver. */
#include "zo.h"

int main(void) {
    char *s = 0;
    int n = zo_asprintf(&s, "x=%d %x %s", 42, 255, "bonjour");
    zo_putendl(s);
    zo_strdel(&s);
    return n == 15 ? 0 : 1;
}
