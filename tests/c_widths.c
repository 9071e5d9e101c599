/* SPDX-License-Identifier: MIT */
/* zo.h's width macros read each type whole on this target: zo's text is C's
 * own, <inttypes.h> spelling, for the largest value of each type. Also the
 * unit that tcc and a strict C99 compiler read. */
#include "zo.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    size_t size = (size_t)-1;
    uintptr_t address = (uintptr_t)-1;
    uint64_t big = UINT64_MAX;
    int object = 0;
    char zo[256];
    char c[256];
    zo_snprintf(zo, sizeof zo,
                "%" ZO_PRIuSIZE " %" ZO_PRIxSIZE " %" ZO_PRIuPTR " %" ZO_PRIxPTR " %" ZO_PRIu64
                " %" ZO_PRIx64 " %" ZO_PRIp " %d",
                size, size, address, address, big, big, (void *)&object, 7);
    snprintf(c, sizeof c,
             "%lu %lx %" PRIuPTR " %" PRIxPTR " %" PRIu64 " %" PRIx64 " 0x%" PRIxPTR " %d",
             (unsigned long)size, (unsigned long)size, address, address, big, big,
             (uintptr_t)(void *)&object, 7);
    if (strcmp(zo, c) != 0) {
        printf("zo:  %s\nlibc: %s\n", zo, c);
        return 1;
    }
    printf("ok %u-bit size_t\n", (unsigned)(sizeof size * 8));
    return 0;
}
