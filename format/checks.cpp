// SPDX-License-Identifier: MIT
/* The four public checks over a caller's t_fmt: each runs the reader's own
 * step (zo_reader.hpp) on the record and prints the warnings it returns. */
#include "zo_format.h"

typedef void (*t_check_step)(t_fmt_spec *, t_fmt_warnings *);

static void zo_fmt_check_record(t_fmt *r, t_check_step step) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_fmt_warnings w;
    w.count = 0;
    step(&s, &w);
    zo_fmt_say(&w);
    zo_fmt_spec_store(r, &s);
}

void zo_fmt_validate_mod(t_fmt *r) {
    zo_fmt_check_record(r, zo_spec_check_mod);
}

void zo_fmt_validate_flags(t_fmt *r) {
    zo_fmt_check_record(r, zo_spec_check_flags);
}

void zo_fmt_simplify(t_fmt *r) {
    zo_fmt_check_record(r, zo_spec_rewrite);
}

/* 0 for a letter that is converted; the record is not changed. */
int zo_fmt_validate_conv(t_fmt *r) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_fmt_warnings w;
    w.count = 0;
    int refused = !zo_spec_check_converts(&s, &w);
    zo_fmt_say(&w);
    return refused;
}
