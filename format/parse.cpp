/* The run-time reading of one conversion specification: the reader's steps
 * of zo_spec.h, with the '*' values taken from the argument list and the
 * warnings printed on descriptor 1 as the checks find them. */
#include "zo_format.h"

#include <errno.h>

/* Fills s from the characters after a '%' and moves the cursor past them.
 * A specification cut short by the end of the format leaves letter 0, draws
 * no check and leaves the cursor on the terminator. -1 when a written width
 * or precision passes INT_MAX: nothing is checked or taken after it. */
/* Runs the four checks and prints what they find. */
static void zo_fmt_check(t_fmt_spec *s) {
    t_fmt_warnings w;
    w.count = 0;
    zo_spec_check(s, &w);
    if (w.count)
        zo_fmt_say(&w);
}

int zo_fmt_read(t_fmt_spec *s, const char **cursor, va_list *ap) {
    zo_spec_read_into(s, *cursor);
    *cursor += s->length;
    if (s->overflow)
        return -1;
    if (s->width_from == ZO_COUNT_ARG)
        s->width = va_arg(*ap, int);
    if (s->precision_from == ZO_COUNT_ARG)
        s->precision = va_arg(*ap, int);
    if (zo_spec_is_bare(s))
        zo_spec_accept_bare(s);
    else
        zo_fmt_check(s);
    return 0;
}

/* Fills a cleared record as zo_fmt_read does; errno EOVERFLOW on -1. */
int zo_fmt_parse_into(t_fmt *r, const char **cursor, va_list *ap) {
    t_fmt_spec s;
    int read = zo_fmt_read(&s, cursor, ap);
    zo_fmt_spec_store(r, &s);
    if (read < 0)
        errno = EOVERFLOW;
    return read;
}

/* New record, caller frees with zo_memdel; null (errno EOVERFLOW) when a
 * width or precision in the format does not fit an int. */
t_fmt *zo_printf_parse(const char **cursor, va_list *ap) {
    t_fmt *r = zo_fmt_init();
    if (zo_fmt_parse_into(r, cursor, ap) == 0)
        return r;
    zo_memdel((void **)&r);
    return 0;
}
