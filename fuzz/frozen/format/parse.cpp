// SPDX-License-Identifier: MIT
/* The parser of one conversion specification: flags, width, precision,
 * length modifier and conversion character, then the four checks. */
#include "zo_format.h"

#include <errno.h>
#include <limits.h>

/* Longer texts first, so "ll" and "hh" win over "l" and "h". */
const t_modifier g_fmt_modifiers[6] = {
    {"ll", 1},
    {"l",  1},
    {"hh", 0},
    {"h",  0},
    {"j",  1},
    {"z",  0},
};

static int zo_fmt_is_flag(char c) {
    return c == '#' || c == '0' || c == '-' || c == ' ' || c == '+';
}

/* Each flag once, in order of first appearance: at most five, never past flags[4]. */
static void zo_fmt_read_flags(t_fmt *r, const char **cursor) {
    size_t n = 0;
    for (; zo_fmt_is_flag(**cursor); (*cursor)++) {
        if (!zo_fmt_has_flag(r, **cursor) && n < sizeof r->flags - 1)
            r->flags[n++] = **cursor;
    }
}

/* Consumes the whole digit run, however long; -1 when its value passes INT_MAX. */
static int zo_fmt_read_number(const char **cursor, int32_t *value) {
    int64_t n = 0;
    for (; zo_isdigit(**cursor); (*cursor)++) {
        if (n <= INT_MAX)
            n = n * 10 + (**cursor - '0');
    }
    if (n > INT_MAX)
        return -1;
    *value = (int32_t)n;
    return 0;
}

static int zo_fmt_read_count(const char **cursor, va_list *ap, int32_t *value) {
    if (**cursor != '*')
        return zo_fmt_read_number(cursor, value);
    *value = va_arg(*ap, int);
    (*cursor)++;
    return 0;
}

static int zo_fmt_read_precision(t_fmt *r, const char **cursor, va_list *ap) {
    if (**cursor != '.')
        return 0;
    (*cursor)++;
    return zo_fmt_read_count(cursor, ap, &r->precision);
}

/* Every modifier is one or two characters long. */
static int zo_fmt_is_modifier_at(const char *at, const char *text) {
    return at[0] == text[0] && (text[1] == '\0' || at[1] == text[1]);
}

static void zo_fmt_read_modifier(t_fmt *r, const char **cursor) {
    for (size_t i = 0; i < sizeof g_fmt_modifiers / sizeof g_fmt_modifiers[0]; i++) {
        const char *text = g_fmt_modifiers[i].text;
        if (zo_fmt_is_modifier_at(*cursor, text)) {
            r->modifier[0] = text[0];
            r->modifier[1] = text[1];
            *cursor += text[1] ? 2 : 1;
            return;
        }
    }
}

/* A letter with a row of its own and neither flags nor modifier gives the
 * checks nothing to warn about, neutralise or rewrite. */
static int zo_fmt_is_bare(const t_fmt *r) {
    return r->flags[0] == '\0' && r->modifier[0] == '\0' && zo_fmt_row(r->conv);
}

static void zo_fmt_check(t_fmt *r) {
    if (zo_fmt_is_bare(r)) {
        r->valid = 1;
        return;
    }
    zo_fmt_validate_mod(r);
    zo_fmt_validate_flags(r);
    zo_fmt_simplify(r);
    r->valid = zo_fmt_validate_conv(r) == 0;
}

/* Flags, width, precision, modifier and conversion character, in that order. */
static int zo_fmt_read_spec(t_fmt *r, const char **cursor, va_list *ap) {
    zo_fmt_read_flags(r, cursor);
    if (zo_fmt_read_count(cursor, ap, &r->width) < 0 || zo_fmt_read_precision(r, cursor, ap) < 0) {
        errno = EOVERFLOW;
        return -1;
    }
    zo_fmt_read_modifier(r, cursor);
    if (**cursor != '\0')
        r->conv = *(*cursor)++;
    return 0;
}

/* Fills a cleared record from the characters after a '%'. A specification
 * cut short by the end of the format keeps conv 0, draws no check and leaves
 * the cursor on the terminator. Returns -1 with errno EOVERFLOW when a written
 * width or precision passes INT_MAX. The reading moves a local cursor, which
 * can stay in a register. */
int zo_fmt_parse_into(t_fmt *r, const char **cursor, va_list *ap) {
    const char *at = *cursor;
    int read = zo_fmt_read_spec(r, &at, ap);
    *cursor = at;
    if (read == 0 && r->conv)
        zo_fmt_check(r);
    return read;
}

/* New record, caller frees with zo_memdel; null (errno EOVERFLOW) when a
 * width or precision in the format does not fit an int. */
t_fmt *zo_printf_parse(const char **cursor, va_list *ap) {
    t_fmt *r = zo_fmt_init();
    if (zo_fmt_parse_into(r, cursor, ap) == 0)
        return r;
    zo_memdel((void **)&r);
    return 0;
}
