// SPDX-License-Identifier: MIT
/* The conversion table and its dispatch: one row per conversion letter with
 * its flags, digits, converter and alternate form; zo_transform and the four
 * converters, each taking exactly one argument. */
#include "zo_format.h"

#include <string.h>

/* Columns: letter, flags it takes, digit alphabet, converter, '#' form. */
constexpr t_conv g_convs[9] = {
    {'d', "0- +", "0123456789",       zo_signed_conversion,   0              },
    {'i', "0- +", "0123456789",       zo_signed_conversion,   0              },
    {'u', "0-",   "0123456789",       zo_unsigned_conversion, 0              },
    {'o', "#0-",  "01234567",         zo_unsigned_conversion, zo_pad_sharp_o },
    {'x', "#0-",  "0123456789abcdef", zo_unsigned_conversion, zo_pad_sharp_xb},
    {'X', "#0-",  "0123456789ABCDEF", zo_unsigned_conversion, zo_pad_sharp_xb},
    {'b', "#0-",  "01",               zo_unsigned_conversion, zo_pad_sharp_xb},
    {'s', "-",    "",                 zo_str_conversion,      0              },
    {'c', "-",    "",                 zo_char_conversion,     0              },
};

/* Each letter's row in g_convs, plus one (0: no row), built at compile time
 * so that finding a row costs one load. */
typedef struct s_row_index {
    unsigned char of[256];
} t_row_index;

static constexpr t_row_index zo_fmt_index_rows() {
    t_row_index index = {};
    for (size_t i = 0; i < sizeof g_convs / sizeof g_convs[0]; i++)
        index.of[(unsigned char)g_convs[i].conv] = (unsigned char)(i + 1);
    return index;
}

static constexpr t_row_index g_fmt_row_index = zo_fmt_index_rows();

const t_conv *zo_fmt_row(char conv) {
    unsigned char at = g_fmt_row_index.of[(unsigned char)conv];
    return at ? &g_convs[at - 1] : 0;
}

/* Each row's radix, the length of its alphabet, counted once at compile time. */
typedef struct s_radixes {
    uint32_t of[sizeof g_convs / sizeof g_convs[0]];
} t_radixes;

static constexpr t_radixes zo_fmt_count_radixes() {
    t_radixes radixes = {};
    for (size_t i = 0; i < sizeof g_convs / sizeof g_convs[0]; i++)
        while (g_convs[i].base[radixes.of[i]])
            radixes.of[i]++;
    return radixes;
}

static constexpr t_radixes g_fmt_radixes = zo_fmt_count_radixes();

/* For a row of g_convs, as zo_fmt_row returns it. */
static uint32_t zo_fmt_radix(const t_conv *row) {
    return g_fmt_radixes.of[row - g_convs];
}

/* The block a converted text is padded in: W + 5 bytes when the width W is
 * longer than the text, L + 3 otherwise. Sized in size_t, so no width
 * overflows it. */
size_t zo_fmt_room(int32_t width, size_t len) {
    if (width > 0 && (size_t)width > len)
        return (size_t)width + 5;
    return len + 3;
}

/* The padded field is never shorter than its width or its text. */
size_t zo_fmt_min_len(int32_t width, size_t len) {
    if (width > 0 && (size_t)width > len)
        return (size_t)width;
    return len;
}

static int zo_fmt_is_wide(const char *modifier) {
    if (modifier[0] == '\0')
        return 0;
    for (size_t i = 0; i < sizeof g_fmt_modifiers / sizeof g_fmt_modifiers[0]; i++)
        if (zo_strequ(g_fmt_modifiers[i].text, modifier))
            return g_fmt_modifiers[i].wide;
    return 0;
}

static void zo_fmt_piece_at(t_piece *p, const char *start) {
    p->text = start;
    p->len = (size_t)(p->buf + sizeof p->buf - start);
}

/* Always an int, whatever the modifier: h and hh do not narrow, l does not widen. */
static void zo_fmt_piece_signed(t_piece *p, const t_fmt *r, const t_conv *row, va_list *ap) {
    (void)row;
    int64_t value = va_arg(*ap, int);
    zo_fmt_piece_at(p, zo_fmt_signed_digits(p->buf + sizeof p->buf, value, "0123456789", 10, r));
}

/* 64 bits for l, ll and j, 32 for the rest. */
static uint64_t zo_fmt_unsigned_arg(const t_fmt *r, va_list *ap) {
    if (zo_fmt_is_wide(r->modifier))
        return va_arg(*ap, unsigned long long);
    return va_arg(*ap, unsigned int);
}

/* Digits in the row's alphabet. */
static void zo_fmt_piece_unsigned(t_piece *p, const t_fmt *r, const t_conv *row, va_list *ap) {
    uint64_t value = zo_fmt_unsigned_arg(r, ap);
    uint32_t radix = zo_fmt_radix(row);
    char *end = p->buf + sizeof p->buf;
    zo_fmt_piece_at(p, radix < 2 ? end : zo_fmt_digits(end, value, row->base, radix));
}

/* The low 8 bits; a zero character gives the empty text. */
static void zo_fmt_piece_char(t_piece *p, const t_fmt *r, const t_conv *row, va_list *ap) {
    (void)r;
    (void)row;
    p->buf[0] = (char)va_arg(*ap, int);
    p->text = p->buf;
    p->len = p->buf[0] ? 1 : 0;
}

/* Reads no further than the precision, so a cut array needs no terminator.
 * A null string gives "NULL", never cut by the precision. */
static void zo_fmt_piece_str(t_piece *p, const t_fmt *r, const t_conv *row, va_list *ap) {
    (void)row;
    const char *arg = va_arg(*ap, const char *);
    p->text = arg ? arg : "NULL";
    if (arg && zo_fmt_has_precision(r))
        p->len = strnlen(arg, (size_t)r->precision);
    else
        p->len = strlen(p->text);
}

/* Each public converter and the piece it is made of: the driver formats
 * through the pieces straight into its text, the converters wrap the same
 * pieces in a heap string. */
typedef struct s_piece_row {
    char *(*convert)(t_fmt *, va_list *);
    t_piece_fn piece;
} t_piece_row;

static const t_piece_row g_fmt_pieces[4] = {
    {zo_signed_conversion,   zo_fmt_piece_signed  },
    {zo_unsigned_conversion, zo_fmt_piece_unsigned},
    {zo_char_conversion,     zo_fmt_piece_char    },
    {zo_str_conversion,      zo_fmt_piece_str     },
};

static t_piece_fn zo_fmt_piece_of(char *(*convert)(t_fmt *, va_list *)) {
    for (size_t i = 0; i < sizeof g_fmt_pieces / sizeof g_fmt_pieces[0]; i++)
        if (g_fmt_pieces[i].convert == convert)
            return g_fmt_pieces[i].piece;
    return 0;
}

/* For a record whose conv has a row: copies the row into entry and takes the
 * argument into the piece. */
void zo_fmt_convert(t_piece *p, t_fmt *r, va_list *ap) {
    const t_conv *row = zo_fmt_row(r->conv);
    r->entry = *row;
    zo_fmt_piece_of(row->convert)(p, r, row, ap);
}

/* New heap string in a zeroed block of zo_fmt_room bytes, caller releases
 * with zo_strdel. */
char *zo_transform(t_fmt *r, va_list *ap) {
    t_piece p;
    zo_fmt_convert(&p, r, ap);
    char *block = (char *)zo_memalloc(zo_fmt_room(r->width, p.len));
    memcpy(block, p.text, p.len);
    zo_fmt_pad(block, p.len, r);
    return block;
}

/* The public converters: each takes one argument and returns a new heap
 * string, caller releases with zo_strdel. Numbers come in the block sizes of
 * the number-text functions. */
char *zo_signed_conversion(t_fmt *r, va_list *ap) {
    int64_t value = va_arg(*ap, int);
    return zo_lltoa_base(value, "0123456789", r);
}

char *zo_unsigned_conversion(t_fmt *r, va_list *ap) {
    uint64_t value = zo_fmt_unsigned_arg(r, ap);
    return zo_ulltoa_base(value, zo_fmt_row(r->conv)->base);
}

/* 2 bytes, whatever the character. */
char *zo_char_conversion(t_fmt *r, va_list *ap) {
    (void)r;
    char *s = (char *)zo_malloc(2);
    s[0] = (char)va_arg(*ap, int);
    s[1] = '\0';
    return s;
}

char *zo_str_conversion(t_fmt *r, va_list *ap) {
    t_piece p;
    zo_fmt_piece_str(&p, r, 0, ap);
    char *s = (char *)zo_malloc(p.len + 1);
    memcpy(s, p.text, p.len);
    s[p.len] = '\0';
    return s;
}
