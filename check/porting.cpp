// SPDX-License-Identifier: MIT
// --from-printf: where a format prints otherwise than printf(3) would, by
// the rows of zo_porting.hpp. The judge walks alongside only to count the
// arguments, so that a row is told which argument its difference rests on.
#include "check.h"

#include "zo_porting.hpp"

namespace {

struct t_porting {
    t_judge judge;
    std::vector<t_port_found> found;
    size_t star_offset; // the specification whose '*' values were last taken
    size_t width_at;    // their places in the arguments, from 1; 0: none
    size_t precision_at;

    void match(const t_port_event &e, size_t offset, size_t length, size_t value_at) {
        for (const t_port_rule &rule : g_port_rules) {
            if (!rule.applies(e))
                continue;
            size_t arg = rule.arg == ZO_PORT_VALUE       ? value_at
                         : rule.arg == ZO_PORT_WIDTH     ? width_at
                         : rule.arg == ZO_PORT_PRECISION ? precision_at
                                                         : 0;
            found.push_back(t_port_found{&rule, offset, length, arg});
        }
    }
    bool stopped() const {
        return false;
    }
    void literal(size_t offset, size_t length) {
        judge.literal(offset, length);
    }
    void tag(size_t offset, const t_fmt_tag &tag) {
        judge.tag(offset, tag);
        match(t_port_event{nullptr, nullptr, &tag}, offset, tag.length, 0);
    }
    // The walk asks for the width's '*' first, then the precision's.
    int32_t star(size_t offset, const t_fmt_spec &s) {
        if (offset != star_offset) {
            star_offset = offset;
            width_at = 0;
            precision_at = 0;
        }
        judge.star(offset, s);
        if (s.width_from == ZO_COUNT_ARG && width_at == 0)
            width_at = judge.taken;
        else
            precision_at = judge.taken;
        return 0;
    }
    void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        if (offset != star_offset) {
            width_at = 0;
            precision_at = 0;
        }
        judge_spec_as_run(&judge, offset, s, w);
        judge.format = t_verdict{};
        size_t value_at = s.takes != ZO_TAKES_NONE ? judge.taken : 0;
        match(t_port_event{&s, &w, nullptr}, offset, 1 + s.length, value_at);
        width_at = 0;
        precision_at = 0;
        star_offset = static_cast<size_t>(-1);
    }
    void fault(size_t offset, const t_fmt_spec &s) {
        judge.fault(offset, s);
    }
    void end(size_t offset) {
        judge.end(offset);
    }
};

} // namespace

std::vector<t_port_found> porting_differences(const char *format) {
    t_porting p = {};
    p.star_offset = static_cast<size_t>(-1);
    zo_spec_walk(format, &p);
    return p.found;
}
