/* SPDX-License-Identifier: MIT */
/* Private header of the formatting engine: g_convs and g_colors, the two
 * tables the library exports under these names (declared here only, both
 * made from the rules of zo_rules.hpp), and the internals the files of
 * format/ share. */
#ifndef ZO_FORMAT_H
#define ZO_FORMAT_H

#include "zo.h"
#include "zo_digits.h"
#include "zo_pad.h"
#include "zo_record.h"
#include "zo_spec.hpp"
#include "zo_text.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct s_color {
    const char *tag;  /* "{xxx}", five characters */
    const char *code; /* SGR escape sequence */
} t_color;

/* The named tags: every tag but the one that takes an int. */
enum { ZO_COLOR_COUNT = ZO_TAG_COUNT - 1 };

extern const t_conv g_convs[ZO_CONV_COUNT];
extern const t_color g_colors[ZO_COLOR_COUNT + 1]; /* the named tags and a closing null row */

void zo_fmt_clear(t_fmt *r);
t_fmt_spec zo_fmt_spec_of(const t_fmt *r);
void zo_fmt_spec_store(t_fmt *r, const t_fmt_spec *s);
void zo_fmt_say(const t_fmt_warnings *w);
int zo_fmt_parse_step(const char **cursor, va_list *ap, t_fmt_spec *s);

/* The record of a specification of no width, flag or precision. */
constexpr t_fmt_spec ZO_FMT_NO_FIELD = {};

/* The row of g_convs for a letter, null when it has none. */
const t_conv *zo_fmt_entry_of(char conv);

/* The one reader of an argument from a list, by what it is taken as
 * (ZO_TAKES_*): every other reader of a list comes here. An int, a char and
 * an unsigned int fill the low 32 bits of u; a pointer is read as one, so
 * it is its whole value wherever a pointer is wider than an unsigned int.
 * ZO_TAKES_NONE reads nothing. */
static inline t_fmt_arg zo_fmt_pop_arg(uint8_t takes, va_list *ap) {
    t_fmt_arg a;
    switch (takes) {
    case ZO_TAKES_STRING:
        a.s = va_arg(*ap, const char *);
        break;
    case ZO_TAKES_POINTER:
        a.u = (uintptr_t)va_arg(*ap, void *);
        break;
    case ZO_TAKES_U64:
        a.u = va_arg(*ap, unsigned long long);
        break;
    case ZO_TAKES_U32:
        a.u = va_arg(*ap, unsigned int);
        break;
    case ZO_TAKES_INT:
    case ZO_TAKES_CHAR:
        a.u = (uint64_t)(int64_t)va_arg(*ap, int);
        break;
    default:
        a.u = 0;
    }
    return a;
}

/* An int argument: a '*' value, the pick of {ran}. */
static inline int32_t zo_fmt_pop_int(va_list *ap) {
    return (int32_t)zo_fmt_pop_arg(ZO_TAKES_INT, ap).u;
}

/* The field of one valid specification into t, its argument given or taken
 * from the list. */
void zo_fmt_convert(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule, t_fmt_arg a);
void zo_fmt_convert_from_list(t_text *t, const t_fmt_spec *s, va_list *ap);
/* What the driver emits for s, as a new heap string in a zeroed block of
 * zo_fmt_room bytes: the field of a valid one, its argument taken as s says,
 * else its conv alone (none for a cut-short one). */
char *zo_fmt_spec_text(const t_fmt_spec *s, va_list *ap);
/* A number's sign ('\0' for none) and digits in its row's radix, no field. */
void zo_fmt_put_number(t_text *t, uint64_t magnitude, char sign, const t_conv_rule *rule);

/* A number row's digits: decimal by pairs, the others by shifts (every
 * other row's radix is a power of two, convert.cpp checks it). */
static inline uint32_t zo_fmt_digit_count(uint64_t magnitude, const t_conv_rule *rule) {
    if (rule->radix == 10)
        return zo_digits_decimal_count(magnitude);
    return zo_digits_pow2_count(magnitude, zo_bits_low_zeros(rule->radix));
}

/* The digits, ending right before end; returns where they start. */
static inline char *zo_fmt_digits(char *end, uint64_t magnitude, const t_conv_rule *rule) {
    if (rule->radix == 10)
        return zo_digits_decimal(end, magnitude);
    return zo_digits_pow2(end, magnitude, rule->digits, zo_bits_low_zeros(rule->radix));
}

/* The magnitude and sign of an int under the flags: zero takes no sign. */
static inline char zo_fmt_signed_parts(int32_t value, uint8_t flags, uint64_t *magnitude) {
    *magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    if (value < 0)
        return '-';
    return value > 0 ? zo_digits_positive_sign(flags & ZO_FLAG_PLUS, flags & ZO_FLAG_SPACE) : '\0';
}
size_t zo_fmt_room(int32_t width, size_t len);

void zo_fmt_build(t_text *t, const char *format, va_list ap);
/* The driver's append of a long run the search stored in part (text.cpp). */
void zo_fmt_text_append_stored(t_text *t, const char *s, size_t n, size_t from, size_t upto);
/* The least format adds after its first fields valid specifications. */
size_t zo_fmt_least_length(const char *format, uint32_t fields);

/* Reads no further than the precision, so a cut array needs no terminator.
 * A null string gives "NULL", never cut by the precision. */
static inline size_t zo_fmt_string_len(const t_fmt_spec *s, const char *arg) {
    if (arg && zo_spec_has_precision(s))
        return strnlen(arg, (size_t)s->precision);
    return strlen(arg ? arg : "NULL");
}

/* Inline, in the walk and the replay alike: strings are most of what a log
 * line holds, and they are written without a call. A string row has no '#'
 * form. */
__attribute__((always_inline)) static inline void
zo_fmt_write_string(t_text *t, const t_fmt_spec *s, const char *arg) {
    zo_fmt_field(t, arg ? arg : "NULL", zo_fmt_string_len(s, arg), s, ZO_ALT_NONE);
}

const char *zo_fmt_tag_code(const t_fmt_tag *tag, va_list *ap, size_t *len);
const char *zo_fmt_tag_row_code(size_t row, size_t *len);

#ifdef __cplusplus
}
#endif

#endif
