// SPDX-License-Identifier: MIT
/* Field padding and the '#' forms, laid out once (t_field) and then written
 * either to the text of a call, each part once, or in place in a block sized
 * by zo_fmt_room for the public padding functions. */
#include "zo_format.h"

#include <string.h>

static int zo_pad_is_sign(char c) {
    return c == ' ' || c == '+' || c == '-';
}

static size_t zo_pad_length(const t_field *f) {
    return f->head_len + f->zeros + f->body_len;
}

/* The head holds at most four characters: moved one by one. */
static void zo_pad_prepend(t_field *f, const char *s, size_t n) {
    for (size_t i = f->head_len; i-- > 0;)
        f->head[i + n] = f->head[i];
    for (size_t i = 0; i < n; i++)
        f->head[i] = s[i];
    f->head_len += n;
}

/* Moves characters from the zeros and the body into the head until it holds
 * the field's first two (fewer only when the field is shorter). */
static void zo_pad_pull_two(t_field *f) {
    while (f->head_len < 2 && (f->zeros || f->body_len)) {
        if (f->zeros) {
            f->zeros--;
            f->head[f->head_len++] = '0';
        } else {
            f->head[f->head_len++] = *f->body++;
            f->body_len--;
        }
    }
}

/* The octal form is a leading '0'; the others are '0' and the conversion
 * letter, reusing the leading zeros: at most two more characters. */
static void zo_pad_alternate(t_field *f, uint8_t alt, char conv) {
    zo_pad_pull_two(f);
    char first = f->head_len > 0 ? f->head[0] : '\0';
    char second = f->head_len > 1 ? f->head[1] : '\0';
    if (alt == ZO_ALT_OCTAL) {
        if (first != '0')
            zo_pad_prepend(f, "0", 1);
    } else if (first == '0' && second == '0') {
        f->head[1] = conv;
    } else if (first == '0') {
        f->head[0] = conv;
        zo_pad_prepend(f, "0", 1);
    } else {
        const char prefix[2] = {'0', conv};
        zo_pad_prepend(f, prefix, 2);
    }
}

/* A left field: zeros after a leading sign (for any text), the '#' form
 * after the zeros, spaces before everything, so both count towards the
 * width. A right field never zero-fills. ZO_PAD_SHARP_ONLY gives the '#'
 * form alone. */
void zo_fmt_lay_out(t_field *f, const char *text, size_t len, const t_fmt_spec *s, uint8_t alt,
                    int side) {
    size_t sign = side == ZO_PAD_LEFT && len > 0 && zo_pad_is_sign(text[0]) ? 1 : 0;
    f->head_len = sign;
    if (sign)
        f->head[0] = text[0];
    f->body = text + sign;
    f->body_len = len - sign;
    f->zeros = 0;
    f->left = 0;
    f->right = 0;
    if (side == ZO_PAD_LEFT && (s->flags & ZO_FLAG_ZERO))
        f->zeros = zo_pad_missing(len, s->width);
    if (alt != ZO_ALT_NONE && (side == ZO_PAD_SHARP_ONLY || (s->flags & ZO_FLAG_SHARP)))
        zo_pad_alternate(f, alt, s->conv);
    if (side == ZO_PAD_SHARP_ONLY)
        return;
    size_t missing = zo_pad_missing(zo_pad_length(f), s->width);
    if (side == ZO_PAD_LEFT)
        f->left = missing;
    else
        f->right = missing;
}

/* A field with '0' or '#', on the side '-' picks. The whole field is
 * reserved first, so it grows the text once (or fails before it is
 * allocated), and its lead is stored by that move: the left spaces, or else
 * the head and its zeros. */
void zo_fmt_field_laid_out(t_text *t, const char *text, size_t len, const t_fmt_spec *s,
                           uint8_t alt) {
    t_field f;
    zo_fmt_lay_out(&f, text, len, s, alt, s->flags & ZO_FLAG_MINUS ? ZO_PAD_RIGHT : ZO_PAD_LEFT);
    size_t n = f.left + zo_pad_length(&f) + f.right;
    if (f.left) {
        const t_text_piece lead = {0, 0, ' ', f.left};
        zo_fmt_text_lead(t, n, &lead);
        zo_fmt_text_append(t, f.head, f.head_len);
        zo_fmt_text_fill(t, '0', f.zeros);
    } else {
        const t_text_piece lead = {f.head, f.head_len, '0', f.zeros};
        zo_fmt_text_lead(t, n, &lead);
    }
    zo_fmt_text_append(t, f.body, f.body_len);
    zo_fmt_text_fill(t, ' ', f.right);
}

/* The field only ever grows at the front, so the body moves right (or stays)
 * and everything in front of it is written after; the terminator moves too. */
static void zo_pad_place(char *text, const t_field *f) {
    size_t at = f->left + f->head_len + f->zeros;
    memmove(text + at, f->body, f->body_len);
    memset(text, ' ', f->left);
    memcpy(text + f->left, f->head, f->head_len);
    memset(text + f->left + f->head_len, '0', f->zeros);
    memset(text + at + f->body_len, ' ', f->right);
    text[at + f->body_len + f->right] = '\0';
}

/* The row's '#' form as the public record names it: through entry.sharp,
 * looked up among the forms; a function that is none of them is none. */
static uint8_t zo_pad_alt_of(const t_fmt *r) {
    for (const t_alt_form &form : g_fmt_alt_forms)
        if (form.sharp == r->entry.sharp)
            return form.alt;
    return ZO_ALT_NONE;
}

static void zo_pad_in_place(char *text, const t_fmt *r, uint8_t alt, int side) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_field f;
    zo_fmt_lay_out(&f, text, strlen(text), &s, alt, side);
    zo_pad_place(text, &f);
}

void zo_pad_left(char *text, const t_fmt *r) {
    zo_pad_in_place(text, r, zo_pad_alt_of(r), ZO_PAD_LEFT);
}

void zo_pad_right(char *text, const t_fmt *r) {
    zo_pad_in_place(text, r, zo_pad_alt_of(r), ZO_PAD_RIGHT);
}

/* Grows the text by at most one character. */
void zo_pad_sharp_o(char *text, const t_fmt *r) {
    zo_pad_in_place(text, r, ZO_ALT_OCTAL, ZO_PAD_SHARP_ONLY);
}

/* "0" followed by the conversion letter, reusing leading zeros: grows the
 * text by at most two characters. */
void zo_pad_sharp_xb(char *text, const t_fmt *r) {
    zo_pad_in_place(text, r, ZO_ALT_PREFIX, ZO_PAD_SHARP_ONLY);
}
