/* The specification record: its construction and the questions every stage
 * of the engine asks of it. */
#include "zo_format.h"

void zo_fmt_clear(t_fmt *r) {
    zo_bzero(r->flags, sizeof r->flags);
    r->width = 0;
    r->precision = 0;
    zo_bzero(r->modifier, sizeof r->modifier);
    r->conv = '\0';
    r->valid = 0;
}

/* sizeof(t_fmt) bytes; entry is left unset until zo_transform fills it. */
t_fmt *zo_fmt_init(void) {
    t_fmt *r = (t_fmt *)zo_malloc(sizeof(t_fmt));
    zo_fmt_clear(r);
    return r;
}

/* A neutralised flag reads '.', so it is simply absent here. */
int zo_fmt_has_flag(const t_fmt *r, char flag) {
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++)
        if (r->flags[i] == flag)
            return 1;
    return 0;
}

/* 0 and a negative value (from a '*' argument) both mean no precision. */
int zo_fmt_has_precision(const t_fmt *r) {
    return r->precision > 0;
}
