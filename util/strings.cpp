// SPDX-License-Identifier: MIT
/* Heap strings and in-place string editing: length, copy, append, prepend,
 * reverse, and the three functions that make new strings. */
#include "zo.h"

#include <string.h>

size_t zo_strlen(const char *s) {
    return s ? strlen(s) : 0;
}

char *zo_strcpy(char *dst, const char *src) {
    size_t len = zo_strlen(src);
    zo_memcpy(dst, src, len);
    dst[len] = '\0';
    return dst;
}

char *zo_strcat(char *dst, const char *src) {
    zo_strcpy(dst + zo_strlen(dst), src);
    return dst;
}

char *zo_strncat(char *dst, const char *src, size_t n) {
    char *end = dst + zo_strlen(dst);
    size_t i = 0;
    for (; i < n && src[i]; i++)
        end[i] = src[i];
    end[i] = '\0';
    return dst;
}

/* Prepends by shifting the old text up in place: no copy and no heap, so
 * a text of any length; dst must have room for both. */
char *zo_strcatf(char *dst, const char *src) {
    size_t add = zo_strlen(src);
    if (add == 0)
        return dst;
    memmove(dst + add, dst, zo_strlen(dst) + 1);
    memmove(dst, src, add);
    return dst;
}

char *zo_strrev(char *s) {
    size_t len = zo_strlen(s);
    for (size_t i = 0; i < len / 2; i++) {
        char c = s[i];
        s[i] = s[len - 1 - i];
        s[len - 1 - i] = c;
    }
    return s;
}

/* Block of n + 1 zero bytes. */
char *zo_strnew(size_t n) {
    return (char *)zo_memalloc(n + 1);
}

/* Block of exactly length + 1 bytes; null in, null out. */
char *zo_strdup(const char *s) {
    if (!s)
        return 0;
    size_t size = zo_strlen(s) + 1;
    return (char *)zo_memcpy(zo_malloc(size), s, size);
}

/* Block of la + lb + 2 bytes: the joined text keeps room for one more
 * character appended in place. */
char *zo_strjoin(const char *a, const char *b) {
    size_t la = zo_strlen(a);
    size_t lb = zo_strlen(b);
    char *s = zo_strnew(la + lb + 1);
    zo_memcpy(s, a, la);
    zo_memcpy(s + la, b, lb);
    return s;
}

void zo_strdel(char **as) {
    zo_memdel((void **)as);
}
