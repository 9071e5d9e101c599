/* Conversions: g_convs defined from the rules of zo_spec.hpp, the engine's
 * pieces (one argument each, no heap), zo_transform and the four public
 * converters over them. */
#include "zo_format.h"

#include <string.h>

/* The flags a rule accepts as text, in the order of the flag rules. */
static constexpr void zo_fmt_flags_text(char *out, uint8_t accepts) {
    size_t n = 0;
    for (const t_flag_rule &rule : g_flag_rules)
        if (accepts & rule.bit)
            out[n++] = rule.flag;
}

typedef char *(*t_converter)(t_fmt *, va_list *);

/* Each kind's public converter. */
typedef struct s_fmt_converter {
    uint8_t kind;
    t_converter convert;
} t_fmt_converter;

static constexpr t_fmt_converter g_fmt_converters[] = {
    {ZO_KIND_NONE,     0                     },
    {ZO_KIND_SIGNED,   zo_signed_conversion  },
    {ZO_KIND_UNSIGNED, zo_unsigned_conversion},
    {ZO_KIND_STRING,   zo_str_conversion     },
    {ZO_KIND_CHAR,     zo_char_conversion    },
};

static constexpr bool zo_fmt_converters_by_kind() {
    for (size_t i = 0; i < sizeof g_fmt_converters / sizeof g_fmt_converters[0]; i++)
        if (g_fmt_converters[i].kind != i)
            return false;
    return sizeof g_fmt_converters / sizeof g_fmt_converters[0] == ZO_KIND_CHAR + 1;
}

static_assert(zo_fmt_converters_by_kind(), "g_fmt_converters is indexed by ZO_KIND_*");

/* The public row of a rule: its letter, flags as text, digits, converter and
 * '#' form. */
static constexpr t_conv zo_fmt_conv_row(const t_conv_rule *rule) {
    t_conv row = {};
    row.conv = rule->letter;
    zo_fmt_flags_text(row.flags, rule->accepts);
    for (size_t n = 0; n < rule->radix; n++)
        row.base[n] = rule->digits[n];
    row.convert = g_fmt_converters[rule->kind].convert;
    row.sharp = zo_fmt_alt_form(rule->alt)->sharp;
    return row;
}

#define ZO_FMT_CONV_ROW(letter, ...) zo_fmt_conv_row(zo_spec_rule(letter)),
constexpr t_conv g_convs[ZO_CONV_COUNT] = {ZO_SPEC_CONV_ROWS(ZO_FMT_CONV_ROW)};
#undef ZO_FMT_CONV_ROW

/* The order of g_convs is part of its contract: a reordered list of rows
 * stops here. */
static constexpr bool zo_fmt_convs_in_order(const char *letters) {
    for (size_t i = 0; i < ZO_CONV_COUNT; i++)
        if (g_convs[i].conv != letters[i])
            return false;
    return letters[ZO_CONV_COUNT] == '\0';
}

static_assert(zo_fmt_convs_in_order("diuoxXbsc"), "g_convs holds d i u o x X b s c in this order");

const t_conv *zo_fmt_row(char conv) {
    int8_t at = g_letter_index.row[(unsigned char)conv];
    return at < 0 ? 0 : &g_convs[at];
}

/* The block a converted text is padded in: W + 5 bytes when the width W is
 * longer than the text, L + 3 otherwise. Sized in size_t, so no width
 * overflows it. */
size_t zo_fmt_room(int32_t width, size_t len) {
    if (width > 0 && (size_t)width > len)
        return (size_t)width + 5;
    return len + 3;
}

static void zo_fmt_piece_at(t_piece *p, const char *start) {
    p->text = start;
    p->len = (size_t)(p->buf + sizeof p->buf - start);
}

/* Always an int, whatever the modifier: h and hh do not narrow, l does not
 * widen. */
static void zo_fmt_piece_signed(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule,
                                va_list *ap) {
    int64_t value = va_arg(*ap, int);
    char sign = zo_digits_positive_sign(s->flags & ZO_FLAG_PLUS, s->flags & ZO_FLAG_SPACE);
    zo_fmt_piece_at(
        p, zo_digits_signed(p->buf + sizeof p->buf, value, rule->digits, rule->radix, sign));
}

/* 64 bits for l, ll and j, 32 for the rest. */
static uint64_t zo_fmt_unsigned_arg(int wide, va_list *ap) {
    if (wide)
        return va_arg(*ap, unsigned long long);
    return va_arg(*ap, unsigned int);
}

static void zo_fmt_piece_digits(t_piece *p, uint64_t value, const t_conv_rule *rule) {
    zo_fmt_piece_at(p,
                    zo_digits_unsigned(p->buf + sizeof p->buf, value, rule->digits, rule->radix));
}

static void zo_fmt_piece_u32(t_piece *p, const t_fmt_spec *, const t_conv_rule *rule, va_list *ap) {
    zo_fmt_piece_digits(p, va_arg(*ap, unsigned int), rule);
}

static void zo_fmt_piece_u64(t_piece *p, const t_fmt_spec *, const t_conv_rule *rule, va_list *ap) {
    zo_fmt_piece_digits(p, va_arg(*ap, unsigned long long), rule);
}

/* A pointer shows its low 32 bits unless its modifier is wide. */
static void zo_fmt_piece_pointer(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule,
                                 va_list *ap) {
    uint64_t value = (uintptr_t)va_arg(*ap, void *);
    zo_fmt_piece_digits(p, s->wide ? value : (uint32_t)value, rule);
}

/* The low 8 bits; a zero character gives the empty text. */
static void zo_fmt_piece_char(t_piece *p, const t_fmt_spec *, const t_conv_rule *, va_list *ap) {
    p->buf[0] = (char)va_arg(*ap, int);
    p->text = p->buf;
    p->len = p->buf[0] ? 1 : 0;
}

/* Reads no further than the precision, so a cut array needs no terminator.
 * A null string gives "NULL", never cut by the precision. */
static void zo_fmt_piece_str(t_piece *p, const t_fmt_spec *s, const t_conv_rule *, va_list *ap) {
    const char *arg = va_arg(*ap, const char *);
    p->text = arg ? arg : "NULL";
    if (arg && zo_spec_has_precision(s))
        p->len = strnlen(arg, (size_t)s->precision);
    else
        p->len = strlen(p->text);
}

typedef void (*t_piece_fn)(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule, va_list *ap);

/* The piece of each thing a specification takes. */
typedef struct s_fmt_piece_row {
    uint8_t takes;
    t_piece_fn piece;
} t_fmt_piece_row;

static constexpr t_fmt_piece_row g_fmt_pieces[] = {
    {ZO_ARG_NONE,    0                   },
    {ZO_ARG_INT,     zo_fmt_piece_signed },
    {ZO_ARG_U32,     zo_fmt_piece_u32    },
    {ZO_ARG_U64,     zo_fmt_piece_u64    },
    {ZO_ARG_STRING,  zo_fmt_piece_str    },
    {ZO_ARG_CHAR,    zo_fmt_piece_char   },
    {ZO_ARG_POINTER, zo_fmt_piece_pointer},
};

static constexpr bool zo_fmt_pieces_by_takes() {
    for (size_t i = 0; i < sizeof g_fmt_pieces / sizeof g_fmt_pieces[0]; i++)
        if (g_fmt_pieces[i].takes != i)
            return false;
    return sizeof g_fmt_pieces / sizeof g_fmt_pieces[0] == ZO_ARG_POINTER + 1;
}

static_assert(zo_fmt_pieces_by_takes(), "g_fmt_pieces is indexed by ZO_ARG_*");

/* Takes the one argument of a valid specification into the piece, by what
 * it takes. */
void zo_fmt_take(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule, va_list *ap) {
    g_fmt_pieces[s->takes].piece(p, s, rule, ap);
}

/* New heap string in a zeroed block of zo_fmt_room bytes, caller releases
 * with zo_strdel; the field is laid out as the engine's own, in that block.
 * Fills entry with the record's row. */
char *zo_transform(t_fmt *r, va_list *ap) {
    const t_conv *row = zo_fmt_row(r->conv);
    const t_conv_rule *rule = &g_conv_rules[row - g_convs];
    r->entry = *row;
    t_fmt_spec s = zo_fmt_spec_of(r);
    s.takes = zo_spec_row_takes(&s);
    t_piece p;
    zo_fmt_take(&p, &s, rule, ap);
    size_t room = zo_fmt_room(r->width, p.len);
    char *block = (char *)zo_memalloc(room);
    t_text text;
    zo_fmt_text_init_fixed(&text, block, room);
    zo_fmt_field(&text, p.text, p.len, &s, rule->alt);
    return block;
}

/* The public converters: each takes one argument and returns a new heap
 * string, caller releases with zo_strdel. Numbers come in the block sizes of
 * the number-text functions. */
char *zo_signed_conversion(t_fmt *r, va_list *ap) {
    int64_t value = va_arg(*ap, int);
    return zo_lltoa_base(value, zo_spec_rule('d')->digits, r);
}

char *zo_unsigned_conversion(t_fmt *r, va_list *ap) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    uint64_t value = zo_fmt_unsigned_arg(s.wide, ap);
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
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_piece p;
    zo_fmt_piece_str(&p, &s, 0, ap);
    char *text = (char *)zo_malloc(p.len + 1);
    memcpy(text, p.text, p.len);
    text[p.len] = '\0';
    return text;
}
