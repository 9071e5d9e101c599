/* Private header of the formatting engine: the conversion record t_fmt of
 * the public steps, g_convs and g_colors as the public header describes them
 * (both defined from the rules in zo_spec.h), and the engine's internals. */
#ifndef ZO_FORMAT_H
#define ZO_FORMAT_H

#include "zo.h"
#include "zo_digits.h"
#include "zo_spec.h"

#include <limits.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One row of g_convs: what a conversion character accepts and how it converts. */
typedef struct s_conv {
    char conv;                            /* conversion character, unique per row */
    char flags[6];                        /* flags valid for this conversion */
    char base[17];                        /* digit alphabet; empty for s and c */
    char *(*convert)(t_fmt *, va_list *); /* takes one argument, returns a heap string */
    void (*sharp)(char *, const t_fmt *); /* alternate form for '#', or null */
} t_conv;

struct s_fmt {
    char flags[6];     /* at most five of "#0- +", first appearance order; '.' = neutralised */
    int32_t width;     /* 0: none; negative only from a '*' argument */
    int32_t precision; /* 0: none */
    char modifier[3];  /* "", "h", "hh", "l", "ll", "j" or "z" */
    char conv;         /* conversion character, after rewriting */
    int32_t valid;     /* 1: convert with zo_transform; 0: emit conv literally */
    t_conv entry;      /* copy of the g_convs row: set by zo_transform alone, read by
                          zo_pad_left and zo_pad_right for its '#' form */
};

typedef struct s_color {
    const char *tag;  /* "{xxx}", five characters */
    const char *code; /* SGR escape sequence */
} t_color;

extern const t_conv g_convs[ZO_CONV_COUNT];
extern const t_color g_colors[ZO_TAG_RANDOM + 1]; /* the named tags and a closing null row */

/* Engine internals below: shared by the files of format/, not part of zo.h. */

/* The one accumulator behind every entry point. A growing text starts in
 * local and moves to one heap block that doubles when full; a fixed text is
 * the caller's buffer, which keeps what fits and counts the rest. len is the
 * whole text's length, stored or not. Once failed (the text would not fit
 * an int) it stays failed and takes nothing more. */
typedef struct s_text {
    char *data; /* local, a heap block, or the caller's buffer */
    size_t len;
    size_t cap;     /* bytes at data that take text, at most INT_MAX + 1; 0 once failed */
    int32_t failed; /* sticky */
    int32_t fixed;  /* 1: data is the caller's buffer, never grown */
    int32_t doomed; /* 1: bound to pass INT_MAX; counted, stored no more, until it fails */
    char local[256];
} t_text;

void zo_fmt_text_init(t_text *t);
void zo_fmt_text_init_fixed(t_text *t, char *buf, size_t size);
void zo_fmt_text_fail(t_text *t);
size_t zo_fmt_text_make_room(t_text *t, size_t n);
size_t zo_fmt_text_make_field_room(t_text *t, size_t n, const char *const *rest);
size_t zo_fmt_least_length(const char *format);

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

/* zo_fmt_text_reserve for a padded field, *rest being the format after it
 * (read only on the slow side): a field that takes a new block first has the
 * whole text measured against INT_MAX (buffer.cpp). Only padding makes a
 * text much longer than its format and arguments. */
static inline size_t zo_fmt_text_reserve_field(t_text *t, size_t n, const char *const *rest) {
    if (t->len + n < t->cap)
        return n;
    return zo_fmt_text_make_field_room(t, n, rest);
}

static inline void zo_fmt_text_append(t_text *t, const char *s, size_t n) {
    enum { ZO_SHORT_COPY = 16 };
    size_t fits = zo_fmt_text_reserve(t, n);
    if (fits > ZO_SHORT_COPY)
        memcpy(t->data + t->len, s, fits);
    else if (fits)
        zo_fmt_copy_short(t->data + t->len, s, (uint32_t)fits);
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

int zo_fmt_text_length(const t_text *t);
int zo_fmt_text_finish(t_text *t, char **ret);
int zo_fmt_text_end_fixed(t_text *t);
void zo_fmt_text_release(t_text *t);
void zo_fmt_build(t_text *t, const char *format, va_list ap);

/* One converted value before padding, with no heap of its own: text points
 * into buf (numbers, characters) or straight at the string argument. */
typedef struct s_piece {
    const char *text;
    size_t len;
    char buf[ZO_DIGITS_MAX];
} t_piece;

void zo_fmt_clear(t_fmt *r);
t_fmt_spec zo_fmt_spec_of(const t_fmt *r);
void zo_fmt_spec_store(t_fmt *r, const t_fmt_spec *s);
void zo_fmt_say(const t_fmt_warnings *w);
void zo_fmt_check(t_fmt_spec *s);

/* Fills s from the characters after a '%' (the reader's steps of
 * zo_spec.h), takes its '*' values from the argument list and moves the
 * cursor past it; a plain one skips the checks. A specification cut short
 * by the end of the format leaves letter 0, draws no check and leaves the
 * cursor on the terminator. -1 when a written width or precision passes
 * INT_MAX: nothing is checked or taken after it. Inline: it runs for every
 * '%' of every call. */
static inline int zo_fmt_read(t_fmt_spec *s, const char **cursor, va_list *ap) {
    zo_spec_read_into(s, *cursor);
    *cursor += s->length;
    if (s->overflow)
        return -1;
    if (s->width_from == ZO_COUNT_ARG)
        s->width = va_arg(*ap, int);
    if (s->precision_from == ZO_COUNT_ARG)
        s->precision = va_arg(*ap, int);
    if (zo_spec_is_plain(s))
        zo_spec_accept_plain(s);
    else
        zo_fmt_check(s);
    return 0;
}
int zo_fmt_parse_into(t_fmt *r, const char **cursor, va_list *ap);

/* A neutralised flag reads '.', so it is simply absent here. */
static inline int zo_fmt_has_flag(const t_fmt *r, char flag) {
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++)
        if (r->flags[i] == flag)
            return 1;
    return 0;
}

const t_conv *zo_fmt_row(char conv);
void zo_fmt_take(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule, va_list *ap);
size_t zo_fmt_room(int32_t width, size_t len);

/* A converted text laid out as its field: left spaces, head (a sign or the
 * first characters, with the '#' form applied), zeros, the rest of the text
 * (body), right spaces. Built once, then written to a text or in place. */
typedef struct s_field {
    size_t left;
    char head[4];
    size_t head_len;
    size_t zeros;
    const char *body;
    size_t body_len;
    size_t right;
} t_field;

enum { ZO_PAD_LEFT, ZO_PAD_RIGHT, ZO_PAD_SHARP_ONLY };

void zo_fmt_lay_out(t_field *f, const char *text, size_t len, const t_fmt_spec *s, uint8_t alt,
                    int side);
void zo_fmt_field_laid_out(t_text *t, const char *text, size_t len, const t_fmt_spec *s,
                           uint8_t alt, const char *const *rest);

/* How far a field of len characters falls short of the width; 0 for a width
 * of 0 or less. */
static inline size_t zo_pad_missing(size_t len, int32_t width) {
    if (width <= 0 || (size_t)width <= len)
        return 0;
    return (size_t)width - len;
}

/* The field of a converted text, straight into the call's text; *rest is
 * the format after it. Only '0' and '#' need the layout; otherwise spaces go
 * before the text, or after it with '-' (' ' and '+' are already in the
 * digits). The field is reserved whole, so it grows the text once. */
static inline void zo_fmt_field(t_text *t, const char *text, size_t len, const t_fmt_spec *s,
                                uint8_t alt, const char *const *rest) {
    if (s->flags & (ZO_FLAG_ZERO | ZO_FLAG_SHARP)) {
        zo_fmt_field_laid_out(t, text, len, s, alt, rest);
        return;
    }
    size_t missing = zo_pad_missing(len, s->width);
    if (missing == 0) {
        zo_fmt_text_append(t, text, len);
        return;
    }
    zo_fmt_text_reserve_field(t, missing + len, rest);
    if (s->flags & ZO_FLAG_MINUS) {
        zo_fmt_text_append(t, text, len);
        zo_fmt_text_fill(t, ' ', missing);
    } else {
        zo_fmt_text_fill(t, ' ', missing);
        zo_fmt_text_append(t, text, len);
    }
}

const char *zo_fmt_color_code(const char **cursor, va_list *ap, size_t *len);

#ifdef __cplusplus
}
#endif

#endif
