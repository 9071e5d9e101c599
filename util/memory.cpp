// SPDX-License-Identifier: MIT
/* Memory blocks: the one allocation road of the library (zo_malloc, which
 * ends the process on failure), zeroing, copying, freeing and regrowing. */
#include "zo.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Never returns null: 0 bytes still yields a real block, and a failure writes
 * the system's message on descriptor 2 (one write, no newline) and exits with
 * the error number read again after that write, so a message that could not
 * be written shows in the status (EBADF with descriptor 2 closed). ENOMEM
 * stands for an error number of 0. */
void *zo_malloc(size_t n) {
    void *p = malloc(n ? n : 1);
    if (p)
        return p;
    errno = errno ? errno : ENOMEM;
    zo_putstr_fd(strerror(errno), 2);
    exit(errno);
}

void *zo_memalloc(size_t n) {
    void *p = zo_malloc(n);
    zo_bzero(p, n);
    return p;
}

void zo_bzero(void *p, size_t n) {
    if (n)
        memset(p, 0, n);
}

static int zo_ranges_overlap(const unsigned char *d, const unsigned char *s, size_t n) {
    uintptr_t a = (uintptr_t)d;
    uintptr_t b = (uintptr_t)s;
    return a < b ? b - a < n : a - b < n;
}

/* Same result as the ascending byte-by-byte copy, also for overlapping
 * ranges (where a dst above src repeats src's leading bytes). */
void *zo_memcpy(void *dst, const void *src, size_t n) {
    unsigned char *d = (unsigned char *)dst;
    const unsigned char *s = (const unsigned char *)src;
    if (n == 0 || d == s)
        return dst;
    if (!zo_ranges_overlap(d, s, n))
        return memcpy(dst, src, n);
    for (size_t i = 0; i < n; i++)
        d[i] = s[i];
    return dst;
}

void zo_memdel(void **ap) {
    if (!ap || !*ap)
        return;
    free(*ap);
    *ap = 0;
}

/* New zeroed block of n bytes (1 when n <= 0) holding as much of s as fits
 * before a terminator; s is freed, the caller must take the result. */
char *zo_realloc(char *s, int n) {
    size_t size = n > 0 ? (size_t)n : 1;
    char *block = (char *)zo_memalloc(size);
    size_t len = zo_strlen(s);
    zo_memcpy(block, s, len < size ? len : size - 1);
    zo_memdel((void **)&s);
    return block;
}
