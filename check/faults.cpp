// SPDX-License-Identifier: MIT
// Every fault of a call, not only the first that zo.hpp refuses at: the
// library's judge walks the format, and each verdict it reaches is kept and
// cleared so that it walks on.
#include "check.h"

#include <algorithm>

// A specification that draws a warning is still converted at run time, so
// it still takes its argument; a %p is read as the pointer %lp takes.
bool judge_spec_as_run(t_judge *judge, size_t offset, const t_fmt_spec &s,
                       const t_fmt_warnings &w) {
    judge->spec(offset, s, w);
    bool refused = judge->format.problem != ZO_PROBLEM_NONE;
    if (refused && s.letter != '\0' && s.takes != ZO_TAKES_NONE)
        judge->take(offset, 1 + s.length, s.takes, s.modifier[0] == 'z');
    return refused;
}

namespace {

struct t_every {
    t_judge judge;
    std::vector<t_found> found;
    bool ended; // false after a width past INT_MAX: nothing is counted past it

    void keep_format() {
        if (judge.format.problem) {
            found.push_back(t_found{judge.format, false});
            judge.format = t_verdict{};
        }
    }
    void keep_argument(bool star) {
        if (judge.argument.problem) {
            found.push_back(t_found{judge.argument, star});
            judge.argument = t_verdict{};
        }
    }
    void keep(bool star) {
        keep_format();
        keep_argument(star);
    }
    bool stopped() const {
        return false;
    }
    void literal(size_t offset, size_t length) {
        judge.literal(offset, length);
    }
    void tag(size_t offset, const t_fmt_tag &tag) {
        judge.tag(offset, tag);
        keep(false);
    }
    int32_t star(size_t offset, const t_fmt_spec &s) {
        int32_t value = judge.star(offset, s);
        keep(true);
        return value;
    }
    // The warnings after the first, then what its argument draws.
    void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        bool refused = judge_spec_as_run(&judge, offset, s, w);
        keep_format();
        for (uint32_t i = 1; refused && i < w.count; i++) {
            t_verdict more = zo_spec_verdict(ZO_PROBLEM_WARNING, 0, offset, 1 + s.length);
            more.warning = w.at[i];
            found.push_back(t_found{more, false});
        }
        keep_argument(false);
    }
    void fault(size_t offset, const t_fmt_spec &s) {
        judge.fault(offset, s);
        keep(false);
    }
    void end(size_t offset) {
        judge.end(offset);
        ended = true;
    }
};

} // namespace

std::vector<t_found> every_fault(const char *format, const t_judge_arg *args, size_t count,
                                 bool with_args) {
    t_every e = {};
    e.judge.args = args;
    e.judge.count = count;
    e.judge.with_args = with_args;
    zo_spec_walk(format, &e);
    bool counted = with_args && e.ended;
    if (counted && e.judge.taken > e.judge.count)
        e.found.push_back(t_found{e.judge.missing, false});
    else if (counted && e.judge.taken < e.judge.count)
        e.found.push_back(t_found{
            zo_spec_verdict(ZO_PROBLEM_TOO_MANY, e.judge.taken + 1, e.judge.end_at, 0), false});
    std::stable_sort(e.found.begin(), e.found.end(), [](const t_found &a, const t_found &b) {
        return a.verdict.offset < b.verdict.offset;
    });
    return e.found;
}
