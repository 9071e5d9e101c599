/* The growing text of one formatting call: one heap block that doubles when
 * full, with a sticky failure once the text would not fit an int. */
#include "zo_format.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

enum { ZO_TEXT_FIRST_CAP = 64 };

void zo_fmt_text_init(t_text *t) {
    t->data = (char *)zo_malloc(ZO_TEXT_FIRST_CAP);
    t->data[0] = '\0';
    t->len = 0;
    t->cap = ZO_TEXT_FIRST_CAP;
    t->failed = 0;
}

/* realloc keeps large blocks cheap to grow; when it fails, zo_malloc takes
 * the same request so the process ends exactly as every allocation does. */
static void zo_fmt_text_grow(t_text *t, size_t need) {
    size_t cap = t->cap * 2 > need ? t->cap * 2 : need;
    char *block = (char *)realloc(t->data, cap);
    if (!block) {
        block = (char *)zo_malloc(cap);
        memcpy(block, t->data, t->len + 1);
        free(t->data);
    }
    t->data = block;
    t->cap = cap;
}

/* Returns room bytes at the end of the text for a piece of at least min_len
 * characters, or null when the text would then pass INT_MAX. Checked before
 * growing, so a field that cannot fit is never allocated. */
char *zo_fmt_text_room(t_text *t, size_t min_len, size_t room) {
    if (t->failed || min_len > (size_t)INT_MAX - t->len) {
        t->failed = 1;
        return 0;
    }
    if (room > t->cap - t->len)
        zo_fmt_text_grow(t, t->len + room);
    return t->data + t->len;
}

/* Takes n characters already written (and terminated) at the end of the text. */
void zo_fmt_text_commit(t_text *t, size_t n) {
    if (n > (size_t)INT_MAX - t->len) {
        t->failed = 1;
        return;
    }
    t->len += n;
}

void zo_fmt_text_append(t_text *t, const char *s, size_t n) {
    char *tail = zo_fmt_text_room(t, n, n + 1);
    if (!tail)
        return;
    memcpy(tail, s, n);
    tail[n] = '\0';
    t->len += n;
}

/* Hands the block to *ret (the caller releases it with zo_strdel) and returns
 * its length; a failed text is released, *ret untouched, errno EOVERFLOW. */
int zo_fmt_text_finish(t_text *t, char **ret) {
    if (t->failed) {
        free(t->data);
        t->data = 0;
        errno = EOVERFLOW;
        return -1;
    }
    *ret = t->data;
    t->data = 0;
    return (int)t->len;
}
