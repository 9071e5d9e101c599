/* SPDX-License-Identifier: MIT */
/* The text of one formatting call (t_text), the accumulator behind every
 * entry point and replay. Installed: zo.hpp's unrolled plans keep a text of
 * their own, so its layout is shared by this header and the library (and
 * hashed into ZO_PLAN_STAMP). What runs for every piece of every call, the
 * appends and the set-up, is inline here; the rest is in text.cpp, but for
 * zo_fmt_text_send, which writes it to a descriptor (entry.cpp). */
#ifndef ZO_TEXT_H
#define ZO_TEXT_H

#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the writer of a text knows of what it has still to write: least(of)
 * is the fewest characters that follow the field being written (any sum past
 * INT_MAX stands for "too long"). A text without a writer's look-ahead has
 * a null least. */
typedef struct s_text_ahead {
    size_t (*least)(const void *of);
    const void *of;
} t_text_ahead;

/* What a growing text stores right after itself as it moves, so that none
 * of it is written twice (over a block's fresh room first): the n bytes at
 * s (none when n is 0), then fill copies of c. */
typedef struct s_text_piece {
    const char *s;
    size_t n;
    char c;
    size_t fill;
} t_text_piece;

/* Moves a text of len bytes at data into a block of at least cap bytes that
 * owner keeps, the piece stored right after them, and returns the block: a
 * text grown by its caller. The text never writes the block's last byte,
 * which may be the owner's terminator. */
typedef char *(*t_text_grow)(void *owner, const char *data, size_t len, const t_text_piece *piece,
                             size_t cap);

/* The one accumulator behind every entry point. A growing text starts in
 * local (or its owner's frame) and moves to one heap block that doubles
 * when full (or to its owner's block, through grow); a fixed text is the caller's buffer, which
 * keeps what fits and counts the rest. len is the whole text's length,
 * stored or not. Once failed (the text would not fit an int) it stays
 * failed and takes nothing more. */
typedef struct s_text {
    char *data; /* local, a heap block, the owner's frame or block, or the caller's buffer */
    size_t len;
    size_t cap;         /* bytes at data that take text, at most INT_MAX + 1; 0 once failed */
    size_t kept;        /* a failed fixed text: the bytes it had stored in the buffer */
    int32_t failed;     /* sticky */
    int32_t fixed;      /* 0, or data is the caller's buffer, never grown: ZO_TEXT_* */
    int32_t doomed;     /* 1: bound to pass INT_MAX; counted, stored no more, until it fails */
    t_text_ahead ahead; /* for the look-ahead of a growing text */
    t_text_grow grow;   /* null: the library's own heap block */
    void *owner;
    char local[256];
} t_text;

/* A fixed text as snprintf keeps it, or as std::format_to_n does. */
enum { ZO_TEXT_TERMINATED = 1, ZO_TEXT_UNTERMINATED = 2 };

/* The largest block a text takes: INT_MAX characters and a terminator. */
#define ZO_TEXT_CAP_MAX ((size_t)INT_MAX + 1)

/* Called from zo.hpp's unrolled plans too, so seen beyond the library
 * even when it is built with hidden visibility. */
#pragma GCC visibility push(default)
void zo_fmt_text_fail(t_text *t);
size_t zo_fmt_text_make_room(t_text *t, size_t n);
size_t zo_fmt_text_make_field_room(t_text *t, size_t n);
size_t zo_fmt_text_make_lead_room(t_text *t, size_t n, const char *s, size_t k, char c,
                                  size_t fill);
void zo_fmt_text_append_grown(t_text *t, const char *s, size_t n);
int zo_fmt_text_finish(t_text *t, char **ret);
int zo_fmt_text_end_fixed(t_text *t);
int zo_fmt_text_send(t_text *t, int fd);
void zo_fmt_text_release(t_text *t);
#pragma GCC visibility pop

/* A growing text, in local until it outgrows it. */
static inline void zo_fmt_text_init(t_text *t) {
    t->data = t->local;
    t->len = 0;
    t->cap = sizeof t->local;
    t->failed = 0;
    t->fixed = 0;
    t->doomed = 0;
    t->ahead.least = 0;
    t->grow = 0;
}

/* size may be 0, buf then null: everything is counted, nothing stored. */
static inline void zo_fmt_text_init_fixed(t_text *t, char *buf, size_t size) {
    t->data = buf;
    t->len = 0;
    t->cap = size < ZO_TEXT_CAP_MAX ? size : ZO_TEXT_CAP_MAX;
    t->failed = 0;
    t->fixed = ZO_TEXT_TERMINATED;
    t->doomed = 0;
    t->ahead.least = 0;
    t->grow = 0;
}

/* At most size bytes into buf, and no terminator, not even for a failure:
 * the room kept for a terminator is one byte past them, never written. */
static inline void zo_fmt_text_init_unterminated(t_text *t, char *buf, size_t size) {
    zo_fmt_text_init_fixed(t, buf, size < ZO_TEXT_CAP_MAX ? size + 1 : size);
    t->fixed = ZO_TEXT_UNTERMINATED;
}

/* A growing text that starts in the owner's frame (frame, size bytes) and
 * whose larger blocks its owner makes through grow: nothing of it is the
 * library's to release. */
static inline void zo_fmt_text_init_owned(t_text *t, t_text_grow grow, void *owner, char *frame,
                                          size_t size) {
    zo_fmt_text_init(t);
    t->data = frame;
    t->cap = size;
    t->grow = grow;
    t->owner = owner;
}

/* The one place the failure becomes errno: the length, or -1 with
 * EOVERFLOW. */
static inline int zo_fmt_text_length(const t_text *t) {
    if (t->failed || t->doomed) {
        errno = EOVERFLOW;
        return -1;
    }
    return (int)t->len;
}

/* The end of an unterminated fixed text of a buffer of size bytes: its
 * length or -1, and in *stored the bytes the buffer holds, also after a
 * failure (the iterator a std::format_to_n-like call returns). */
static inline int zo_fmt_text_end_unterminated(const t_text *t, size_t size, size_t *stored) {
    int len = zo_fmt_text_length(t);
    if (len >= 0)
        *stored = (size_t)len < size ? (size_t)len : size;
    else
        *stored = t->kept;
    return len;
}

/* How many of n more characters can be stored at data + len: n, or what
 * is left of a fixed buffer (its last byte kept for the terminator); 0 once
 * the text fails, as it does when n would take it past INT_MAX. Since cap
 * never passes INT_MAX + 1, one comparison settles the usual case; a
 * growing text is grown before anything is written, so a field too long
 * for an int is never allocated. */
static inline size_t zo_fmt_text_reserve(t_text *t, size_t n) {
    if (t->len + n < t->cap)
        return n;
    return zo_fmt_text_make_room(t, n);
}

/* How many characters fit at data + len without the text moving: what
 * zo_fmt_text_reserve grants at once. */
static inline size_t zo_fmt_text_room(const t_text *t) {
    return t->len + 1 < t->cap ? t->cap - t->len - 1 : 0;
}

/* zo_fmt_text_reserve for a field of the current specification: one that
 * takes a growing text past a megabyte first has the whole text measured
 * against INT_MAX (text.cpp), on the slow side only. Only a field's padding
 * makes a text much longer than its format and arguments. */
static inline size_t zo_fmt_text_reserve_field(t_text *t, size_t n) {
    if (t->len + n < t->cap)
        return n;
    return zo_fmt_text_make_field_room(t, n);
}

/* Most pieces are a few bytes: two overlapping fixed-size copies take them
 * cheaper than a call, reading and writing only the n bytes. */
static inline void zo_fmt_copy_short(char *to, const char *from, uint32_t n) {
    if (n >= 8) {
        uint64_t head, tail;
        memcpy(&head, from, 8);
        memcpy(&tail, from + n - 8, 8);
        memcpy(to, &head, 8);
        memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        memcpy(&head, from, 4);
        memcpy(&tail, from + n - 4, 4);
        memcpy(to, &head, 4);
        memcpy(to + n - 4, &tail, 4);
    } else {
        for (uint32_t i = 0; i < n; i++)
            to[i] = from[i];
    }
}

/* A piece of any length: the short ones without a call. */
static inline void zo_fmt_copy(char *to, const char *from, size_t n) {
    enum { ZO_SHORT_COPY = 16 };
    if (n > ZO_SHORT_COPY)
        memcpy(to, from, n);
    else if (n)
        zo_fmt_copy_short(to, from, (uint32_t)n);
}

/* A piece stored at at: in place by zo_fmt_text_reserve_lead, or past the
 * text by the library's own block as it moves. */
static inline void zo_fmt_text_place(char *at, const t_text_piece *p) {
    zo_fmt_copy(at, p->s, p->n);
    if (p->fill)
        memset(at + p->n, p->c, p->fill);
}

/* zo_fmt_text_reserve_field for a field of n characters whose first ones,
 * its lead (at most n), are known before it is written: when all n are
 * granted, the lead is already at data + len, not yet counted, stored by
 * the move when the text had to move for the field; when fewer are (a cut
 * fixed buffer, a failed or doomed text), nothing is stored. */
static inline size_t zo_fmt_text_reserve_lead(t_text *t, size_t n, const t_text_piece *lead) {
    if (t->len + n < t->cap) {
        zo_fmt_text_place(t->data + t->len, lead);
        return n;
    }
    /* Its parts one by one, so that a writer's lead is never made in memory
     * on the way that stores it in place. */
    return zo_fmt_text_make_lead_room(t, n, lead->s, lead->n, lead->c, lead->fill);
}

/* The library inlines the append in each of its writers, which one unit
 * holds (the compiler would otherwise keep one copy apart); a caller's
 * compiled plans leave the choice to the compiler, for their size. */
#ifdef ZO_TEXT_APPEND_EVERYWHERE
__attribute__((always_inline))
#endif
static inline void
zo_fmt_text_append(t_text *t, const char *s, size_t n) {
    if (t->len + n >= t->cap) {
        zo_fmt_text_append_grown(t, s, n);
        return;
    }
    zo_fmt_copy(t->data + t->len, s, n);
    t->len += n;
}

static inline void zo_fmt_text_put(t_text *t, char c) {
    if (zo_fmt_text_reserve(t, 1))
        t->data[t->len] = c;
    t->len++;
}

static inline void zo_fmt_text_fill(t_text *t, char c, size_t n) {
    size_t fits = zo_fmt_text_reserve(t, n);
    if (fits)
        memset(t->data + t->len, c, fits);
    t->len += n;
}

/* The reserve of a field of n characters and its lead, written and counted:
 * in place, by the move, or as much of it as a fixed buffer keeps. */
static inline void zo_fmt_text_lead(t_text *t, size_t n, const t_text_piece *lead) {
    if (zo_fmt_text_reserve_lead(t, n, lead) == n) {
        t->len += lead->n + lead->fill;
        return;
    }
    zo_fmt_text_append(t, lead->s, lead->n);
    zo_fmt_text_fill(t, lead->c, lead->fill);
}

#ifdef __cplusplus
}
#endif

#endif
