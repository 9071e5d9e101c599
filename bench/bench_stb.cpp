// SPDX-License-Identifier: MIT
// The stb_sprintf peer: its implementation lives in this one file, wrapped to
// return an owned string (asprintf's contract) or to write to a descriptor.
#define STB_SPRINTF_IMPLEMENTATION
// stb writes digit pairs through unaligned pointers, which UBSan reports; the
// sanitized build (ZO_SANITIZE, ASan with UBSan) takes stb's aligned road.
#if defined(__SANITIZE_ADDRESS__)
#define STB_SPRINTF_NOUNALIGNED
#endif
#include <stb/stb_sprintf.h>

#include "bench.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// stb formats into a buffer of STB_SPRINTF_MIN bytes and calls back each time
// it fills: the first one is on the stack, the text then goes on straight into
// a heap block that grows as stb asks for room. Each text is formatted once.
typedef struct s_stb_text {
    char local[STB_SPRINTF_MIN];
    char *heap;
    size_t used; // bytes of the text in heap
    size_t size; // of heap
} t_stb_text;

// Takes the len bytes stb wrote at buf and returns room for the next ones.
static char *stb_take(const char *buf, void *user, int len) {
    t_stb_text *t = (t_stb_text *)user;
    size_t need = t->used + (size_t)len + STB_SPRINTF_MIN + 1;
    if (need > t->size) {
        t->size = t->size ? t->size : STB_SPRINTF_MIN;
        while (t->size < need)
            t->size *= 2;
        t->heap = (char *)realloc(t->heap, t->size);
        if (!t->heap)
            abort();
    }
    if (buf == t->local)
        memcpy(t->heap + t->used, buf, (size_t)len);
    t->used += (size_t)len;
    return t->heap + t->used;
}

// The text as a terminated heap string of *len bytes.
static char *stb_vformat(int *len, const char *format, va_list ap) {
    t_stb_text t;
    t.heap = NULL;
    t.used = 0;
    t.size = 0;
    *len = stbsp_vsprintfcb(stb_take, &t, t.local, format, ap);
    if (!t.heap)
        stb_take(t.local, &t, 0);
    t.heap[t.used] = '\0';
    return t.heap;
}

int stb_asprintf(char **out, const char *format, ...) {
    int len;
    va_list ap;
    va_start(ap, format);
    *out = stb_vformat(&len, format, ap);
    va_end(ap);
    return len;
}

int stb_dprintf(int fd, const char *format, ...) {
    int len;
    va_list ap;
    va_start(ap, format);
    char *s = stb_vformat(&len, format, ap);
    va_end(ap);
    if (write(fd, s, (size_t)len) < 0)
        len = -1;
    free(s);
    return len;
}
