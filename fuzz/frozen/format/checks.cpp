// SPDX-License-Identifier: MIT
/* The four checks run on every parsed specification: modifier, flags,
 * rewriting of conversion letters, and whether the letter is converted. */
#include "zo_format.h"

/* Letters without a row of their own and the row they are converted by. */
const t_rewrite g_fmt_rewrites[6] = {
    {'p', 'x', 0, 1},
    {'D', 'd', 1, 0},
    {'O', 'o', 1, 0},
    {'U', 'u', 1, 0},
    {'C', 'c', 1, 0},
    {'S', 's', 1, 0},
};

const t_rewrite *zo_fmt_rewrite(char conv) {
    for (size_t i = 0; i < sizeof g_fmt_rewrites / sizeof g_fmt_rewrites[0]; i++)
        if (g_fmt_rewrites[i].from == conv)
            return &g_fmt_rewrites[i];
    return 0;
}

void zo_fmt_validate_mod(t_fmt *r) {
    if (r->conv != 's' && r->conv != 'c')
        return;
    if (r->modifier[0] != '\0' && !zo_strequ(r->modifier, "l"))
        zo_fmt_error_mod_conv(r->modifier, r->conv);
}

static void zo_fmt_neutralise(t_fmt *r, char flag) {
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++)
        if (r->flags[i] == flag)
            r->flags[i] = '.';
}

/* A letter that the rewriting turns into another is judged by that row;
 * '%' and unsupported letters have none and skip this step. */
static const t_conv *zo_fmt_row_to_judge(char conv) {
    const t_conv *row = zo_fmt_row(conv);
    if (row)
        return row;
    const t_rewrite *rewrite = zo_fmt_rewrite(conv);
    return rewrite ? zo_fmt_row(rewrite->to) : 0;
}

static void zo_fmt_check_flags_against_row(t_fmt *r) {
    const t_conv *row = zo_fmt_row_to_judge(r->conv);
    if (!row)
        return;
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++) {
        char flag = r->flags[i];
        if (flag == '.' || zo_strchr(row->flags, flag))
            continue;
        zo_fmt_error_flag_conv(flag, r->conv);
        if (flag == '#')
            r->flags[i] = '.';
    }
}

static void zo_fmt_check_flag_pair(t_fmt *r, char ignored, char present) {
    if (!zo_fmt_has_flag(r, ignored) || !zo_fmt_has_flag(r, present))
        return;
    zo_fmt_error_flag_flag(ignored, present);
    zo_fmt_neutralise(r, ignored);
}

/* An empty flags text draws no warning and has nothing to neutralise. */
void zo_fmt_validate_flags(t_fmt *r) {
    if (r->flags[0] == '\0')
        return;
    zo_fmt_check_flags_against_row(r);
    zo_fmt_check_flag_pair(r, ' ', '+');
    zo_fmt_check_flag_pair(r, '0', '-');
    if (zo_fmt_has_precision(r))
        zo_fmt_neutralise(r, '0');
}

/* The '#' for 'p' goes after the last flag, and only while there is room. */
void zo_fmt_simplify(t_fmt *r) {
    const t_rewrite *rewrite = zo_fmt_rewrite(r->conv);
    if (!rewrite)
        return;
    r->conv = rewrite->to;
    if (rewrite->long_modifier)
        zo_strcpy(r->modifier, "l");
    size_t n = zo_strlen(r->flags);
    if (rewrite->sharp && !zo_fmt_has_flag(r, '#') && n < sizeof r->flags - 1) {
        r->flags[n] = '#';
        r->flags[n + 1] = '\0';
    }
}

/* 0 for a letter that is converted: one with a row, or one rewritten into a
 * letter with a row; '%' and the terminator draw no warning. */
int zo_fmt_validate_conv(t_fmt *r) {
    if (r->conv != '\0' && (zo_fmt_row(r->conv) || zo_fmt_rewrite(r->conv)))
        return 0;
    if (r->conv != '%' && r->conv != '\0')
        zo_fmt_error_conv(r->conv);
    return 1;
}
