// SPDX-License-Identifier: MIT
/* A plan: the judge's walk recording what a format does as steps, and the
 * records a replay reads (t_plan_step, t_fmt_arg). */
#ifndef ZO_PLAN_HPP
#define ZO_PLAN_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_judge.hpp"

/* ---- A plan: a format read once, kept as steps ------------------------- */

/*
 * zo_spec_plan(format, args, count, steps, capacity) judges a call as
 * zo_spec_judge does and, in the same walk, records what the format
 * does as at most capacity steps: literal runs as an offset and a length
 * into the format, tags by their row, specifications with their row, flags,
 * width, precision and what they take. zo_plan_* replay the steps over an
 * array of arguments (t_fmt_arg) without reading the format again: the
 * warnings were refused with the call. A format of more steps than the
 * capacity gets none (plan.count ZO_PLAN_TOO_LONG) and takes the va_list road.
 */

enum { ZO_STEP_LITERAL, ZO_STEP_TAG, ZO_STEP_RANDOM, ZO_STEP_SPEC };

/* The low bits of a step's how: ZO_ARG_*; above them, these. */
enum {
    ZO_HOW_VALUE = 7,
    ZO_HOW_WIDE = 8,
    ZO_HOW_WIDTH_ARG = 16,
    ZO_HOW_PRECISION_ARG = 32,
    ZO_HOW_BARE = 64 /* no field: a number's sign and digits, or a whole string */
};

typedef struct s_plan_step {
    uint8_t kind;  /* ZO_STEP_* */
    uint8_t row;   /* a tag's row of g_tag_rules, a specification's of g_conv_rules */
    uint8_t flags; /* ZO_FLAG_* in force after the checks */
    uint8_t how;   /* ZO_HOW_* */
    int32_t a;     /* literal: offset; specification: written width */
    int32_t b;     /* literal: length; specification: written precision */
} t_plan_step;

constexpr uint32_t ZO_PLAN_TOO_LONG = 0xffffffffu;

typedef struct s_plan {
    uint32_t count; /* steps recorded, or ZO_PLAN_TOO_LONG */
    t_verdict verdict;
} t_plan;

/* One argument of a replay: integers in u (an int is its low 32 bits),
 * object pointers in u, strings in s. */
typedef union u_fmt_arg {
    uint64_t u;
    const char *s;
} t_fmt_arg;

/* A specification whose text is its argument's alone: no width, no '*', no
 * flag but a sign on d and i, no precision on a string, and no pointer. */
constexpr bool zo_spec_is_bare(const t_fmt_spec *s) {
    if (s->width_from != ZO_COUNT_NONE || s->precision_from == ZO_COUNT_ARG)
        return false;
    switch (s->takes) {
    case ZO_ARG_INT:
        return (s->flags & ~(ZO_FLAG_PLUS | ZO_FLAG_SPACE)) == 0;
    case ZO_ARG_U32:
    case ZO_ARG_U64:
        return s->flags == 0;
    case ZO_ARG_STRING:
        return s->flags == 0 && s->precision_from == ZO_COUNT_NONE;
    default:
        return false;
    }
}

/* The judge, with the steps recorded beside it. */
typedef struct s_planner {
    t_judge judge;
    t_plan_step *steps;
    uint32_t capacity;
    uint32_t count; /* goes on past the capacity */

    constexpr void add(const t_plan_step &step) {
        if (count < capacity)
            steps[count] = step;
        count++;
    }
    constexpr bool stopped() const {
        return judge.stopped();
    }
    /* Runs that meet (a '{' that begins no tag is a run of its own) are one. */
    constexpr void literal(size_t offset, size_t length) {
        judge.literal(offset, length);
        if (count > 0 && count <= capacity) {
            t_plan_step &last = steps[count - 1];
            if (last.kind == ZO_STEP_LITERAL && (size_t)last.a + (size_t)last.b == offset) {
                last.b += (int32_t)length;
                return;
            }
        }
        add(t_plan_step{ZO_STEP_LITERAL, 0, 0, 0, (int32_t)offset, (int32_t)length});
    }
    constexpr void tag(size_t offset, const t_fmt_tag &tag) {
        judge.tag(offset, tag);
        uint8_t kind = tag.takes_int ? ZO_STEP_RANDOM : ZO_STEP_TAG;
        add(t_plan_step{kind, (uint8_t)tag.row, 0, 0, 0, 0});
    }
    constexpr int32_t star(size_t offset, const t_fmt_spec &s) {
        return judge.star(offset, s);
    }
    /* A valid one is converted; '%' (the only other one a judged format can
     * hold) is its conv, one character of the format, which joins the runs
     * around it. */
    constexpr void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        judge.spec(offset, s, w);
        if (!s.valid) {
            if (s.conv)
                literal(offset + s.length, 1);
            return;
        }
        uint8_t how = (uint8_t)(s.takes | (s.wide ? ZO_HOW_WIDE : 0) |
                                (s.width_from == ZO_COUNT_ARG ? ZO_HOW_WIDTH_ARG : 0) |
                                (s.precision_from == ZO_COUNT_ARG ? ZO_HOW_PRECISION_ARG : 0) |
                                (zo_spec_is_bare(&s) ? ZO_HOW_BARE : 0));
        add(t_plan_step{ZO_STEP_SPEC, (uint8_t)s.row, s.flags, how, s.width, s.precision});
    }
    constexpr void fault(size_t offset, const t_fmt_spec &s) {
        judge.fault(offset, s);
    }
    constexpr void end(size_t offset) {
        judge.end(offset);
    }
} t_planner;

/* The verdict of the call with count arguments of the kinds args, and when
 * it is clean, its steps in steps[0..capacity). */
constexpr t_plan zo_spec_plan(const char *format, const t_judge_arg *args, size_t count,
                              t_plan_step *steps, uint32_t capacity) {
    t_plan plan = {};
    if (format == nullptr) {
        plan.verdict = zo_spec_verdict(ZO_PROBLEM_NULL_FORMAT, 0, 0, 0);
        return plan;
    }
    t_planner p = {};
    p.judge.args = args;
    p.judge.count = count;
    p.judge.with_args = 1;
    p.steps = steps;
    p.capacity = capacity;
    zo_spec_walk(format, &p);
    plan.verdict = zo_spec_judge_outcome(p.judge);
    plan.count = p.count <= capacity ? p.count : ZO_PLAN_TOO_LONG;
    /* A format too long for its plan is called through '...': no argument
     * is widened on that road. */
    if (plan.count == ZO_PLAN_TOO_LONG && plan.verdict.problem == ZO_PROBLEM_NONE) {
        t_judge j = {};
        j.args = args;
        j.count = count;
        j.with_args = 1;
        j.no_widening = 1;
        zo_spec_walk(format, &j);
        plan.verdict = zo_spec_judge_outcome(j);
    }
    return plan;
}

#endif
