// SPDX-License-Identifier: MIT
/* The text of one formatting call and its destinations: a growing text that
 * starts in the caller's frame and moves to one heap block that doubles when
 * full (handed over, or written and released), or the caller's fixed buffer.
 * One sticky failure, reported once, at the end. */
#include "zo_format.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

static int zo_fmt_text_on_heap(const t_text *t) {
    return t->data != t->local && !t->fixed && !t->grow;
}

/* realloc keeps large blocks cheap to grow; when it fails, zo_malloc takes
 * the same request so the process ends exactly as every allocation does. */
static void zo_fmt_text_resize(t_text *t, size_t cap, const t_text_piece *piece) {
    if (t->grow) {
        char *block = t->grow(t->owner, t->data, t->len, piece, cap);
        if (!block) {
            zo_fmt_text_fail(t); /* the owner holds no text that long */
            return;
        }
        t->data = block;
        t->cap = cap;
        return;
    }
    char *block = zo_fmt_text_on_heap(t) ? (char *)realloc(t->data, cap) : 0;
    if (!block) {
        block = (char *)zo_malloc(cap);
        memcpy(block, t->data, t->len);
        if (zo_fmt_text_on_heap(t))
            free(t->data);
    }
    zo_fmt_text_place(block + t->len, piece);
    t->data = block;
    t->cap = cap;
}

/* Doubles, or takes need when that is more, never past ZO_TEXT_CAP_MAX. A
 * block of the library's own counts the two bytes zo_fmt_text_finish wants
 * so that it moves nothing, and is rounded up to the room the C library's
 * allocator gives a block of that size anyway (blocks of 16k bytes with a
 * size_t header, the rest usable): the next short piece may fit without a
 * move, and no slack pushes a block into a larger size class (1,024 to 1,031
 * bytes of text would otherwise leave glibc's thread cache, which ends at
 * 1,032 on 64-bit targets). An owner's block (a std::string) holds its own
 * terminator in its last byte, the one that every text keeps past what it
 * stores: one byte past the text instead of two, so that block too stays in
 * the size class of the text it holds. */
static void zo_fmt_text_grow(t_text *t, size_t need, const t_text_piece *piece) {
    const size_t header = sizeof(size_t);
    const size_t past = t->grow ? 1 : 2;
    need = (((need + past + header) + 15) & ~(size_t)15) - header;
    size_t cap = t->cap * 2 > need ? t->cap * 2 : need;
    zo_fmt_text_resize(t, cap < ZO_TEXT_CAP_MAX ? cap : ZO_TEXT_CAP_MAX, piece);
}

/* From now on nothing fits; a fixed buffer is left holding the empty text,
 * as the other destinations store nothing after a failure. */
void zo_fmt_text_fail(t_text *t) {
    if (t->failed)
        return;
    if (t->fixed == ZO_TEXT_TERMINATED && t->cap > 0)
        t->data[0] = '\0';
    t->kept = t->len < t->cap ? t->len : (t->cap > 0 ? t->cap - 1 : 0);
    t->failed = 1;
    t->cap = 0;
}

/* What a text that moves for room alone stores past itself: nothing. */
static const t_text_piece g_fmt_no_piece = {0, 0, '\0', 0};

/* Room for n more characters, as zo_fmt_text_reserve grants it; a growing
 * text that moves takes piece along (at most n bytes), so it is stored
 * once, never over a block's fresh room first. */
static size_t zo_fmt_text_take_room(t_text *t, size_t n, const t_text_piece *piece) {
    if (t->failed)
        return 0;
    if (n > (size_t)INT_MAX - t->len) {
        zo_fmt_text_fail(t);
        return 0;
    }
    if (t->doomed)
        return 0;
    if (t->fixed)
        return t->len < t->cap ? t->cap - 1 - t->len : 0;
    zo_fmt_text_grow(t, t->len + n, piece);
    return t->failed ? 0 : n;
}

/* The slow side of zo_fmt_text_reserve. The slow sides stay out of line:
 * the writers that inline the fast ones (the library is one unit) then keep
 * no frame for a growth they rarely take. */
__attribute__((noinline)) size_t zo_fmt_text_make_room(t_text *t, size_t n) {
    return zo_fmt_text_take_room(t, n, &g_fmt_no_piece);
}

/* The slow side of zo_fmt_text_append: what a fixed buffer keeps of the
 * piece is copied here; a growing text stores it as it moves. */
__attribute__((noinline)) void zo_fmt_text_append_grown(t_text *t, const char *s, size_t n) {
    if (t->fixed) {
        size_t fits = zo_fmt_text_take_room(t, n, &g_fmt_no_piece);
        if (fits)
            memcpy(t->data + t->len, s, fits);
    } else {
        const t_text_piece piece = {s, n, '\0', 0};
        zo_fmt_text_take_room(t, n, &piece);
    }
    t->len += n;
}

/* A field of a text that will pass INT_MAX anyway is not worth a block:
 * "%2000000000d%2000000000d" would take 2 GB before its second field failed,
 * and a process short of memory would end instead of failing the call. So
 * before a growing text takes a block of more than a megabyte for a field,
 * the length so far, the field and the least its writer says the rest adds
 * (t_text_ahead, a lower bound) are summed. Past INT_MAX the text
 * stops storing but goes on counting: the call still says the same warnings
 * and fails at the same place, only no block is taken on the way. Blocks
 * double, so this runs a few times in a call at most. */
static void zo_fmt_text_look_ahead(t_text *t, size_t n) {
    enum { ZO_TEXT_LOOK_AHEAD = 1 << 20 };
    if (!t->fixed && !t->failed && !t->doomed && t->ahead.least &&
        t->len + n > ZO_TEXT_LOOK_AHEAD) {
        size_t room = (size_t)INT_MAX - t->len;
        if (n > room || t->ahead.least(t->ahead.of) > room - n) {
            t->doomed = 1;
            t->cap = 0;
        }
    }
}

/* The slow side of zo_fmt_text_reserve_lead: a growing text that moves
 * stores the lead as it does; a fixed buffer never grants all n here, and
 * leaves the whole field to its writer. */
__attribute__((noinline)) size_t zo_fmt_text_make_lead_room(t_text *t, size_t n, const char *s,
                                                            size_t k, char c, size_t fill) {
    const t_text_piece lead = {s, k, c, fill};
    zo_fmt_text_look_ahead(t, n);
    return zo_fmt_text_take_room(t, n, &lead);
}

__attribute__((noinline)) size_t zo_fmt_text_make_field_room(t_text *t, size_t n) {
    zo_fmt_text_look_ahead(t, n);
    return zo_fmt_text_take_room(t, n, &g_fmt_no_piece);
}

/* zo_fmt_text_append of a long run whose bytes [from, upto) the search
 * already stored in place, inside zo_fmt_text_room: they are counted as
 * they are, before the rest may make a growing text move (which takes them
 * along, as it takes the whole text so far). Apart from the inline append:
 * long runs are few, and each is long. */
void zo_fmt_text_append_stored(t_text *t, const char *s, size_t n, size_t from, size_t upto) {
    zo_fmt_text_append(t, s, from);
    t->len += upto - from;
    zo_fmt_text_append(t, s + upto, n - upto);
}

/* Keeps errno, which a C library's free may set, for the failure that the
 * call reports after it. */
void zo_fmt_text_release(t_text *t) {
    if (zo_fmt_text_on_heap(t)) {
        int err = errno;
        free(t->data);
        errno = err;
    }
    t->data = t->local;
}

/* Hands the text to *ret as a heap string (the caller releases it with
 * zo_strdel) and returns its length; a failed text is released, *ret
 * untouched. The block keeps the room of a zo_strjoin result: at least
 * length + 2 bytes, the byte after the terminator zero, so one more
 * character can be appended in place. */
int zo_fmt_text_finish(t_text *t, char **ret) {
    int len = zo_fmt_text_length(t);
    if (len < 0) {
        zo_fmt_text_release(t);
        return -1;
    }
    if (!zo_fmt_text_on_heap(t) || t->cap < t->len + 2)
        zo_fmt_text_resize(t, t->len + 2, &g_fmt_no_piece);
    t->data[t->len] = '\0';
    t->data[t->len + 1] = '\0';
    *ret = t->data;
    t->data = t->local;
    return len;
}

/* Terminates what the fixed buffer holds (a failed one is already empty). */
int zo_fmt_text_end_fixed(t_text *t) {
    if (!t->failed && t->cap > 0)
        t->data[t->len < t->cap ? t->len : t->cap - 1] = '\0';
    return zo_fmt_text_length(t);
}
