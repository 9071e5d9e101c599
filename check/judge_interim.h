// Stand-in for the spec reader's judge, until the reader offers it itself:
// the same interface, answered by zo.hpp's own judge (judge_interim.cpp).
#ifndef ZO_CHECK_JUDGE_INTERIM_H
#define ZO_CHECK_JUDGE_INTERIM_H

#include "zo_spec.h"

#include <stddef.h>
#include <stdint.h>

enum { ZO_ARGK_INT32, ZO_ARGK_INT64, ZO_ARGK_STRING, ZO_ARGK_POINTER, ZO_ARGK_OTHER };

typedef struct s_judge_arg {
    uint8_t kind;
    uint8_t object_pointer;
} t_judge_arg;

enum {
    ZO_PROBLEM_NONE,
    ZO_PROBLEM_NULL_FORMAT,
    ZO_PROBLEM_WARNING,
    ZO_PROBLEM_ENDS_INSIDE,
    ZO_PROBLEM_OVERFLOW,
    ZO_PROBLEM_P_32_BITS,
    ZO_PROBLEM_TOO_FEW,
    ZO_PROBLEM_TOO_MANY,
    ZO_PROBLEM_64_BIT_FOR_INT,
    ZO_PROBLEM_64_BIT_FOR_32,
    ZO_PROBLEM_32_BIT_FOR_64,
    ZO_PROBLEM_Z_32_BITS,
    ZO_PROBLEM_NOT_INTEGER,
    ZO_PROBLEM_NOT_STRING,
    ZO_PROBLEM_NOT_POINTER
};

typedef struct s_verdict {
    int problem;
    t_fmt_warning warning; // ZO_PROBLEM_WARNING: the first warning the run-time checks would print
    size_t position;       // argument problems: the argument, from 1; too many: the first extra one
    size_t offset;         // byte offset in the format of the '%' (or '{') the problem belongs to
    size_t length; // its length in bytes including the '%'; too few: the spec that finds none
} t_verdict;

t_verdict zo_spec_judge(const char *format, const t_judge_arg *args, size_t count);
t_verdict zo_spec_judge_format(const char *format); // va_list forms: format checks only

#endif
