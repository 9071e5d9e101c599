// SPDX-License-Identifier: MIT
/* zo_fmt_least_length: the fewest characters a format can still add to its
 * text after a given specification, read from the format alone by a handler
 * of the walk, for the look-ahead of a growing text (text.cpp). */
#include "zo_format.h"

#include <limits.h>
#include <stdint.h>

namespace {

/* Counts nothing until skip valid specifications have gone by, then what
 * each piece adds at the least: a run its length; a tag nothing (NO_COLOR
 * empties it); a converted specification its written width, since a field
 * is never narrower; an unconverted one its letter. A '*' is an argument,
 * not read here: 0, so it counts as none. Once past INT_MAX the sum is
 * settled. */
typedef struct s_fmt_least {
    uint32_t skip;
    size_t least;

    bool stopped() const {
        return least > (size_t)INT_MAX;
    }
    void literal(size_t, size_t length) {
        if (skip == 0)
            least += length;
    }
    void tag(size_t, const t_fmt_tag &) {}
    int32_t star(size_t, const t_fmt_spec &) {
        return 0;
    }
    void spec(size_t, const t_fmt_spec &s, const t_fmt_warnings &) {
        if (s.valid && skip > 0)
            skip--;
        else if (s.valid && s.width_from == ZO_COUNT_WRITTEN)
            least += (size_t)s.width;
        else if (!s.valid && s.conv && skip == 0)
            least += 1;
    }
    /* A written width past INT_MAX fails the call where it stands. */
    void fault(size_t, const t_fmt_spec &) {
        least = SIZE_MAX;
    }
    void end(size_t) {}
} t_fmt_least;

} // namespace

/* The least the rest of format adds once its first fields valid
 * specifications are written: SIZE_MAX when the rest faults, and any sum
 * past INT_MAX stands for "too long". A plan records the same sum in each
 * of its specifications' steps (zo_spec_plan_least). */
size_t zo_fmt_least_length(const char *format, uint32_t fields) {
    t_fmt_least least = {fields, 0};
    zo_spec_walk(format, &least);
    return least.least;
}
