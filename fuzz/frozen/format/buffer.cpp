// SPDX-License-Identifier: MIT
/* The growing text of one formatting call: it starts in the caller's frame
 * and moves to one heap block that doubles when full, with a sticky failure
 * once the text would not fit an int. */
#include "zo_format.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

void zo_fmt_text_init(t_text *t) {
    t->data = t->local;
    t->data[0] = '\0';
    t->len = 0;
    t->cap = sizeof t->local;
    t->failed = 0;
}

static int zo_fmt_text_on_heap(const t_text *t) {
    return t->data != t->local;
}

/* realloc keeps large blocks cheap to grow; when it fails, zo_malloc takes
 * the same request so the process ends exactly as every allocation does. */
void zo_fmt_text_grow(t_text *t, size_t need) {
    size_t cap = t->cap * 2 > need ? t->cap * 2 : need;
    char *block = zo_fmt_text_on_heap(t) ? (char *)realloc(t->data, cap) : 0;
    if (!block) {
        block = (char *)zo_malloc(cap);
        memcpy(block, t->data, t->len + 1);
        if (zo_fmt_text_on_heap(t))
            free(t->data);
    }
    t->data = block;
    t->cap = cap;
}

void zo_fmt_text_release(t_text *t) {
    if (zo_fmt_text_on_heap(t))
        free(t->data);
    t->data = t->local;
}

/* Hands the text to *ret as a heap string (the caller releases it with
 * zo_strdel; a text still in the frame gets a block of exactly its length
 * + 1) and returns its length; a failed text is released, *ret untouched,
 * errno EOVERFLOW. */
int zo_fmt_text_finish(t_text *t, char **ret) {
    if (t->failed) {
        zo_fmt_text_release(t);
        errno = EOVERFLOW;
        return -1;
    }
    if (zo_fmt_text_on_heap(t)) {
        *ret = t->data;
    } else {
        *ret = (char *)zo_malloc(t->len + 1);
        memcpy(*ret, t->data, t->len + 1);
    }
    t->data = t->local;
    return (int)t->len;
}
