// SPDX-License-Identifier: MIT
/* The conversion record t_fmt: clearing and constructing it. The questions every
 * stage asks of it (zo_fmt_has_flag, zo_fmt_has_precision) are in zo_format.h. */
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
