// SPDX-License-Identifier: MIT
/* Colour tags: five-character words in braces that become SGR escape
 * sequences, and {ran}, which picks one of the first six by an int argument. */
#include "zo_format.h"

enum { ZO_TAG_LEN = 5, ZO_RANDOM_COLORS = 6 };

/* {ran} picks by position among the first six rows: keep their order. */
const t_color g_colors[12] = {
    {"{red}", "\033[31m"},
    {"{gre}", "\033[32m"},
    {"{yel}", "\033[33m"},
    {"{blu}", "\033[34m"},
    {"{mag}", "\033[35m"},
    {"{cya}", "\033[36m"},
    {"{bla}", "\033[30m"},
    {"{eoc}", "\033[0m" },
    {"{bol}", "\033[1m" },
    {"{und}", "\033[4m" },
    {"{inv}", "\033[7m" },
    {0,       0         },
};

/* A negative argument uses the non-negative remainder: -1 gives cyan. */
static const char *zo_fmt_random_code(va_list *ap) {
    int n = va_arg(*ap, int) % ZO_RANDOM_COLORS;
    return g_colors[n < 0 ? n + ZO_RANDOM_COLORS : n].code;
}

/* Byte for byte over the five characters; a tag holds no terminator, so the
 * comparison stops at the end of the format. */
static int zo_fmt_is_tag_at(const char *at, const char *tag) {
    for (int i = 0; i < ZO_TAG_LEN; i++)
        if (at[i] != tag[i])
            return 0;
    return 1;
}

static const char *zo_fmt_named_code(const char *at) {
    for (const t_color *row = g_colors; row->tag; row++)
        if (zo_fmt_is_tag_at(at, row->tag))
            return row->code;
    return 0;
}

/* The escape sequence of the tag at the cursor, which then moves past it;
 * null, with nothing moved or taken, when no tag begins there. */
const char *zo_fmt_color_code(const char **cursor, va_list *ap) {
    const char *code;
    if (zo_fmt_is_tag_at(*cursor, "{ran}"))
        code = zo_fmt_random_code(ap);
    else
        code = zo_fmt_named_code(*cursor);
    if (code)
        *cursor += ZO_TAG_LEN;
    return code;
}

/* On a tag, *result becomes a new heap string ending in its sequence; the
 * old one is not released, its owner still holds it. */
void zo_printf_color(char **result, const char **cursor, va_list *ap) {
    const char *code = zo_fmt_color_code(cursor, ap);
    if (code)
        *result = zo_strjoin(*result, code);
}
