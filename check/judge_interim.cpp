// Stand-in for the spec reader's judge: zo.hpp's judge_spec, judge_tag and
// judge_argument decide, this file only keeps where each value is taken.
// Built as C++20, which zo.hpp needs; nothing else in the checker is.
#include "judge_interim.h"

#include "zo.hpp"

namespace {

namespace d = zo::detail;

static_assert(int(d::problem_not_pointer) == ZO_PROBLEM_NOT_POINTER &&
              int(d::problem_warning) == ZO_PROBLEM_WARNING);
static_assert(int(d::arg_other) == ZO_ARGK_OTHER && int(d::arg_pointer) == ZO_ARGK_POINTER);

// The values whose places are kept and whose arguments are judged; the
// count goes on past them (a call with more is only counted).
constexpr size_t MOST_TAKES = 1024;

// What the format takes and where: the '%' or '{' each value belongs to.
struct t_walk {
    d::t_takes<MOST_TAKES> takes;
    size_t offset[MOST_TAKES + 1];
    size_t length[MOST_TAKES + 1];
};

void note_places(t_walk *walk, size_t from, size_t offset, size_t length) {
    for (size_t i = from; i < walk->takes.count && i <= MOST_TAKES; i++) {
        walk->offset[i] = offset;
        walk->length[i] = length;
    }
}

// The walk of judge_walk, keeping the place of each value taken; stops at
// the first problem of the format, whose place it sets in v.
int walk_format(const char *format, t_walk *walk, t_verdict *v) {
    d::t_verdict dv = {};
    for (size_t i = 0; format[i] != '\0';) {
        size_t from = walk->takes.count;
        uint32_t length = 1;
        if (format[i] == '%') {
            uint32_t read = 0;
            int problem = d::judge_spec(format + i + 1, &walk->takes, &dv, &read);
            length = 1 + read;
            if (problem) {
                v->warning = dv.warning;
                v->offset = i;
                v->length = length;
                return problem;
            }
        } else if (format[i] == '{') {
            length = d::judge_tag(format + i, &walk->takes);
        }
        note_places(walk, from, i, length);
        i += length;
    }
    return ZO_PROBLEM_NONE;
}

int judge_arguments(const t_walk *walk, const t_judge_arg *args, size_t count, t_verdict *v) {
    for (size_t i = 0; i < count && i < MOST_TAKES; i++) {
        d::t_arg arg = {static_cast<d::t_arg_kind>(args[i].kind), args[i].object_pointer != 0};
        if (int problem = d::judge_argument(walk->takes.at[i], arg)) {
            v->position = i + 1;
            v->offset = walk->offset[i];
            v->length = walk->length[i];
            return problem;
        }
    }
    return ZO_PROBLEM_NONE;
}

} // namespace

t_verdict zo_spec_judge(const char *format, const t_judge_arg *args, size_t count) {
    t_verdict v = {};
    if (format == nullptr) {
        v.problem = ZO_PROBLEM_NULL_FORMAT;
        return v;
    }
    t_walk walk = {};
    v.problem = walk_format(format, &walk, &v);
    if (v.problem != ZO_PROBLEM_NONE)
        return v;
    size_t taken = walk.takes.count;
    if (taken > count) {
        size_t first_missing = count < MOST_TAKES ? count : MOST_TAKES;
        v.problem = ZO_PROBLEM_TOO_FEW;
        v.offset = walk.offset[first_missing];
        v.length = walk.length[first_missing];
    } else if (taken < count) {
        v.problem = ZO_PROBLEM_TOO_MANY;
        v.position = taken + 1;
    } else {
        v.problem = judge_arguments(&walk, args, count, &v);
    }
    return v;
}

t_verdict zo_spec_judge_format(const char *format) {
    t_verdict v = {};
    if (format == nullptr) {
        v.problem = ZO_PROBLEM_NULL_FORMAT;
        return v;
    }
    t_walk walk = {};
    v.problem = walk_format(format, &walk, &v);
    return v;
}
