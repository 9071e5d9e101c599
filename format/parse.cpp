/* The run-time reading of one conversion specification (zo_fmt_read, in
 * zo_format.h): its checks with their warnings printed on descriptor 1, and
 * the public parser over a caller's record. */
#include "zo_format.h"

#include <errno.h>

/* Runs the four checks and prints what they find. */
void zo_fmt_check(t_fmt_spec *s) {
    t_fmt_warnings w;
    w.count = 0;
    zo_spec_check(s, &w);
    if (w.count)
        zo_fmt_say(&w);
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
