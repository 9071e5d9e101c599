// SPDX-License-Identifier: MIT
/* The replay of a plan (zo_spec_plan): the steps of a C++ call, recorded
 * while it was compiled or, for a format planned at run time, when it is
 * called, run over an array of its arguments into the same text and through
 * the same writers as the walk's, with no check left to run. Of the format
 * it reads only the runs its literal steps copy. */
#include "zo_format.h"

#include <errno.h>
#include <string.h>

/* The fields of the record that the writers read, and nothing else: the
 * rest of it stays unset. A '*' value, or the written one; a precision from
 * '*' turns '0' off as the checks do, which ran before its value was known. */
static void zo_fmt_step_spec(t_fmt_spec *s, const t_plan_step *step, int32_t width,
                             int32_t precision) {
    s->row = (int8_t)step->row;
    s->conv = g_conv_rules[step->row].letter;
    s->flags = step->flags;
    s->takes = step->how & ZO_HOW_VALUE;
    s->wide = (step->how & ZO_HOW_WIDE) != 0;
    s->width = step->a;
    s->precision = step->b;
    if (step->how & (ZO_HOW_WIDTH_ARG | ZO_HOW_PRECISION_ARG)) {
        if (step->how & ZO_HOW_WIDTH_ARG)
            s->width = width;
        if (step->how & ZO_HOW_PRECISION_ARG) {
            s->precision = precision;
            if (zo_spec_precision_drops_zero(s))
                s->flags &= (uint8_t)~ZO_FLAG_ZERO;
        }
    }
}

/* The step functions: inline in the loop below, and exported for zo.hpp's
 * unrolled plans, which call them by their zo_plan_step_* names. */
#define ZO_STEP __attribute__((always_inline)) static inline

ZO_STEP void zo_fmt_step_full(t_text *t, const t_plan_step *step, int32_t width, int32_t precision,
                              t_fmt_arg a) {
    t_fmt_spec s;
    zo_fmt_step_spec(&s, step, width, precision);
    zo_fmt_convert(t, &s, &g_conv_rules[step->row], a);
}

ZO_STEP void zo_fmt_step_bare_string(t_text *t, const char *s) {
    zo_fmt_write_string(t, &ZO_FMT_NO_FIELD, s);
}

/* The sign of d and i is all their flags can give a bare number. */
ZO_STEP void zo_fmt_step_bare_int(t_text *t, const t_plan_step *step, const t_conv_rule *rule,
                                  t_fmt_arg a) {
    uint64_t magnitude;
    char sign = zo_fmt_signed_parts((int32_t)a.u, step->flags, &magnitude);
    zo_fmt_put_number(t, magnitude, sign, rule);
}

/* A specification with no field, through the walk's writers of a bare
 * number and of a string. */
ZO_STEP void zo_fmt_step_bare(t_text *t, const t_plan_step *step, t_fmt_arg a) {
    const t_conv_rule *rule = &g_conv_rules[step->row];
    switch (step->how & ZO_HOW_VALUE) {
    case ZO_TAKES_STRING:
        zo_fmt_step_bare_string(t, a.s);
        break;
    case ZO_TAKES_INT:
        zo_fmt_step_bare_int(t, step, rule, a);
        break;
    case ZO_TAKES_U32:
        zo_fmt_put_number(t, (uint32_t)a.u, '\0', rule);
        break;
    default:
        zo_fmt_put_number(t, a.u, '\0', rule);
        break;
    }
}

/* One warning line of a plan made at run time. */
static void zo_fmt_replay_warning(const t_plan_step *step) {
    t_fmt_warnings w = {};
    w.at[0].kind = step->row;
    w.at[0].what[0] = (char)step->flags;
    w.at[0].what[1] = (char)step->how;
    w.at[0].against = (char)step->a;
    w.count = 1;
    zo_fmt_say(&w);
}

template <uint16_t Stamp> size_t zo::t_plan_linked<Stamp>::least(const void *of) {
    const t_plan_at *at = (const t_plan_at *)of;
    return (size_t)zo_spec_least_after(at->field + 1, at->end);
}
template struct zo::t_plan_linked<ZO_PLAN_STAMP>;

/* A tag's code; a random colour's is picked by its int. */
ZO_STEP void zo_fmt_step_tag(t_text *t, const t_plan_step *step, int32_t pick) {
    size_t row = step->row;
    if (step->kind == ZO_STEP_RANDOM)
        row = (size_t)zo_spec_random_row(pick);
    size_t len;
    const char *code = zo_fmt_tag_row_code(row, &len);
    zo_fmt_text_append(t, code, len);
}

void zo_plan_step_literal(t_text *t, const char *run, size_t len) {
    zo_fmt_text_append(t, run, len);
}

void zo_plan_step_tag(t_text *t, const t_plan_step *step, int32_t pick) {
    zo_fmt_step_tag(t, step, pick);
}

/* Flattened: a bare number is most of what a short compiled call does, and
 * its writer (zo_fmt_put_number) is worth inlining here, once. */
__attribute__((flatten)) void zo_plan_step_bare(t_text *t, const t_plan_step *step, t_fmt_arg a) {
    zo_fmt_step_bare(t, step, a);
}

/* The kinds most bare steps take, apart from the step of every kind, whose
 * frame and dispatch they have no use for. */
void zo_plan_step_bare_string(t_text *t, const char *s) {
    zo_fmt_step_bare_string(t, s);
}

/* Every radix-10 row writes the pair table's digits (convert.cpp checks
 * it), so a decimal row is written through d's, a constant that the writer
 * is folded to. */
__attribute__((flatten)) void zo_plan_step_bare_int(t_text *t, const t_plan_step *step,
                                                    t_fmt_arg a) {
    constexpr size_t d = (size_t)g_letter_index.row[(unsigned char)'d'];
    constexpr const t_conv_rule *decimal = &g_conv_rules[d];
    const t_conv_rule *rule = &g_conv_rules[step->row];
    if (rule->radix == decimal->radix)
        zo_fmt_step_bare_int(t, step, decimal, a);
    else
        zo_fmt_step_bare_int(t, step, rule, a);
}

void zo_plan_step_spec(t_text *t, const t_plan_step *step, int32_t width, int32_t precision,
                       t_fmt_arg a) {
    zo_fmt_step_full(t, step, width, precision, a);
}

/* A specification that takes its width or precision from '*' values, which
 * come before its own: apart, so that the loop's path keeps none of it, and
 * through the exported step, so that the unit holds no third copy of it. */
__attribute__((cold)) static void zo_fmt_replay_starred(t_text *t, const t_plan_step *step,
                                                        const t_fmt_arg **args) {
    int32_t width = 0, precision = 0;
    if (step->how & ZO_HOW_WIDTH_ARG)
        width = (int32_t)(*args)++->u;
    if (step->how & ZO_HOW_PRECISION_ARG)
        precision = (int32_t)(*args)++->u;
    zo_plan_step_spec(t, step, width, precision, *(*args)++);
}

/* The rare steps: the '*' values an emitted specification skips, and at run
 * time warnings (which the walk would not reach past a failure) and faults. */
static void zo_fmt_replay_rare(t_text *t, const t_plan_step *step, const t_fmt_arg **args) {
    switch (step->kind) {
    case ZO_STEP_SKIP:
        *args += step->a;
        break;
    case ZO_STEP_WARN:
        if (!t->failed)
            zo_fmt_replay_warning(step);
        break;
    default:
        zo_fmt_text_fail(t);
        break;
    }
}

/* A failed text takes nothing more, so the steps after a failure are
 * harmless and not worth a test on each one. One switch on the kind: the
 * compiler lays the literal and specification cases out on the loop's path. */
static void zo_fmt_replay(t_text *t, const char *format, const t_plan_step *steps, uint32_t count,
                          const t_fmt_arg *args) {
    t_plan_at at = {steps, steps + count};
    t->ahead = t_text_ahead{zo::t_plan_linked<ZO_PLAN_STAMP>::least, &at};
    for (const t_plan_step *step = steps; step < steps + count; step++) {
        switch (step->kind) {
        case ZO_STEP_LITERAL:
            zo_fmt_text_append(t, format + step->a, (size_t)step->b);
            break;
        case ZO_STEP_SPEC: {
            at.field = step;
            if (step->how & ZO_HOW_BARE) {
                zo_fmt_step_bare(t, step, *args++);
                break;
            }
            if (step->how & (ZO_HOW_WIDTH_ARG | ZO_HOW_PRECISION_ARG))
                zo_fmt_replay_starred(t, step, &args);
            else
                zo_fmt_step_full(t, step, 0, 0, *args++);
            break;
        }
        default:
            if (step->kind == ZO_STEP_TAG)
                zo_fmt_step_tag(t, step, 0);
            else if (step->kind == ZO_STEP_RANDOM)
                zo_fmt_step_tag(t, step, (int32_t)args++->u);
            else
                zo_fmt_replay_rare(t, step, &args);
            break;
        }
    }
    t->ahead.least = 0;
}

/* The planner, under a name of this file's: the library's copy of the walk
 * that it runs stays the library's own. */
namespace {
struct t_fmt_planner : t_planner {};
} // namespace

/* Room on the stack for the plan of a call planned at run time; a longer
 * plan takes a heap block of its own. */
enum { ZO_PLAN_ROOM = 64 };

/* The steps of a call planned now, as the C functions would take its
 * format, from its arguments' kinds, into room or a heap block (*block, to
 * release after the replay). Null with EINVAL when they do not match the
 * format: nothing is read or written then. Out of line, so that a call
 * planned while compiling goes straight to the replay. */
__attribute__((noinline)) static const t_plan_step *
zo_fmt_plan_now(const t_plan_call *c, t_plan_step *room, uint32_t *count, t_plan_step **block) {
    t_plan plan =
        zo_spec_plan_as<t_fmt_planner>(c->format, c->kinds, c->arg_count, room, ZO_PLAN_ROOM, 1);
    if (plan.verdict.problem != ZO_PROBLEM_NONE) {
        errno = EINVAL;
        return 0;
    }
    if (plan.count != ZO_PLAN_TOO_LONG) {
        *count = plan.count;
        return room;
    }
    *block = (t_plan_step *)zo_malloc(plan.needed * sizeof **block);
    plan =
        zo_spec_plan_as<t_fmt_planner>(c->format, c->kinds, c->arg_count, *block, plan.needed, 1);
    *count = plan.count;
    return *block;
}

/* A call planned at run time, replayed into t: 0, or -1 (EINVAL) when its
 * steps could not be made, t then untouched. */
__attribute__((noinline)) static int zo_fmt_play_now(t_text *t, const t_plan_call *c,
                                                     const t_fmt_arg *args) {
    t_plan_step room[ZO_PLAN_ROOM];
    t_plan_step *block = 0;
    uint32_t count;
    const t_plan_step *played = zo_fmt_plan_now(c, room, &count, &block);
    if (!played)
        return -1;
    zo_fmt_replay(t, c->format, played, count, args);
    if (block)
        zo_memdel((void **)&block);
    return 0;
}

/* The call's steps, its own or made now, replayed into t: 0, or -1. Steps
 * made by other rows than this library's are made again from the format. */
static int zo_fmt_play(t_text *t, const t_plan_call *c, const t_plan_step *steps,
                       const t_fmt_arg *args) {
    if (c->count == ZO_PLAN_TOO_LONG || c->stamp != ZO_PLAN_STAMP)
        return zo_fmt_play_now(t, c, args);
    zo_fmt_replay(t, c->format, steps, c->count, args);
    return 0;
}

int zo_plan_call_snprintf(char *buf, size_t size, const t_plan_call *call, const t_plan_step *steps,
                          const t_fmt_arg *args) {
    if (!buf && size > 0) {
        errno = EINVAL;
        return -1;
    }
    t_text text;
    zo_fmt_text_init_fixed(&text, buf, size);
    if (zo_fmt_play(&text, call, steps, args) < 0)
        return -1;
    return zo_fmt_text_end_fixed(&text);
}

int zo_plan_call_store(char *buf, size_t size, size_t *stored, const t_plan_call *call,
                       const t_plan_step *steps, const t_fmt_arg *args) {
    t_text text;
    zo_fmt_text_init_unterminated(&text, buf, size);
    *stored = 0;
    if (zo_fmt_play(&text, call, steps, args) < 0)
        return -1;
    return zo_fmt_text_end_unterminated(&text, size, stored);
}

int zo_plan_call_dprintf(int fd, const t_plan_call *call, const t_plan_step *steps,
                         const t_fmt_arg *args) {
    t_text text;
    zo_fmt_text_init(&text);
    if (zo_fmt_play(&text, call, steps, args) < 0)
        return -1;
    return zo_fmt_text_send(&text, fd);
}

int zo_plan_call_grow(t_plan_grow grow, void *owner, char *frame, size_t size,
                      const t_plan_call *call, const t_plan_step *steps, const t_fmt_arg *args) {
    t_text text;
    zo_fmt_text_init_owned(&text, grow, owner, frame, size);
    if (zo_fmt_play(&text, call, steps, args) < 0)
        return -1;
    return zo_fmt_text_length(&text);
}

/* A plan given as its steps. */
static t_plan_call zo_fmt_call_of(const char *format, uint32_t count) {
    t_plan_call call = {format, count, 0, ZO_PLAN_STAMP, 0};
    return call;
}

int zo_plan_snprintf(char *buf, size_t size, const char *format, const t_plan_step *steps,
                     uint32_t count, const t_fmt_arg *args) {
    t_plan_call call = zo_fmt_call_of(format, count);
    return zo_plan_call_snprintf(buf, size, &call, steps, args);
}

int zo_plan_store(char *buf, size_t size, const char *format, const t_plan_step *steps,
                  uint32_t count, const t_fmt_arg *args) {
    t_plan_call call = zo_fmt_call_of(format, count);
    size_t stored;
    return zo_plan_call_store(buf, size, &stored, &call, steps, args);
}

int zo_plan_dprintf(int fd, const char *format, const t_plan_step *steps, uint32_t count,
                    const t_fmt_arg *args) {
    t_plan_call call = zo_fmt_call_of(format, count);
    return zo_plan_call_dprintf(fd, &call, steps, args);
}
