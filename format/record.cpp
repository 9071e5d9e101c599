// SPDX-License-Identifier: MIT
/* The conversion record t_fmt: clearing and constructing it, and its
 * translation to and from the reader's record t_fmt_spec, through which the
 * public steps run the engine's own rules on a caller's record. */
#include "zo_format.h"

#include <string.h>

void zo_fmt_clear(t_fmt *r) {
    memset(r->flags, 0, sizeof r->flags);
    r->width = 0;
    r->precision = 0;
    memset(r->modifier, 0, sizeof r->modifier);
    r->conv = '\0';
    r->valid = 0;
}

/* sizeof(t_fmt) bytes; entry is left unset until zo_transform fills it. */
t_fmt *zo_fmt_init(void) {
    t_fmt *r = (t_fmt *)zo_malloc(sizeof(t_fmt));
    zo_fmt_clear(r);
    return r;
}

/* The flags text gives both the order and the flags in force: a '.' (a
 * neutralised flag) keeps its place in the order and sets no bit. */
t_fmt_spec zo_fmt_spec_of(const t_fmt *r) {
    t_fmt_spec s = {};
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++) {
        s.order[i] = r->flags[i];
        s.flags |= zo_spec_flag_bit(r->flags[i]);
    }
    s.width = r->width;
    s.precision = r->precision;
    s.width_from = r->width ? ZO_COUNT_WRITTEN : ZO_COUNT_NONE;
    s.precision_from = r->precision ? ZO_COUNT_WRITTEN : ZO_COUNT_NONE;
    memcpy(s.modifier, r->modifier, sizeof s.modifier - 1);
    const t_mod_rule *mod = zo_spec_mod_named(s.modifier);
    s.wide = mod ? mod->wide : 0;
    s.letter = r->conv;
    s.conv = r->conv;
    s.row = g_letter_index.row[(unsigned char)r->conv];
    s.valid = r->valid != 0;
    return s;
}

/* A flag listed in the order but no longer in force reads '.'. */
void zo_fmt_spec_store(t_fmt *r, const t_fmt_spec *s) {
    for (size_t i = 0; i < sizeof r->flags; i++) {
        uint8_t bit = zo_spec_flag_bit(s->order[i]);
        r->flags[i] = bit && !(s->flags & bit) ? '.' : s->order[i];
    }
    r->width = s->width;
    r->precision = s->precision;
    memcpy(r->modifier, s->modifier, sizeof r->modifier);
    r->conv = s->conv;
    r->valid = s->valid;
}
