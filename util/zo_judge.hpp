// SPDX-License-Identifier: MIT
/* The judge of a call: a handler of the walk that holds the arguments' kinds
 * against what the format takes, and names the first problem. */
#ifndef ZO_JUDGE_HPP
#define ZO_JUDGE_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_walk.hpp"

/* ---- Judging a call ---------------------------------------------------- */

/* What an argument is, as far as a conversion cares. */
enum { ZO_ARGK_INT32, ZO_ARGK_INT64, ZO_ARGK_STRING, ZO_ARGK_POINTER, ZO_ARGK_OTHER };

/* One argument of a call: its kind, and 1 when it is a pointer to an object
 * (a string included), 0 for a pointer to a function and anything else.
 * widened: 1 for an unsigned value narrower than 64 bits that the caller
 * widens itself before a conversion reads it (zo.hpp's replay); never for a
 * C argument, which reaches the conversion through '...' as it is. */
typedef struct s_judge_arg {
    uint8_t kind;
    uint8_t object_pointer;
    uint8_t widened = 0;
} t_judge_arg;

/* What is wrong with a call, the first thing the judge meets: the format
 * from left to right, then the number of arguments, then each argument. */
enum {
    ZO_PROBLEM_NONE,
    ZO_PROBLEM_NULL_FORMAT,
    ZO_PROBLEM_WARNING, /* a run-time check would print t_verdict.warning */
    ZO_PROBLEM_ENDS_INSIDE,
    ZO_PROBLEM_OVERFLOW,
    ZO_PROBLEM_P_32_BITS,
    ZO_PROBLEM_TOO_FEW,
    ZO_PROBLEM_TOO_MANY,
    ZO_PROBLEM_64_BIT_FOR_INT, /* the argument problems, at t_verdict.position */
    ZO_PROBLEM_64_BIT_FOR_32,
    ZO_PROBLEM_32_BIT_FOR_64,
    ZO_PROBLEM_Z_32_BITS,
    ZO_PROBLEM_NOT_INTEGER,
    ZO_PROBLEM_NOT_STRING,
    ZO_PROBLEM_NOT_POINTER,
};

typedef struct s_verdict {
    int problem;
    t_fmt_warning warning; /* ZO_PROBLEM_WARNING: the first warning the run-time checks print */
    size_t position;       /* argument problems and too few: the argument, from 1; too
                              many: the first extra one */
    size_t offset;         /* byte offset in the format of the '%' or '{' the problem
                              belongs to: the specification or tag that takes the
                              argument, the one cut short, the one too few find; too
                              many: the terminator */
    size_t length;         /* its length in bytes, the '%' included */
} t_verdict;

/* An integer argument against what the format reads there. */
constexpr int zo_spec_judge_integer(uint8_t takes, bool z, uint8_t kind, bool widened) {
    if (kind != ZO_ARGK_INT32 && kind != ZO_ARGK_INT64)
        return ZO_PROBLEM_NOT_INTEGER;
    if (takes == ZO_TAKES_U64)
        return kind == ZO_ARGK_INT32 && !widened ? ZO_PROBLEM_32_BIT_FOR_64 : ZO_PROBLEM_NONE;
    if (kind != ZO_ARGK_INT64)
        return ZO_PROBLEM_NONE;
    if (takes != ZO_TAKES_U32)
        return ZO_PROBLEM_64_BIT_FOR_INT;
    return z ? ZO_PROBLEM_Z_32_BITS : ZO_PROBLEM_64_BIT_FOR_32;
}

/* An argument against what the format takes at its place (ZO_TAKES_*; z: the
 * modifier was 'z'). */
constexpr int zo_spec_judge_one(uint8_t takes, bool z, t_judge_arg arg) {
    if (takes == ZO_TAKES_STRING)
        return arg.kind == ZO_ARGK_STRING ? ZO_PROBLEM_NONE : ZO_PROBLEM_NOT_STRING;
    if (takes == ZO_TAKES_POINTER)
        return arg.object_pointer ? ZO_PROBLEM_NONE : ZO_PROBLEM_NOT_POINTER;
    return zo_spec_judge_integer(takes, z, arg.kind, arg.widened);
}

constexpr t_verdict zo_spec_verdict(int problem, size_t position, size_t offset, size_t length) {
    t_verdict v = {};
    v.problem = problem;
    v.position = position;
    v.offset = offset;
    v.length = length;
    return v;
}

/* The judge as a handler of the walk. It stops at the first problem of the
 * format; the first argument problem and the first argument missing are
 * kept aside, since a problem of the format further on comes before them. */
typedef struct s_judge {
    const t_judge_arg *args;
    size_t count;
    uint8_t with_args;   /* 0: the format alone, nothing taken is judged */
    uint8_t at_run_time; /* 1: warnings, cut-short specifications and a 32-bit 'p' pass, as
                            through the C functions */
    size_t taken;
    size_t end_at;
    t_verdict format;
    t_verdict argument;
    t_verdict missing;

    constexpr void take(size_t offset, size_t length, uint8_t takes, bool z) {
        size_t position = ++taken;
        if (!with_args)
            return;
        if (position > count) {
            if (!missing.problem)
                missing = zo_spec_verdict(ZO_PROBLEM_TOO_FEW, position, offset, length);
            return;
        }
        int problem = zo_spec_judge_one(takes, z, args[position - 1]);
        if (problem && !argument.problem)
            argument = zo_spec_verdict(problem, position, offset, length);
    }
    constexpr void refuse(int problem, size_t offset, size_t length) {
        format = zo_spec_verdict(problem, 0, offset, length);
    }
    constexpr bool stopped() const {
        return format.problem != ZO_PROBLEM_NONE;
    }
    constexpr void literal(size_t, size_t) {}
    constexpr void tag(size_t offset, const t_fmt_tag &tag) {
        if (tag.takes_int)
            take(offset, tag.length, ZO_TAKES_INT, false);
    }
    constexpr int32_t star(size_t offset, const t_fmt_spec &s) {
        take(offset, 1 + s.length, ZO_TAKES_INT, false);
        return 0;
    }
    /* What a check while compiling refuses and a call at run time lets the
     * C functions do: a cut-short specification, a warning, a 32-bit 'p'. */
    constexpr int refused_while_compiling(const t_fmt_spec &s, const t_fmt_warnings &w) const {
        if (s.letter == '\0')
            return ZO_PROBLEM_ENDS_INSIDE;
        if (w.count > 0)
            return ZO_PROBLEM_WARNING;
        if (s.takes == ZO_TAKES_POINTER && !s.wide)
            return ZO_PROBLEM_P_32_BITS;
        return ZO_PROBLEM_NONE;
    }
    constexpr void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        size_t length = 1 + s.length;
        int problem = at_run_time ? ZO_PROBLEM_NONE : refused_while_compiling(s, w);
        if (problem != ZO_PROBLEM_NONE) {
            refuse(problem, offset, length);
            if (problem == ZO_PROBLEM_WARNING)
                format.warning = w.at[0];
        } else if (s.takes != ZO_TAKES_NONE) {
            take(offset, length, s.takes, s.modifier[0] == 'z');
        }
    }
    constexpr void fault(size_t offset, const t_fmt_spec &s) {
        refuse(ZO_PROBLEM_OVERFLOW, offset, 1 + s.length);
    }
    constexpr void end(size_t offset) {
        end_at = offset;
    }
} t_judge;

/* What the judge found, once the walk is over. */
constexpr t_verdict zo_spec_judge_outcome(const t_judge &j) {
    if (!j.with_args)
        return j.format;
    // At run time a width past INT_MAX fails the call where it stands, as
    // it does the C functions': only the arguments taken before it count.
    if (j.at_run_time && j.format.problem == ZO_PROBLEM_OVERFLOW)
        return j.missing.problem ? j.missing : j.argument;
    if (j.format.problem)
        return j.format;
    if (j.taken > j.count)
        return j.missing;
    if (j.taken < j.count)
        return zo_spec_verdict(ZO_PROBLEM_TOO_MANY, j.taken + 1, j.end_at, 0);
    return j.argument;
}

constexpr t_verdict zo_spec_judge_walk(const char *format, const t_judge_arg *args, size_t count,
                                       uint8_t with_args) {
    if (format == nullptr)
        return zo_spec_verdict(ZO_PROBLEM_NULL_FORMAT, 0, 0, 0);
    t_judge j = {};
    j.args = args;
    j.count = count;
    j.with_args = with_args;
    zo_spec_walk(format, &j);
    return zo_spec_judge_outcome(j);
}

/* A call with count arguments of the kinds args[0..count), as the run-time
 * checks and the conversions would take it; args may be null when count is
 * 0. */
constexpr t_verdict zo_spec_judge(const char *format, const t_judge_arg *args, size_t count) {
    return zo_spec_judge_walk(format, args, count, 1);
}

/* The format's own problems alone, for a call whose arguments are a va_list:
 * no argument count or type is judged. */
constexpr t_verdict zo_spec_judge_format(const char *format) {
    return zo_spec_judge_walk(format, nullptr, 0, 0);
}

#endif
