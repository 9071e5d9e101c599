// SPDX-License-Identifier: MIT
/* The parser of one conversion specification: the walk's own step at a
 * '%', with its '*' values taken from the argument list and its warnings
 * printed on descriptor 1, into the reader's record (for zo_fmtcalc) or a
 * new t_fmt (zo_printf_parse). */
#include "zo_format.h"

#include <errno.h>

/* The events of the walk's step for one specification. */
namespace {

typedef struct s_fmt_parse {
    va_list *ap;
    t_fmt_spec read;
    int overflow;

    int32_t star(size_t, const t_fmt_spec &) {
        return zo_fmt_pop_int(ap);
    }
    void spec(size_t, const t_fmt_spec &s, const t_fmt_warnings &w) {
        if (w.count)
            zo_fmt_say(&w);
        read = s;
    }
    void fault(size_t, const t_fmt_spec &s) {
        read = s;
        overflow = 1;
    }
} t_fmt_parse;

} // namespace

/* The walk's step at *cursor into *s; the cursor moves past what the
 * specification reads (a cut-short one leaves it on the terminator). 0,
 * errno EOVERFLOW, when a width or precision in the format does not fit an
 * int: nothing is checked or taken after it. */
int zo_fmt_parse_step(const char **cursor, va_list *ap, t_fmt_spec *s) {
    t_fmt_parse parse = {};
    parse.ap = ap;
    zo_spec_walk_spec(*cursor, 0, &parse);
    *cursor += parse.read.length;
    *s = parse.read;
    if (parse.overflow) {
        errno = EOVERFLOW;
        return 0;
    }
    return 1;
}

/* New record, caller frees with zo_memdel; null as zo_fmt_parse_step
 * fails. */
t_fmt *zo_printf_parse(const char **cursor, va_list *ap) {
    t_fmt_spec s;
    if (!zo_fmt_parse_step(cursor, ap, &s))
        return 0;
    t_fmt *r = zo_fmt_init();
    zo_fmt_spec_store(r, &s);
    return r;
}
