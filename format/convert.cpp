// SPDX-License-Identifier: MIT
/* Conversions: g_convs, made from the conversion rows of zo_rules.hpp; the
 * engine's writers (one argument each, straight into the text, no heap,
 * chosen by what the specification takes); zo_transform and the four public
 * converters. */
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

static_assert(zo_spec_keyed_rows(g_fmt_converters, &t_fmt_converter::kind, ZO_KIND_CHAR + 1),
              "g_fmt_converters is indexed by ZO_KIND_*");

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

/* Every radix-10 row writes through the pair table, which holds these digits. */
static constexpr bool zo_fmt_decimal_rows_agree() {
    for (const t_conv_rule &rule : g_conv_rules)
        if (rule.radix == 10 && !zo_spec_same_text(rule.digits, "0123456789"))
            return false;
    return true;
}
static_assert(zo_fmt_decimal_rows_agree(), "a radix-10 row with other digits");

/* The other numbers' digits are written by shifts (zo_fmt_digits). */
static constexpr bool zo_fmt_number_rows_by_shifts() {
    for (const t_conv_rule &rule : g_conv_rules)
        if (rule.radix > 0 && rule.radix != 10 && (rule.radix & (rule.radix - 1)) != 0)
            return false;
    return true;
}
static_assert(zo_fmt_number_rows_by_shifts(), "a number row of a radix neither 10 nor 2^n");

/* The sign and digits of a number, ending right before end. */
static char *zo_fmt_number_text(char *end, uint64_t magnitude, char sign, const t_conv_rule *rule) {
    char *start = zo_fmt_digits(end, magnitude, rule);
    if (sign)
        *--start = sign;
    return start;
}

/* A number with '#': its text in a buffer, then laid out with the '#' form. */
static void zo_fmt_number_laid_out(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule,
                                   uint64_t magnitude, char sign) {
    char buf[ZO_DIGITS_MAX];
    char *start = zo_fmt_number_text(buf + sizeof buf, magnitude, sign, rule);
    zo_fmt_field_laid_out(t, start, (size_t)(buf + sizeof buf - start), s, rule->alt);
}

/* Spaces, sign, zeros, digits, spaces, each written once at its final place:
 * the digits are counted first and written backwards from their end. A
 * field that a fixed buffer cuts, or any field with '#', is laid out from a
 * copy instead. */
static void zo_fmt_number(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule,
                          uint64_t magnitude, char sign) {
    if (s->flags & ZO_FLAG_SHARP) {
        zo_fmt_number_laid_out(t, s, rule, magnitude, sign);
        return;
    }
    uint32_t count = zo_fmt_digit_count(magnitude, rule);
    size_t len = count + (sign != '\0');
    size_t missing = zo_pad_missing(len, s->width);
    size_t total = len + missing;
    if (zo_fmt_text_reserve_field(t, total) < total) {
        zo_fmt_number_laid_out(t, s, rule, magnitude, sign);
        return;
    }
    char *at = t->data + t->len;
    t->len += total;
    size_t zeros = 0;
    if (missing) {
        if (s->flags & ZO_FLAG_MINUS) {
            memset(at + len, ' ', missing);
        } else if (s->flags & ZO_FLAG_ZERO) {
            zeros = missing;
            memset(at + (sign != '\0'), '0', zeros);
        } else {
            memset(at, ' ', missing);
            at += missing;
        }
    }
    if (sign)
        *at++ = sign;
    zo_fmt_digits(at + zeros + count, magnitude, rule);
}

/* A number's sign and digits with no field around them, written in place,
 * or through a buffer when a fixed buffer cuts them: a field of no width. */
void zo_fmt_put_number(t_text *t, uint64_t magnitude, char sign, const t_conv_rule *rule) {
    t_fmt_spec bare = {};
    zo_fmt_number(t, &bare, rule, magnitude, sign);
}

/* Always an int, whatever the modifier: h and hh do not narrow, l does not
 * widen. Zero takes no sign. */
static void zo_fmt_write_signed(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule,
                                int32_t value) {
    uint64_t magnitude;
    char sign = zo_fmt_signed_parts(value, s->flags, &magnitude);
    zo_fmt_number(t, s, rule, magnitude, sign);
}

/* The low 8 bits; a zero character gives the empty text. */
static void zo_fmt_write_char(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule, int value) {
    char c[ZO_DIGITS_MAX]; /* only c[0] is read, which the compiler cannot see */
    c[0] = (char)value;
    zo_fmt_field(t, c, c[0] ? 1 : 0, s, rule->alt);
}

/* Each value's writer over its argument (t_fmt_arg), by ZO_ARG_*: an int is
 * the low 32 bits of u, and so is an unsigned one unless it is wide. */
static void zo_fmt_arg_signed(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, t_fmt_arg a) {
    zo_fmt_write_signed(t, s, r, (int32_t)a.u);
}

static void zo_fmt_arg_u32(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, t_fmt_arg a) {
    zo_fmt_number(t, s, r, (uint32_t)a.u, '\0');
}

static void zo_fmt_arg_u64(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, t_fmt_arg a) {
    zo_fmt_number(t, s, r, a.u, '\0');
}

static void zo_fmt_arg_pointer(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, t_fmt_arg a) {
    zo_fmt_number(t, s, r, s->wide ? a.u : (uint32_t)a.u, '\0');
}

static void zo_fmt_arg_string(t_text *t, const t_fmt_spec *s, const t_conv_rule *, t_fmt_arg a) {
    zo_fmt_write_string(t, s, a.s);
}

static void zo_fmt_arg_char(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, t_fmt_arg a) {
    zo_fmt_write_char(t, s, r, (int32_t)a.u);
}

typedef void (*t_arg_writer)(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, t_fmt_arg a);
typedef void (*t_list_writer)(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);

/* The writers of each thing a specification takes: from a given argument
 * (a replay, zo_transform) and from the argument list (the walk). */
typedef struct s_fmt_writer_row {
    uint8_t takes;
    t_arg_writer from_arg;
    t_list_writer from_list;
} t_fmt_writer_row;

static void zo_fmt_list_signed(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);
static void zo_fmt_list_u32(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);
static void zo_fmt_list_u64(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);
static void zo_fmt_list_string(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);
static void zo_fmt_list_char(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);
static void zo_fmt_list_pointer(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap);

static constexpr t_fmt_writer_row g_fmt_writers[] = {
    {ZO_ARG_NONE,    0,                  0                  },
    {ZO_ARG_INT,     zo_fmt_arg_signed,  zo_fmt_list_signed },
    {ZO_ARG_U32,     zo_fmt_arg_u32,     zo_fmt_list_u32    },
    {ZO_ARG_U64,     zo_fmt_arg_u64,     zo_fmt_list_u64    },
    {ZO_ARG_STRING,  zo_fmt_arg_string,  zo_fmt_list_string },
    {ZO_ARG_CHAR,    zo_fmt_arg_char,    zo_fmt_list_char   },
    {ZO_ARG_POINTER, zo_fmt_arg_pointer, zo_fmt_list_pointer},
};

static_assert(zo_spec_keyed_rows(g_fmt_writers, &t_fmt_writer_row::takes, ZO_ARG_POINTER + 1),
              "g_fmt_writers is indexed by ZO_ARG_*");

void zo_fmt_convert(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule, t_fmt_arg a) {
    g_fmt_writers[s->takes].from_arg(t, s, rule, a);
}

/* The same writers taking their argument from the list: 64 bits for l, ll
 * and j, 32 for the rest; a pointer ('p') is read as one and shows its low
 * 32 bits unless it is wide too. */
static void zo_fmt_list_signed(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap) {
    zo_fmt_write_signed(t, s, r, va_arg(*ap, int));
}

static void zo_fmt_list_u32(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap) {
    zo_fmt_number(t, s, r, va_arg(*ap, unsigned int), '\0');
}

static void zo_fmt_list_u64(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap) {
    zo_fmt_number(t, s, r, va_arg(*ap, unsigned long long), '\0');
}

static void zo_fmt_list_pointer(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap) {
    uint64_t value = (uintptr_t)va_arg(*ap, void *);
    zo_fmt_number(t, s, r, s->wide ? value : (uint32_t)value, '\0');
}

static void zo_fmt_list_string(t_text *t, const t_fmt_spec *s, const t_conv_rule *, va_list *ap) {
    zo_fmt_write_string(t, s, va_arg(*ap, const char *));
}

static void zo_fmt_list_char(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap) {
    zo_fmt_write_char(t, s, r, va_arg(*ap, int));
}

void zo_fmt_convert_from_list(t_text *t, const t_fmt_spec *s, va_list *ap) {
    g_fmt_writers[s->takes].from_list(t, s, &g_conv_rules[s->row], ap);
}

/* The converted text's length before its field is laid out, which the
 * block of zo_transform is sized by: the same writer, counting only. */
static size_t zo_fmt_bare_len(const t_fmt_spec *s, const t_conv_rule *rule, t_fmt_arg a) {
    t_fmt_spec bare = *s;
    bare.width = 0;
    bare.flags &= (uint8_t) ~(ZO_FLAG_SHARP | ZO_FLAG_ZERO);
    t_text count;
    zo_fmt_text_init_fixed(&count, 0, 0);
    zo_fmt_convert(&count, &bare, rule, a);
    return count.len;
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
    t_fmt_arg a;
    if (s.takes == ZO_ARG_STRING)
        a.s = va_arg(*ap, const char *);
    else if (s.takes == ZO_ARG_U64)
        a.u = va_arg(*ap, unsigned long long);
    else if (s.takes == ZO_ARG_U32)
        a.u = va_arg(*ap, unsigned int);
    else
        a.u = (uint64_t)(int64_t)va_arg(*ap, int);
    size_t room = zo_fmt_room(r->width, zo_fmt_bare_len(&s, rule, a));
    char *block = (char *)zo_memalloc(room);
    t_text text;
    zo_fmt_text_init_fixed(&text, block, room);
    zo_fmt_convert(&text, &s, rule, a);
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
    uint64_t value = s.wide ? va_arg(*ap, unsigned long long) : va_arg(*ap, unsigned int);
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
    const char *arg = va_arg(*ap, const char *);
    size_t len = zo_fmt_string_len(&s, arg);
    char *text = (char *)zo_malloc(len + 1);
    memcpy(text, arg ? arg : "NULL", len);
    text[len] = '\0';
    return text;
}
