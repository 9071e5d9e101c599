/* SPDX-License-Identifier: MIT */
/* zo-check stops this one: %zu reads 32 bits. */
#include <zo.h>

int main(void) {
    return zo_printf("%zu\n", sizeof(long)) < 0;
}
