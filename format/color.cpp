/* Colour tags: five-character words in braces that become SGR escape
 * sequences, and {ran}, which picks one of the first six by an int argument.
 * The tags themselves are read by zo_spec_read_tag. */
#include "zo_format.h"

#include <stdlib.h>

/* A named row of the tag rules, or the closing null row past them. */
static constexpr t_color zo_fmt_color_row(size_t i) {
    return i < ZO_TAG_RANDOM ? t_color{g_tag_rules[i].tag, g_tag_rules[i].code} : t_color{0, 0};
}

constexpr t_color g_colors[ZO_TAG_RANDOM + 1] = {
    zo_fmt_color_row(0), zo_fmt_color_row(1), zo_fmt_color_row(2),  zo_fmt_color_row(3),
    zo_fmt_color_row(4), zo_fmt_color_row(5), zo_fmt_color_row(6),  zo_fmt_color_row(7),
    zo_fmt_color_row(8), zo_fmt_color_row(9), zo_fmt_color_row(10), zo_fmt_color_row(11),
};

/* NO_COLOR set and not empty (no-color.org): a tag still reads as a tag but
 * adds nothing. Read once while the library loads and never written again,
 * so looking at it needs no lock and costs a tag nothing; a later change of
 * the environment has no effect. */
static int g_no_color;

__attribute__((constructor)) static void zo_fmt_read_no_color(void) {
    const char *value = getenv("NO_COLOR");
    g_no_color = value && *value;
}

/* The escape sequence of a tag and its length in *len; {ran} takes its int
 * here. */
const char *zo_fmt_tag_code(const t_fmt_tag *tag, va_list *ap, size_t *len) {
    size_t row = (size_t)tag->row;
    if (tag->takes_int)
        row = (size_t)zo_spec_random_row(va_arg(*ap, int));
    return zo_fmt_tag_row_code(row, len);
}

/* The sequence of a named row, "" under NO_COLOR. */
const char *zo_fmt_tag_row_code(size_t row, size_t *len) {
    const t_tag_rule *rule = &g_tag_rules[row];
    *len = g_no_color ? 0 : rule->code_len;
    return g_no_color ? "" : rule->code;
}

/* On a tag at the cursor, *result becomes a new heap string ending in its
 * sequence and the cursor moves past the tag; the old string is not
 * released, its owner still holds it. Elsewhere nothing moves or is taken. */
void zo_printf_color(char **result, const char **cursor, va_list *ap) {
    t_fmt_tag tag = zo_spec_read_tag(*cursor);
    if (tag.row < 0)
        return;
    size_t len;
    const char *code = zo_fmt_tag_code(&tag, ap, &len);
    *cursor += tag.length;
    *result = zo_strjoin(*result, code);
}
