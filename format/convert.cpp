/* The conversion table and its dispatch: one row per conversion letter with
 * its flags, digits, converter and alternate form; zo_transform and the four
 * converters, each taking exactly one argument. */
#include "zo_format.h"

#include <string.h>

/* Columns: letter, flags it takes, digit alphabet, converter, '#' form. */
const t_conv g_convs[9] = {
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

const t_conv *zo_fmt_row(char conv) {
    for (size_t i = 0; i < sizeof g_convs / sizeof g_convs[0]; i++)
        if (g_convs[i].conv == conv)
            return &g_convs[i];
    return 0;
}

/* For a record whose conv has a row: copies the row into entry and returns
 * the converter's new heap string. */
char *zo_fmt_convert(t_fmt *r, va_list *ap) {
    r->entry = *zo_fmt_row(r->conv);
    return r->entry.convert(r, ap);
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

void zo_fmt_pad(char *text, const t_fmt *r) {
    if (zo_fmt_has_flag(r, '-'))
        zo_pad_right(text, r);
    else
        zo_pad_left(text, r);
}

/* New heap string in a zeroed block of zo_fmt_room bytes, caller releases
 * with zo_strdel. */
char *zo_transform(t_fmt *r, va_list *ap) {
    char *text = zo_fmt_convert(r, ap);
    size_t len = zo_strlen(text);
    char *block = (char *)zo_memalloc(zo_fmt_room(r->width, len));
    memcpy(block, text, len);
    zo_strdel(&text);
    zo_fmt_pad(block, r);
    return block;
}

/* Always an int, whatever the modifier: h and hh do not narrow, l does not widen. */
char *zo_signed_conversion(t_fmt *r, va_list *ap) {
    int64_t value = va_arg(*ap, int);
    return zo_lltoa_base(value, "0123456789", r);
}

static int zo_fmt_is_wide(const char *modifier) {
    for (size_t i = 0; i < sizeof g_fmt_modifiers / sizeof g_fmt_modifiers[0]; i++)
        if (zo_strequ(g_fmt_modifiers[i].text, modifier))
            return g_fmt_modifiers[i].wide;
    return 0;
}

char *zo_unsigned_conversion(t_fmt *r, va_list *ap) {
    const char *digits = zo_fmt_row(r->conv)->base;
    if (zo_fmt_is_wide(r->modifier))
        return zo_ulltoa_base(va_arg(*ap, unsigned long long), digits);
    return zo_uitoa_base(va_arg(*ap, unsigned int), digits);
}

/* 2 bytes; a zero character gives the empty text. */
char *zo_char_conversion(t_fmt *r, va_list *ap) {
    (void)r;
    char *s = (char *)zo_malloc(2);
    s[0] = (char)va_arg(*ap, int);
    s[1] = '\0';
    return s;
}

/* Reads no further than the precision, so a cut array needs no terminator. */
static size_t zo_fmt_cut_len(const char *s, const t_fmt *r) {
    if (!zo_fmt_has_precision(r))
        return zo_strlen(s);
    return strnlen(s, (size_t)r->precision);
}

/* A null string gives "NULL", never cut by the precision. */
char *zo_str_conversion(t_fmt *r, va_list *ap) {
    const char *arg = va_arg(*ap, const char *);
    if (!arg)
        return zo_strdup("NULL");
    size_t len = zo_fmt_cut_len(arg, r);
    char *s = (char *)zo_malloc(len + 1);
    memcpy(s, arg, len);
    s[len] = '\0';
    return s;
}
