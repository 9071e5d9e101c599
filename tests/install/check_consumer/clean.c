/* SPDX-License-Identifier: MIT */
/* Checked clean by zo-check before it is compiled. */
#include <zo.h>

int main(void) {
    return zo_printf("%s %lu\n", "checked", (unsigned long)sizeof(long)) < 0;
}
