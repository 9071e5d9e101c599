// SPDX-License-Identifier: MIT
/* Field padding and the '#' forms, in place in a block sized by
 * zo_fmt_room: the text is moved once and the gap filled, never grown one
 * character at a time. */
#include "zo_format.h"

#include <string.h>

/* Opens a gap of n bytes at pos (terminator moved too) and fills it with c. */
static void zo_pad_insert(char *text, size_t len, size_t pos, size_t n, char c) {
    memmove(text + pos + n, text + pos, len - pos + 1);
    memset(text + pos, c, n);
}

/* How far a text of len characters falls short of the width; 0 for a width
 * of 0 or less. */
static size_t zo_pad_missing(size_t len, const t_fmt *r) {
    if (r->width <= 0 || (size_t)r->width <= len)
        return 0;
    return (size_t)r->width - len;
}

/* Returns the length after the '#' form, which keeps the text terminated. */
static size_t zo_pad_sharp(char *text, size_t len, const t_fmt *r) {
    if (!r->entry.sharp || !zo_fmt_has_flag(r, '#'))
        return len;
    r->entry.sharp(text, r);
    return strlen(text);
}

static int zo_pad_is_sign(char c) {
    return c == ' ' || c == '+' || c == '-';
}

/* Zeros go after a leading sign; the '#' prefix comes after the zeros and
 * before the spaces, so both count towards the width. */
static size_t zo_pad_left_len(char *text, size_t len, const t_fmt *r) {
    size_t missing = zo_pad_missing(len, r);
    if (missing && zo_fmt_has_flag(r, '0')) {
        zo_pad_insert(text, len, zo_pad_is_sign(text[0]) ? 1 : 0, missing, '0');
        len += missing;
    }
    len = zo_pad_sharp(text, len, r);
    missing = zo_pad_missing(len, r);
    if (missing)
        zo_pad_insert(text, len, 0, missing, ' ');
    return len + missing;
}

/* Never zero-fills. */
static size_t zo_pad_right_len(char *text, size_t len, const t_fmt *r) {
    len = zo_pad_sharp(text, len, r);
    size_t missing = zo_pad_missing(len, r);
    if (missing)
        zo_pad_insert(text, len, len, missing, ' ');
    return len + missing;
}

/* Pads the len characters at text in place, on the side the '-' flag picks,
 * and returns the field's length. Without flags, a text that fills its width
 * is left as it is. */
size_t zo_fmt_pad(char *text, size_t len, const t_fmt *r) {
    if (r->flags[0] == '\0' && zo_pad_missing(len, r) == 0)
        return len;
    if (zo_fmt_has_flag(r, '-'))
        return zo_pad_right_len(text, len, r);
    return zo_pad_left_len(text, len, r);
}

void zo_pad_left(char *text, const t_fmt *r) {
    zo_pad_left_len(text, strlen(text), r);
}

void zo_pad_right(char *text, const t_fmt *r) {
    zo_pad_right_len(text, strlen(text), r);
}

/* Grows the text by at most one character. */
void zo_pad_sharp_o(char *text, const t_fmt *r) {
    (void)r;
    if (text[0] != '0')
        zo_pad_insert(text, strlen(text), 0, 1, '0');
}

/* "0" followed by the conversion letter, reusing leading zeros: grows the
 * text by at most two characters. */
void zo_pad_sharp_xb(char *text, const t_fmt *r) {
    if (text[0] == '0' && text[1] == '0') {
        text[1] = r->conv;
        return;
    }
    if (text[0] == '0') {
        text[0] = r->conv;
        zo_pad_insert(text, strlen(text), 0, 1, '0');
        return;
    }
    zo_pad_insert(text, strlen(text), 0, 2, '0');
    text[1] = r->conv;
}
