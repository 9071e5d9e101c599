// SPDX-License-Identifier: MIT
/* zo_fmt_least_length: the fewest characters a format can still add to its
 * text after a given specification, read from the format alone by a handler
 * of the walk, for the look-ahead of a growing text (text.cpp). */
#include "zo_format.h"

#include <limits.h>
#include <stdint.h>

namespace {

/* Counts nothing until skip valid specifications have gone by, then what
 * each piece adds at the least, as the step a plan holds for it adds
 * (zo_spec_step_least): a tag and a '*' (an argument, not read here: 0)
 * nothing. Once past INT_MAX the sum is settled. */
typedef struct s_fmt_least {
    uint32_t skip;
    uint64_t least;

    bool stopped() const {
        return least >= ZO_PLAN_LEAST_MAX;
    }
    void add(const t_plan_step &step) {
        if (skip == 0)
            least += zo_spec_step_least(step);
    }
    void literal(size_t, size_t length) {
        add(t_plan_step{ZO_STEP_LITERAL, 0, 0, 0, 0, (int32_t)length});
    }
    void tag(size_t, const t_fmt_tag &) {}
    int32_t star(size_t, const t_fmt_spec &) {
        return 0;
    }
    void spec(size_t, const t_fmt_spec &s, const t_fmt_warnings &) {
        if (s.valid && skip > 0)
            skip--;
        else if (s.valid)
            add(t_plan_step{ZO_STEP_SPEC, 0, 0, 0, s.width, 0});
        else if (s.conv)
            add(t_plan_step{ZO_STEP_LITERAL, 0, 0, 0, 0, 1});
    }
    /* A written width past INT_MAX fails the call where it stands. */
    void fault(size_t, const t_fmt_spec &) {
        least = ZO_PLAN_LEAST_MAX;
    }
    void end(size_t) {}
} t_fmt_least;

} // namespace

/* The least the rest of format adds once its first fields valid
 * specifications are written: any sum past INT_MAX (a fault among them)
 * stands for "too long", as for the steps of a plan (zo_spec_least_after). */
size_t zo_fmt_least_length(const char *format, uint32_t fields) {
    t_fmt_least least = {fields, 0};
    zo_spec_walk(format, &least);
    return (size_t)least.least;
}
