// SPDX-License-Identifier: MIT
/* The public parser of one conversion specification, zo_printf_parse: the
 * walk's own step at a '%', with its '*' values taken from the argument list
 * and its warnings printed on descriptor 1, into a new record. */
#include "zo_format.h"

#include <errno.h>

/* The events of the walk's step for one specification. */
namespace {

typedef struct s_fmt_parse {
    va_list *ap;
    t_fmt_spec read;
    int overflow;

    int32_t star(size_t, const t_fmt_spec &) {
        return va_arg(*ap, int);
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

/* New record, caller frees with zo_memdel; the cursor moves past what the
 * specification reads (a cut-short one leaves it on the terminator). Null,
 * errno EOVERFLOW, when a width or precision in the format does not fit an
 * int: nothing is checked or taken after it. */
t_fmt *zo_printf_parse(const char **cursor, va_list *ap) {
    t_fmt *r = zo_fmt_init();
    t_fmt_parse parse = {};
    parse.ap = ap;
    zo_spec_walk_spec(*cursor, 0, &parse);
    *cursor += parse.read.length;
    if (parse.overflow) {
        zo_memdel((void **)&r);
        errno = EOVERFLOW;
        return 0;
    }
    zo_fmt_spec_store(r, &parse.read);
    return r;
}
