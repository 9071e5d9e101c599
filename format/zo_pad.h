/* SPDX-License-Identifier: MIT */
/* A converted text laid out as its field: padding and the '#' forms. The
 * plain field is inline here, since it runs for every conversion; the
 * layout is in pad.cpp. */
#ifndef ZO_PAD_H
#define ZO_PAD_H

#include "zo.h"
#include "zo_reader.hpp"
#include "zo_text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Each '#' form and the function g_convs names it by in its sharp column. */
typedef struct s_alt_form {
    uint8_t alt;
    void (*sharp)(char *, const t_fmt *);
} t_alt_form;

static constexpr t_alt_form g_fmt_alt_forms[] = {
    {ZO_ALT_NONE,   0              },
    {ZO_ALT_OCTAL,  zo_pad_sharp_o },
    {ZO_ALT_PREFIX, zo_pad_sharp_xb},
};

static_assert(zo_spec_keyed_rows(g_fmt_alt_forms, &t_alt_form::alt, ZO_ALT_PREFIX + 1),
              "g_fmt_alt_forms is indexed by ZO_ALT_*");

static constexpr const t_alt_form *zo_fmt_alt_form(uint8_t alt) {
    return &g_fmt_alt_forms[alt];
}

/* A converted text laid out as its field: left spaces, head (a sign or the
 * first characters, with the '#' form applied), zeros, the rest of the text
 * (body), right spaces. Built once, then written to a text or in place. */
typedef struct s_field {
    size_t left;
    char head[4];
    size_t head_len;
    size_t zeros;
    const char *body;
    size_t body_len;
    size_t right;
} t_field;

enum { ZO_PAD_LEFT, ZO_PAD_RIGHT, ZO_PAD_SHARP_ONLY };

void zo_fmt_lay_out(t_field *f, const char *text, size_t len, const t_fmt_spec *s, uint8_t alt,
                    int side);
void zo_fmt_field_laid_out(t_text *t, const char *text, size_t len, const t_fmt_spec *s,
                           uint8_t alt);

/* How far a field of len characters falls short of the width; 0 for a width
 * of 0 or less. */
static inline size_t zo_pad_missing(size_t len, int32_t width) {
    if (width <= 0 || (size_t)width <= len)
        return 0;
    return (size_t)width - len;
}

/* The field of a converted text, straight into the call's text. Only '0'
 * and '#' need the layout; otherwise spaces go before the text, or after it
 * with '-' (' ' and '+' are already in the digits). The field is reserved
 * whole, so it grows the text once, and what opens it (the spaces, or the
 * text and its spaces) is its lead, stored by that move. Inline in each of
 * its writers whatever their number: the library is one unit, where the
 * compiler would otherwise keep it apart once a third writer calls it. */
__attribute__((always_inline)) static inline void
zo_fmt_field(t_text *t, const char *text, size_t len, const t_fmt_spec *s, uint8_t alt) {
    if (s->flags & (ZO_FLAG_ZERO | ZO_FLAG_SHARP)) {
        zo_fmt_field_laid_out(t, text, len, s, alt);
        return;
    }
    size_t missing = zo_pad_missing(len, s->width);
    if (missing == 0) {
        zo_fmt_text_append(t, text, len);
        return;
    }
    if (s->flags & ZO_FLAG_MINUS) {
        const t_text_piece lead = {text, len, ' ', missing};
        zo_fmt_text_lead(t, missing + len, &lead);
        return;
    }
    const t_text_piece lead = {0, 0, ' ', missing};
    zo_fmt_text_lead(t, missing + len, &lead);
    zo_fmt_text_append(t, text, len);
}

#ifdef __cplusplus
}
#endif

#endif
