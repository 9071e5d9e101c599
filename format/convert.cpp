/* Conversions: g_convs defined from the rules of zo_spec.h, the engine's
 * pieces (one argument each, no heap), zo_transform and the four public
 * converters over them. */
#include "zo_format.h"

#include <string.h>

/* The flags a rule accepts as text, in the order "#0- +". */
static constexpr void zo_fmt_flags_text(char *out, uint8_t accepts) {
    const char all[] = "#0- +";
    size_t n = 0;
    for (size_t i = 0; all[i]; i++)
        if (accepts & zo_spec_flag_bit(all[i]))
            out[n++] = all[i];
}

typedef char *(*t_converter)(t_fmt *, va_list *);

/* Each kind's public converter, by ZO_KIND_*. */
static constexpr t_converter g_fmt_converters[] = {
    0, zo_signed_conversion, zo_unsigned_conversion, zo_str_conversion, zo_char_conversion,
};

/* The public row of a rule: its letter, flags as text, digits, converter and
 * '#' form. */
static constexpr t_conv zo_fmt_conv_row(size_t i) {
    const t_conv_rule &rule = g_conv_rules[i];
    t_conv row = {};
    row.conv = rule.letter;
    zo_fmt_flags_text(row.flags, rule.accepts);
    for (size_t n = 0; n < rule.radix; n++)
        row.base[n] = rule.digits[n];
    row.convert = g_fmt_converters[rule.kind];
    row.sharp = rule.alt == ZO_ALT_OCTAL    ? zo_pad_sharp_o
                : rule.alt == ZO_ALT_PREFIX ? zo_pad_sharp_xb
                                            : 0;
    return row;
}

constexpr t_conv g_convs[ZO_CONV_COUNT] = {
    zo_fmt_conv_row(0), zo_fmt_conv_row(1), zo_fmt_conv_row(2),
    zo_fmt_conv_row(3), zo_fmt_conv_row(4), zo_fmt_conv_row(5),
    zo_fmt_conv_row(6), zo_fmt_conv_row(7), zo_fmt_conv_row(8),
};

const t_conv *zo_fmt_row(char conv) {
    int8_t at = g_letter_index.rule[(unsigned char)conv];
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

/* 64 bits for l, ll and j, 32 for the rest; a pointer ('p') is read as one
 * and shows its low 32 bits unless it is wide too. */
static uint64_t zo_fmt_unsigned_arg(const t_fmt_spec *s, va_list *ap) {
    if (s->value == ZO_ARG_POINTER) {
        uint64_t value = (uintptr_t)va_arg(*ap, void *);
        return s->wide ? value : (uint32_t)value;
    }
    if (s->wide)
        return va_arg(*ap, unsigned long long);
    return va_arg(*ap, unsigned int);
}

static void zo_fmt_piece_unsigned(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule,
                                  va_list *ap) {
    uint64_t value = zo_fmt_unsigned_arg(s, ap);
    zo_fmt_piece_at(p,
                    zo_digits_unsigned(p->buf + sizeof p->buf, value, rule->digits, rule->radix));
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

/* Each kind's piece, by ZO_KIND_*. */
static const t_piece_fn g_fmt_pieces[] = {
    0, zo_fmt_piece_signed, zo_fmt_piece_unsigned, zo_fmt_piece_str, zo_fmt_piece_char,
};

/* Takes the one argument of a valid specification into the piece. */
void zo_fmt_take(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule, va_list *ap) {
    g_fmt_pieces[rule->kind](p, s, rule, ap);
}

/* New heap string in a zeroed block of zo_fmt_room bytes, caller releases
 * with zo_strdel; the field is laid out as the engine's own, in that block.
 * Fills entry with the record's row. */
char *zo_transform(t_fmt *r, va_list *ap) {
    const t_conv *row = zo_fmt_row(r->conv);
    const t_conv_rule *rule = &g_conv_rules[row - g_convs];
    r->entry = *row;
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_piece p;
    zo_fmt_take(&p, &s, rule, ap);
    size_t room = zo_fmt_room(r->width, p.len);
    char *block = (char *)zo_memalloc(room);
    t_text text;
    zo_fmt_text_init_fixed(&text, block, room);
    const char *nothing_after = "";
    zo_fmt_field(&text, p.text, p.len, &s, rule->alt, &nothing_after);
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
    uint64_t value = zo_fmt_unsigned_arg(&s, ap);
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
