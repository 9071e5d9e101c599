// SPDX-License-Identifier: MIT
/* Reading decimal text: digit test and zo_atoi. */
#include "zo.h"

#include <stdint.h>

/* Returns the digit character itself, not 1. */
int zo_isdigit(int c) {
    int byte = c & 0xff;
    return byte >= '0' && byte <= '9' ? byte : 0;
}

static int zo_is_atoi_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/* Wraps modulo 2^32 instead of detecting overflow; one sign, directly
 * followed by a digit, or the result is 0. */
int zo_atoi(const char *s) {
    if (!s)
        return 0;
    while (zo_is_atoi_space(*s))
        s++;
    uint32_t sign = 1;
    if (*s == '+' || *s == '-') {
        if (!zo_isdigit(s[1]))
            return 0;
        sign = *s == '-' ? (uint32_t)-1 : 1;
        s++;
    }
    uint32_t value = 0;
    for (; zo_isdigit(*s); s++)
        value = value * 10u + (uint32_t)(*s - '0');
    return (int)(int32_t)(sign * value);
}
