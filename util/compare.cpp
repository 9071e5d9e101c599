// SPDX-License-Identifier: MIT
/* Comparing and searching strings; bytes compare as unsigned values. */
#include "zo.h"

// A null on either side gives 1, even when both are null, so zo_strequ reports two nulls as
// different.
int zo_strcmp(const char *a, const char *b) {
    if (!a || !b)
        return 1;
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    while (*x && *x == *y) {
        x++;
        y++;
    }
    return *x - *y;
}

int zo_strncmp(const char *a, const char *b, int n) {
    const unsigned char *x = (const unsigned char *)a;
    const unsigned char *y = (const unsigned char *)b;
    for (int i = 0; i < n; i++) {
        // Two terminators also stop here, with 0, so nothing past the strings' end is read.
        if (x[i] != y[i] || !x[i])
            return x[i] - y[i];
    }
    return 0;
}

int zo_strequ(const char *a, const char *b) {
    return zo_strcmp(a, b) == 0;
}

char *zo_strchr(const char *s, int c) {
    if (!s)
        return 0;
    char ch = (char)c;
    for (;; s++) {
        // Tested before the terminator, so searching for 0 returns the end's address, not null.
        if (*s == ch)
            return (char *)s;
        if (!*s)
            return 0;
    }
}
