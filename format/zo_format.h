/* Private header of the formatting engine: the specification record and the
 * two tables that carry the behaviour of conversions and colour tags. */
#ifndef ZO_FORMAT_H
#define ZO_FORMAT_H

#include "zo.h"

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
    char *data;
    size_t len;
    size_t cap;
    int32_t failed;
} t_text;

void zo_fmt_text_init(t_text *t);
char *zo_fmt_text_room(t_text *t, size_t min_len, size_t room);
void zo_fmt_text_commit(t_text *t, size_t n);
void zo_fmt_text_append(t_text *t, const char *s, size_t n);
int zo_fmt_text_finish(t_text *t, char **ret);

void zo_fmt_clear(t_fmt *r);
int zo_fmt_parse_into(t_fmt *r, const char **cursor, va_list *ap);
int zo_fmt_has_flag(const t_fmt *r, char flag);
int zo_fmt_has_precision(const t_fmt *r);
const t_conv *zo_fmt_row(char conv);
const t_rewrite *zo_fmt_rewrite(char conv);
char *zo_fmt_convert(t_fmt *r, va_list *ap);
size_t zo_fmt_room(int32_t width, size_t len);
size_t zo_fmt_min_len(int32_t width, size_t len);
void zo_fmt_pad(char *text, const t_fmt *r);
const char *zo_fmt_color_code(const char **cursor, va_list *ap);

#ifdef __cplusplus
}
#endif

#endif
