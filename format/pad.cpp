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

/* How far the text falls short of the width; 0 for a width of 0 or less,
 * and then *len is not measured. */
static size_t zo_pad_missing(const char *text, const t_fmt *r, size_t *len) {
    if (r->width <= 0)
        return 0;
    *len = strlen(text);
    return (size_t)r->width > *len ? (size_t)r->width - *len : 0;
}

static void zo_pad_sharp(char *text, const t_fmt *r) {
    if (zo_fmt_has_flag(r, '#') && r->entry.sharp)
        r->entry.sharp(text, r);
}

static int zo_pad_is_sign(char c) {
    return c == ' ' || c == '+' || c == '-';
}

/* Zeros go after a leading sign; the '#' prefix comes after the zeros and
 * before the spaces, so both count towards the width. */
void zo_pad_left(char *text, const t_fmt *r) {
    size_t len = 0;
    size_t missing = zo_pad_missing(text, r, &len);
    if (missing && zo_fmt_has_flag(r, '0'))
        zo_pad_insert(text, len, zo_pad_is_sign(text[0]) ? 1 : 0, missing, '0');
    zo_pad_sharp(text, r);
    missing = zo_pad_missing(text, r, &len);
    if (missing)
        zo_pad_insert(text, len, 0, missing, ' ');
}

/* Never zero-fills. */
void zo_pad_right(char *text, const t_fmt *r) {
    size_t len = 0;
    zo_pad_sharp(text, r);
    size_t missing = zo_pad_missing(text, r, &len);
    if (missing)
        zo_pad_insert(text, len, len, missing, ' ');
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
