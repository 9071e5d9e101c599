// SPDX-License-Identifier: MIT
/* A plan: the judge's walk recording what a format does as steps, and the
 * records a replay reads (t_plan_step, t_fmt_arg). */
#ifndef ZO_PLAN_HPP
#define ZO_PLAN_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_judge.hpp"
#include "zo_text.h"

/* ---- A plan: a format read once, kept as steps ------------------------- */

/*
 * zo_spec_plan(format, args, count, steps, capacity) judges a call as
 * zo_spec_judge does and, in the same walk, records what the format
 * does as at most capacity steps: literal runs as an offset and a length
 * into the format, tags by their row, specifications with their row, flags,
 * width, precision and what they take, and the '*' values an emitted
 * specification takes; what each step adds to the text at the least
 * follows from it (zo_spec_least_after). zo_plan_* replay the steps over an array of
 * arguments (t_fmt_arg) without reading the format again. A plan made while
 * compiling holds no warning (they are refused with the call); one made at
 * run time (zo_spec_plan_as, at_run_time 1) holds each warning as a step
 * where the C functions print it, and a width past INT_MAX as a step that
 * fails the call there. A format of more steps than the capacity gets none
 * (plan.count ZO_PLAN_TOO_LONG, plan.needed says how many it takes).
 */

enum {
    ZO_STEP_LITERAL,
    ZO_STEP_TAG,
    ZO_STEP_RANDOM,
    ZO_STEP_SPEC,
    ZO_STEP_SKIP, /* the '*' values of a specification that is emitted, not converted */
    ZO_STEP_WARN, /* one warning line, at run time */
    ZO_STEP_FAULT /* a width or precision past INT_MAX fails the call, at run time */
};

/* The low bits of a step's how: ZO_TAKES_*; above them, these. */
enum {
    ZO_HOW_VALUE = 7,
    ZO_HOW_WIDE = 8,
    ZO_HOW_WIDTH_ARG = 16,
    ZO_HOW_PRECISION_ARG = 32,
    ZO_HOW_BARE = 64 /* no field: a number's sign and digits, or a whole string */
};

/* A warning step keeps its t_fmt_warning as row (kind), flags and how (what)
 * and a (against); a skip step its count of values in a. */
typedef struct s_plan_step {
    uint8_t kind;  /* ZO_STEP_* */
    uint8_t row;   /* a tag's row of g_tag_rules, a specification's of g_conv_rules */
    uint8_t flags; /* ZO_FLAG_* in force after the checks */
    uint8_t how;   /* ZO_HOW_* */
    int32_t a;     /* literal: offset; specification: written width */
    int32_t b;     /* literal: length; specification: written precision */
} t_plan_step;

constexpr uint32_t ZO_PLAN_TOO_LONG = 0xffffffffu;
/* One past INT_MAX: what follows cannot fit an int. */
constexpr uint64_t ZO_PLAN_LEAST_MAX = 0x80000000u;

typedef struct s_plan {
    uint32_t count;  /* steps recorded, or ZO_PLAN_TOO_LONG */
    uint32_t needed; /* steps the whole plan takes */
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
    case ZO_TAKES_INT:
        return (s->flags & ~(ZO_FLAG_PLUS | ZO_FLAG_SPACE)) == 0;
    case ZO_TAKES_U32:
    case ZO_TAKES_U64:
        return s->flags == 0;
    case ZO_TAKES_STRING:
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
    /* Runs that meet (a short run stops at any '{', which may start the
     * next one; the '%' of "%%" joins the runs around it) are one. */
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
    /* Warnings reach a plan only at run time: while compiling the judge
     * stops at the first. */
    constexpr void warn(const t_fmt_warnings &w) {
        for (uint32_t i = 0; i < w.count; i++) {
            const t_fmt_warning &at = w.at[i];
            add(t_plan_step{ZO_STEP_WARN, at.kind, (uint8_t)at.what[0], (uint8_t)at.what[1],
                            (int32_t)(unsigned char)at.against, 0});
        }
    }
    /* A valid one is converted; any other is its conv, one character of the
     * format, which joins the runs around it, after the '*' values it takes
     * are skipped. Inline wherever the walk runs it, at run time too: the
     * library keeps no copy of its own under the planner's name. */
    __attribute__((always_inline)) constexpr void spec(size_t offset, const t_fmt_spec &s,
                                                       const t_fmt_warnings &w) {
        judge.spec(offset, s, w);
        if (judge.stopped())
            return;
        warn(w);
        if (!s.valid) {
            int32_t stars = (s.width_from == ZO_COUNT_ARG) + (s.precision_from == ZO_COUNT_ARG);
            if (stars)
                add(t_plan_step{ZO_STEP_SKIP, 0, 0, 0, stars, 0});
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
        add(t_plan_step{ZO_STEP_FAULT, 0, 0, 0, 0, 0});
    }
    constexpr void end(size_t offset) {
        judge.end(offset);
    }
} t_planner;

/* What a step adds to the text at the least (a field is never narrower than
 * its written width, a tag may be empty); a fault more than an int holds. */
constexpr uint64_t zo_spec_step_least(const t_plan_step &step) {
    switch (step.kind) {
    case ZO_STEP_LITERAL:
        return (uint64_t)step.b;
    case ZO_STEP_SPEC:
        return step.how & ZO_HOW_WIDTH_ARG ? 0 : (uint64_t)step.a;
    case ZO_STEP_FAULT:
        return ZO_PLAN_LEAST_MAX;
    default:
        return 0;
    }
}

/* The least the steps from first to end add to the text, ZO_PLAN_LEAST_MAX
 * once it passes INT_MAX: for the look-ahead of a growing text, the steps
 * after the field being written. */
constexpr uint64_t zo_spec_least_after(const t_plan_step *first, const t_plan_step *end) {
    uint64_t least = 0;
    for (const t_plan_step *step = first; step < end && least < ZO_PLAN_LEAST_MAX; step++)
        least += zo_spec_step_least(*step);
    return least < ZO_PLAN_LEAST_MAX ? least : ZO_PLAN_LEAST_MAX;
}

/* The verdict of the call with count arguments of the kinds args, and when
 * it is clean, its steps in steps[0..capacity); at_run_time: as the C
 * functions take it (t_judge.at_run_time). P: t_planner, or a record of a
 * file's own that is one (the library's, so that its copy of the walk keeps
 * a name of that file's). */
template <class P = t_planner>
constexpr t_plan zo_spec_plan_as(const char *format, const t_judge_arg *args, size_t count,
                                 t_plan_step *steps, uint32_t capacity, uint8_t at_run_time) {
    t_plan plan = {};
    if (format == nullptr) {
        plan.verdict = zo_spec_verdict(ZO_PROBLEM_NULL_FORMAT, 0, 0, 0);
        return plan;
    }
    P p = {};
    p.judge.args = args;
    p.judge.count = count;
    p.judge.with_args = 1;
    p.judge.at_run_time = at_run_time;
    p.steps = steps;
    p.capacity = capacity;
    zo_spec_walk(format, &p);
    plan.verdict = zo_spec_judge_outcome(p.judge);
    plan.needed = p.count;
    plan.count = p.count <= capacity ? p.count : ZO_PLAN_TOO_LONG;
    return plan;
}

/* The plan of a call checked while compiling. */
constexpr t_plan zo_spec_plan(const char *format, const t_judge_arg *args, size_t count,
                              t_plan_step *steps, uint32_t capacity) {
    return zo_spec_plan_as(format, args, count, steps, capacity, 0);
}

/* What the numbers of a plan mean, hashed: the rows a replay reads by their
 * number (a conversion's letter, kind, digits and '#' form; a tag's code and
 * its place in the pick of {ran}), the size of a step and the layout of the
 * text (t_text) that an unrolled plan sets up itself. A plan compiled into a
 * caller carries the stamp of its headers; a library whose rows are other
 * plans the call again from its format, so a program reads the same text
 * from any library it runs with; an unrolled plan names the stamp in the
 * one library function it takes the address of (zo::t_plan_linked), so it
 * links only with a library of the same stamp. ZO_PLAN_LAYOUT goes up with
 * any change to what the fields of a step or a text mean, or to what its
 * owner's grow takes. */
constexpr uint32_t ZO_PLAN_LAYOUT = 3;

constexpr uint32_t zo_spec_stamp_add(uint32_t h, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        h ^= (value >> (8 * i)) & 0xffu;
        h *= 16777619u; /* FNV-1a */
    }
    return h;
}

constexpr uint32_t zo_spec_stamp_text(uint32_t h, const char *text) {
    for (; *text; text++)
        h = zo_spec_stamp_add(h, (unsigned char)*text);
    return zo_spec_stamp_add(h, 0);
}

constexpr uint32_t zo_spec_plan_stamp() {
    uint32_t h = zo_spec_stamp_add(2166136261u, ZO_PLAN_LAYOUT);
    h = zo_spec_stamp_add(h, (uint32_t)sizeof(t_plan_step));
    const uint32_t text_layout[] = {
        (uint32_t)sizeof(t_text),          (uint32_t)offsetof(t_text, data),
        (uint32_t)offsetof(t_text, len),   (uint32_t)offsetof(t_text, cap),
        (uint32_t)offsetof(t_text, kept),  (uint32_t)offsetof(t_text, failed),
        (uint32_t)offsetof(t_text, fixed), (uint32_t)offsetof(t_text, doomed),
        (uint32_t)offsetof(t_text, ahead), (uint32_t)offsetof(t_text, grow),
        (uint32_t)offsetof(t_text, owner), (uint32_t)offsetof(t_text, local),
    };
    for (uint32_t value : text_layout)
        h = zo_spec_stamp_add(h, value);
    for (const t_conv_rule &rule : g_conv_rules) {
        h = zo_spec_stamp_add(h, (unsigned char)rule.letter | (uint32_t)rule.kind << 8 |
                                     (uint32_t)rule.alt << 16);
        h = zo_spec_stamp_text(h, rule.digits);
    }
    for (const t_tag_rule &rule : g_tag_rules) {
        h = zo_spec_stamp_text(h, rule.code);
        h = zo_spec_stamp_add(h, (uint32_t)(rule.pick + 1) | (uint32_t)rule.takes_int << 8);
    }
    return h;
}

/* Sixteen bits, folded from the hash: it shares a word of t_plan_call with
 * the count of arguments, so a call site stores no more for it. */
constexpr uint16_t ZO_PLAN_STAMP =
    (uint16_t)(zo_spec_plan_stamp() >> 16 ^ (zo_spec_plan_stamp() & 0xffffu));

/* A call as zo.hpp hands it to the library, beside its steps: its format,
 * its count of steps (ZO_PLAN_TOO_LONG: none, the library plans it at run
 * time, on the stack or in a heap block, from the kinds of its arg_count
 * arguments), the kinds, and the stamp of the rows its steps were made by
 * (ZO_PLAN_STAMP of the caller's headers). */
typedef struct s_plan_call {
    const char *format;
    uint32_t count;
    uint16_t arg_count;
    uint16_t stamp;
    const t_judge_arg *kinds;
} t_plan_call;

#endif
