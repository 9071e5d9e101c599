// SPDX-License-Identifier: MIT
/* Colour tags: g_colors, made from the tag rows of zo_rules.hpp, and the
 * escape sequence of a tag the walk found, {ran} picking one of six colours
 * by an int argument; NO_COLOR. */
#include "zo_format.h"

#include <stdlib.h>

#define ZO_FMT_COLOR_ROW(tag, code, pick) t_color{tag, code},
constexpr t_color g_colors[ZO_COLOR_COUNT + 1] = {
    ZO_SPEC_COLOR_ROWS(ZO_FMT_COLOR_ROW) t_color{0, 0}
};
#undef ZO_FMT_COLOR_ROW

/* The order of g_colors is part of its contract ({ran} is documented to
 * pick among its first six): a reordered list of tags stops here. */
static constexpr bool zo_fmt_colors_in_order(const char *tags) {
    for (size_t i = 0; i < ZO_COLOR_COUNT; i++)
        for (size_t c = 0; c < ZO_TAG_LEN; c++)
            if (g_colors[i].tag[c] != tags[i * ZO_TAG_LEN + c])
                return false;
    for (size_t i = 0; i < ZO_COLOR_COUNT; i++)
        if (((int8_t)i < g_tag_index.pick_count) != (g_tag_rules[i].pick == (int8_t)i))
            return false;
    return tags[ZO_COLOR_COUNT * ZO_TAG_LEN] == '\0';
}

static_assert(zo_fmt_colors_in_order("{red}{gre}{yel}{blu}{mag}{cya}{bla}{eoc}{bol}{und}{inv}"),
              "g_colors holds the named tags in their documented order, the picked first");
static_assert(g_tag_index.pick_count == 6, "{ran} picks among six colours");
static_assert(!g_colors[ZO_COLOR_COUNT].tag && !g_colors[ZO_COLOR_COUNT].code,
              "g_colors ends in a null row");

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
        row = (size_t)zo_spec_random_row(zo_fmt_pop_int(ap));
    return zo_fmt_tag_row_code(row, len);
}

/* The sequence of a named row, "" under NO_COLOR. */
const char *zo_fmt_tag_row_code(size_t row, size_t *len) {
    return zo_spec_tag_shown(&g_tag_rules[row], g_no_color, len);
}

/* For zo.hpp's unrolled plans, which hold each tag's row. */
int zo_plan_colors_off(void) {
    return g_no_color;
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
