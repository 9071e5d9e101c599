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

/* The public entry of a rule (a row of g_convs): its letter, flags as text,
 * digits, converter and '#' form. */
static constexpr t_conv zo_fmt_entry_from(const t_conv_rule *rule) {
    t_conv entry = {};
    entry.conv = rule->letter;
    zo_fmt_flags_text(entry.flags, rule->accepts);
    for (size_t n = 0; n < rule->radix; n++)
        entry.base[n] = rule->digits[n];
    entry.convert = g_fmt_converters[rule->kind].convert;
    entry.sharp = zo_fmt_alt_form(rule->alt)->sharp;
    return entry;
}

#define ZO_FMT_CONV_ENTRY(letter, ...) zo_fmt_entry_from(zo_spec_rule(letter)),
constexpr t_conv g_convs[ZO_CONV_COUNT] = {ZO_SPEC_CONV_ROWS(ZO_FMT_CONV_ENTRY)};
#undef ZO_FMT_CONV_ENTRY

/* The order of g_convs is part of its contract: a reordered list of rows
 * stops here. */
static constexpr bool zo_fmt_convs_in_order(const char *letters) {
    for (size_t i = 0; i < ZO_CONV_COUNT; i++)
        if (g_convs[i].conv != letters[i])
            return false;
    return letters[ZO_CONV_COUNT] == '\0';
}

static_assert(zo_fmt_convs_in_order("diuoxXbsc"), "g_convs holds d i u o x X b s c in this order");

const t_conv *zo_fmt_entry_of(char conv) {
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

/* A number with '#': its text in a buffer, then laid out with the '#' form.
 * Apart (and so is a number that a fixed buffer cuts): the plain number's
 * writers, inlined in the replay's steps, keep no frame for it. */
__attribute__((noinline, cold)) static void zo_fmt_number_laid_out(t_text *t, const t_fmt_spec *s,
                                                                   const t_conv_rule *rule,
                                                                   uint64_t magnitude, char sign) {
    char buf[ZO_DIGITS_MAX];
    char *start = zo_fmt_number_text(buf + sizeof buf, magnitude, sign, rule);
    zo_fmt_field_laid_out(t, start, (size_t)(buf + sizeof buf - start), s, rule->alt);
}

/* Spaces, sign, zeros, digits, spaces, each written once at its final place:
 * the fill that opens the field (its spaces, or the zeros of an unsigned
 * number) is the lead that the reserve stores, by the move when the text
 * grows for the field; the digits are counted first and written backwards
 * from their end. A field that a fixed buffer cuts, or any field with '#',
 * is laid out from a copy instead. */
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
    size_t before = 0, zeros = 0, after = 0;
    t_text_piece lead = {0, 0, ' ', 0};
    if (missing) {
        if (s->flags & ZO_FLAG_MINUS) {
            after = missing;
        } else if (s->flags & ZO_FLAG_ZERO) {
            zeros = missing;
            lead = t_text_piece{0, 0, '0', sign ? 0 : zeros};
        } else {
            before = missing;
            lead.fill = before;
        }
    }
    if (zo_fmt_text_reserve_lead(t, total, &lead) < total) {
        zo_fmt_number_laid_out(t, s, rule, magnitude, sign);
        return;
    }
    char *at = t->data + t->len;
    t->len += total;
    if (sign) {
        at[before] = sign;
        if (zeros)
            memset(at + 1, '0', zeros);
    }
    zo_fmt_digits(at + total - after, magnitude, rule);
    if (after)
        memset(at + total - after, ' ', after);
}

/* A number's sign and digits with no field around them, written in place,
 * or through a buffer when a fixed buffer cuts them: zo_fmt_number of a
 * field of no width, without its layout's tests. */
void zo_fmt_put_number(t_text *t, uint64_t magnitude, char sign, const t_conv_rule *rule) {
    uint32_t count = zo_fmt_digit_count(magnitude, rule);
    size_t len = count + (sign != '\0');
    if (zo_fmt_text_reserve_field(t, len) < len) {
        zo_fmt_number_laid_out(t, &ZO_FMT_NO_FIELD, rule, magnitude, sign);
        return;
    }
    char *at = t->data + t->len;
    t->len += len;
    if (sign)
        *at++ = sign;
    zo_fmt_digits(at + count, magnitude, rule);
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

/* Each value's writer over its argument (t_fmt_arg), by ZO_TAKES_*: an int is
 * the low 32 bits of u, and so is an unsigned one unless it is wide; a
 * pointer shows its low 32 bits unless it is wide too. */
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

/* A writer taking its argument from the list through the one reader: made
 * for each thing taken, so the reader is folded to that thing's read. */
template <uint8_t takes, t_arg_writer write>
static void zo_fmt_from_list(t_text *t, const t_fmt_spec *s, const t_conv_rule *r, va_list *ap) {
    write(t, s, r, zo_fmt_pop_arg(takes, ap));
}

/* The writer of each thing a specification takes, over an argument given
 * (a replay, zo_transform) and taken from the list (the walk). */
typedef struct s_fmt_writer_row {
    uint8_t takes;
    t_arg_writer from_arg;
    t_list_writer from_list;
} t_fmt_writer_row;

#define ZO_FMT_WRITER_ROW(takes, write)                                                            \
    { takes, write, zo_fmt_from_list<takes, write> }
static constexpr t_fmt_writer_row g_fmt_writers[] = {
    {ZO_TAKES_NONE, 0, 0},
    ZO_FMT_WRITER_ROW(ZO_TAKES_INT, zo_fmt_arg_signed),
    ZO_FMT_WRITER_ROW(ZO_TAKES_U32, zo_fmt_arg_u32),
    ZO_FMT_WRITER_ROW(ZO_TAKES_U64, zo_fmt_arg_u64),
    ZO_FMT_WRITER_ROW(ZO_TAKES_STRING, zo_fmt_arg_string),
    ZO_FMT_WRITER_ROW(ZO_TAKES_CHAR, zo_fmt_arg_char),
    ZO_FMT_WRITER_ROW(ZO_TAKES_POINTER, zo_fmt_arg_pointer),
};
#undef ZO_FMT_WRITER_ROW

static_assert(zo_spec_keyed_rows(g_fmt_writers, &t_fmt_writer_row::takes, ZO_TAKES_POINTER + 1),
              "g_fmt_writers is indexed by ZO_TAKES_*");

void zo_fmt_convert(t_text *t, const t_fmt_spec *s, const t_conv_rule *rule, t_fmt_arg a) {
    g_fmt_writers[s->takes].from_arg(t, s, rule, a);
}

void zo_fmt_convert_from_list(t_text *t, const t_fmt_spec *s, va_list *ap) {
    g_fmt_writers[s->takes].from_list(t, s, &g_conv_rules[s->row], ap);
}

/* The converted text's length before its field is laid out, which the
 * block of zo_fmt_spec_text is sized by: the same writer, counting only. */
static size_t zo_fmt_bare_len(const t_fmt_spec *s, const t_conv_rule *rule, t_fmt_arg a) {
    t_fmt_spec bare = *s;
    bare.width = 0;
    bare.flags &= (uint8_t) ~(ZO_FLAG_SHARP | ZO_FLAG_ZERO);
    t_text count;
    zo_fmt_text_init_fixed(&count, 0, 0);
    zo_fmt_convert(&count, &bare, rule, a);
    return count.len;
}

/* The field is laid out as the engine's own, in its block; an unconverted
 * specification takes no argument and its width plays no part. */
char *zo_fmt_spec_text(const t_fmt_spec *s, va_list *ap) {
    if (!s->valid) {
        size_t len = s->conv ? 1 : 0;
        char *block = (char *)zo_memalloc(zo_fmt_room(0, len));
        block[0] = s->conv;
        return block;
    }
    const t_conv_rule *rule = &g_conv_rules[s->row];
    t_fmt_arg a = zo_fmt_pop_arg(s->takes, ap);
    size_t room = zo_fmt_room(s->width, zo_fmt_bare_len(s, rule, a));
    char *block = (char *)zo_memalloc(room);
    t_text text;
    zo_fmt_text_init_fixed(&text, block, room);
    zo_fmt_convert(&text, s, rule, a);
    return block;
}

/* New heap string, caller releases with zo_strdel: what the driver emits
 * for the record (zo_fmt_spec_text), its argument read as the kind its row
 * takes. A valid record fills entry with its row; one whose conv has no
 * row is not converted, as the driver never converts it. */
char *zo_transform(t_fmt *r, va_list *ap) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    const t_conv *entry = zo_fmt_entry_of(r->conv);
    if (!entry)
        s.valid = 0;
    if (s.valid) {
        r->entry = *entry;
        s.takes = zo_spec_row_takes(&s);
    }
    return zo_fmt_spec_text(&s, ap);
}

/* What the converter of each kind reads, by ZO_KIND_* and with a narrow or
 * wide modifier: what the rows of that kind take, which they agree on. */
typedef struct s_kind_takes {
    uint8_t of[ZO_KIND_CHAR + 1][2];
} t_kind_takes;

static constexpr t_kind_takes zo_fmt_index_kind_takes() {
    t_kind_takes index = {};
    for (const t_conv_rule &rule : g_conv_rules)
        for (size_t wide = 0; wide < 2; wide++)
            index.of[rule.kind][wide] = rule.takes[wide];
    return index;
}

static constexpr t_kind_takes g_kind_takes = zo_fmt_index_kind_takes();

static constexpr bool zo_fmt_kinds_take_alike() {
    for (const t_conv_rule &rule : g_conv_rules)
        for (size_t wide = 0; wide < 2; wide++)
            if (g_kind_takes.of[rule.kind][wide] != rule.takes[wide])
                return false;
    return true;
}
static_assert(zo_fmt_kinds_take_alike(), "two rows of one kind take different arguments");

/* The argument of a converter of kind for the record r; a null record has
 * no modifier. */
static t_fmt_arg zo_fmt_converter_arg(uint8_t kind, const t_fmt *r, va_list *ap) {
    uint8_t wide = r ? zo_fmt_spec_of(r).wide : 0;
    return zo_fmt_pop_arg(g_kind_takes.of[kind][wide], ap);
}

/* The public converters: each takes one argument and returns a new heap
 * string, caller releases with zo_strdel. Numbers come in the block sizes of
 * the number-text functions. */
char *zo_signed_conversion(t_fmt *r, va_list *ap) {
    int64_t value = (int32_t)zo_fmt_converter_arg(ZO_KIND_SIGNED, r, ap).u;
    return zo_lltoa_base(value, zo_spec_rule('d')->digits, r);
}

/* In the digits of the record's row; a conv without one gives the empty
 * text, as an alphabet too short to count in does. */
char *zo_unsigned_conversion(t_fmt *r, va_list *ap) {
    uint64_t value = zo_fmt_converter_arg(ZO_KIND_UNSIGNED, r, ap).u;
    const t_conv *entry = zo_fmt_entry_of(r->conv);
    return zo_ulltoa_base(value, entry ? entry->base : "");
}

/* 2 bytes, whatever the character. */
char *zo_char_conversion(t_fmt *r, va_list *ap) {
    char *s = (char *)zo_malloc(2);
    s[0] = (char)zo_fmt_converter_arg(ZO_KIND_CHAR, r, ap).u;
    s[1] = '\0';
    return s;
}

char *zo_str_conversion(t_fmt *r, va_list *ap) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    const char *arg = zo_fmt_converter_arg(ZO_KIND_STRING, r, ap).s;
    size_t len = zo_fmt_string_len(&s, arg);
    char *text = (char *)zo_malloc(len + 1);
    memcpy(text, arg ? arg : "NULL", len);
    text[len] = '\0';
    return text;
}
