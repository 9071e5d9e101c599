/* SPDX-License-Identifier: MIT */
/* Private header of the formatting engine: the conversion record and the
 * two tables that carry the behaviour of conversions and colour tags. */
#ifndef ZO_FORMAT_H
#define ZO_FORMAT_H

#include "zo.h"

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
    t_conv entry;      /* copy of the g_convs row, filled by zo_transform */
};

typedef struct s_color {
    const char *tag;  /* "{xxx}", five characters */
    const char *code; /* SGR escape sequence */
} t_color;

extern const t_conv g_convs[9];
extern const t_color g_colors[12];

/* Engine internals below: shared by the files of format/, not part of zo.h. */

/* A length modifier and whether the unsigned converter takes 64 bits for it. */
typedef struct s_modifier {
    const char *text;
    int32_t wide;
} t_modifier;

extern const t_modifier g_fmt_modifiers[6];

/* A conversion letter that the checks rewrite into one that has a row. */
typedef struct s_rewrite {
    char from;
    char to;
    int32_t long_modifier; /* 1: the modifier becomes "l" */
    int32_t sharp;         /* 1: '#' joins the flags */
} t_rewrite;

extern const t_rewrite g_fmt_rewrites[6];

/* The growing text of one call. Once failed it stays failed and takes no
 * more text: the result would not fit an int. */
typedef struct s_text {
    char *data; /* local, or a heap block once the text outgrows it */
    size_t len;
    size_t cap;
    int32_t failed;
    char local[256];
} t_text;

void zo_fmt_text_init(t_text *t);
void zo_fmt_text_grow(t_text *t, size_t need);

/* Returns room bytes at the end of the text for a piece of at least min_len
 * characters, or null when the text would then pass INT_MAX. Checked before
 * growing, so a field that cannot fit is never allocated. */
static inline char *zo_fmt_text_room(t_text *t, size_t min_len, size_t room) {
    if (t->failed || min_len > (size_t)INT_MAX - t->len) {
        t->failed = 1;
        return 0;
    }
    if (room > t->cap - t->len)
        zo_fmt_text_grow(t, t->len + room);
    return t->data + t->len;
}

/* Takes n characters already written (and terminated) at the end of the text. */
static inline void zo_fmt_text_commit(t_text *t, size_t n) {
    if (n > (size_t)INT_MAX - t->len) {
        t->failed = 1;
        return;
    }
    t->len += n;
}

static inline void zo_fmt_text_append(t_text *t, const char *s, size_t n) {
    char *tail = zo_fmt_text_room(t, n, n + 1);
    if (!tail)
        return;
    memcpy(tail, s, n);
    tail[n] = '\0';
    t->len += n;
}
int zo_fmt_text_finish(t_text *t, char **ret);
void zo_fmt_text_release(t_text *t);
void zo_fmt_build(t_text *t, const char *format, va_list ap);

/* Room for the longest number text: 64 binary digits and a sign. */
enum { ZO_FMT_NUMBER_MAX = 66 };

/* One converted value before padding, with no heap of its own: text points
 * into buf (numbers, characters) or straight at the string argument. */
typedef struct s_piece {
    const char *text;
    size_t len;
    char buf[ZO_FMT_NUMBER_MAX];
} t_piece;

/* Takes one argument, as the row's converter does, and fills the piece. */
typedef void (*t_piece_fn)(t_piece *p, const t_fmt *r, const t_conv *row, va_list *ap);

char *zo_fmt_digits(char *end, uint64_t value, const char *digits, uint32_t radix);
char *zo_fmt_signed_digits(char *end, int64_t value, const char *digits, uint32_t radix,
                           const t_fmt *record);

void zo_fmt_clear(t_fmt *r);
int zo_fmt_parse_into(t_fmt *r, const char **cursor, va_list *ap);
/* A neutralised flag reads '.', so it is simply absent here. */
static inline int zo_fmt_has_flag(const t_fmt *r, char flag) {
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++)
        if (r->flags[i] == flag)
            return 1;
    return 0;
}

/* Length of a short constant text (a digit alphabet, an escape sequence):
 * counted in place, cheaper than a call for a handful of bytes. The 32-bit
 * count keeps the compiler from turning the loop back into strlen. */
static inline uint32_t zo_fmt_short_len(const char *s) {
    uint32_t n = 0;
    while (s[n])
        n++;
    return n;
}

/* 0 and a negative value (from a '*' argument) both mean no precision. */
static inline int zo_fmt_has_precision(const t_fmt *r) {
    return r->precision > 0;
}

const t_conv *zo_fmt_row(char conv);
const t_rewrite *zo_fmt_rewrite(char conv);
void zo_fmt_convert(t_piece *p, t_fmt *r, va_list *ap);
size_t zo_fmt_room(int32_t width, size_t len);
size_t zo_fmt_min_len(int32_t width, size_t len);
size_t zo_fmt_pad(char *text, size_t len, const t_fmt *r);
const char *zo_fmt_color_code(const char **cursor, va_list *ap);

#ifdef __cplusplus
}
#endif

#endif
