/* zo_fmt_least_length: the fewest characters the rest of a format can add
 * to its text, read from the format alone, for the look-ahead of a growing
 * text (buffer.cpp). */
#include "zo_format.h"

#include <stdint.h>
#include <string.h>

/* A converted specification is never narrower than its written width; an
 * unconverted one is its letter; a '*' width is an argument, not read here,
 * so it counts as none. */
static size_t zo_fmt_least_of_spec(t_fmt_spec *s) {
    t_fmt_warnings unsaid;
    unsaid.count = 0;
    zo_spec_check(s, &unsaid);
    if (!s->valid)
        return s->conv ? 1 : 0;
    return s->width_from == ZO_COUNT_WRITTEN ? (size_t)s->width : 0;
}

/* The walk's own steps, with the reader's rules: a run of ordinary
 * characters, a '%' and its specification, a '{' and its tag or itself.
 * A tag counts as nothing (NO_COLOR empties it). A written width past
 * INT_MAX fails the call where it stands: SIZE_MAX then. */
size_t zo_fmt_least_length(const char *format) {
    const char *at = format;
    size_t least = 0;

    while (*at && least <= (size_t)INT_MAX) {
        size_t run = strcspn(at, "%{");
        least += run;
        at += run;
        if (*at == '%') {
            t_fmt_spec s;
            zo_spec_read_into(&s, at + 1);
            if (s.overflow)
                return SIZE_MAX;
            least += zo_fmt_least_of_spec(&s);
            at += 1 + s.length;
        } else if (*at == '{') {
            t_fmt_tag tag = zo_spec_read_tag(at);
            least += tag.row < 0 ? 1 : 0;
            at += tag.row < 0 ? 1 : tag.length;
        }
    }
    return least;
}
