// SPDX-License-Identifier: MIT
/* The four public checks over a caller's t_fmt: each runs the reader's own
 * step (zo_reader.hpp) on the record and prints the warnings it returns; and
 * the proof, while compiling, that the walk's plain shortcut agrees with the
 * checks. */
#include "zo_format.h"

typedef void (*t_check_step)(t_fmt_spec *, t_fmt_warnings *);

static void zo_fmt_check_record(t_fmt *r, t_check_step step) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_fmt_warnings w;
    w.count = 0;
    step(&s, &w);
    zo_fmt_say(&w);
    zo_fmt_spec_store(r, &s);
}

void zo_fmt_validate_mod(t_fmt *r) {
    zo_fmt_check_record(r, zo_spec_check_mod);
}

void zo_fmt_validate_flags(t_fmt *r) {
    zo_fmt_check_record(r, zo_spec_check_flags);
}

void zo_fmt_simplify(t_fmt *r) {
    zo_fmt_check_record(r, zo_spec_rewrite);
}

/* 0 for a letter that is converted; the record is not changed. */
int zo_fmt_validate_conv(t_fmt *r) {
    t_fmt_spec s = zo_fmt_spec_of(r);
    t_fmt_warnings w;
    w.count = 0;
    int refused = !zo_spec_check_converts(&s, &w);
    zo_fmt_say(&w);
    return refused;
}

/* ---- The plain index against the checks -------------------------------- */

/* What a plain key says nothing of: the order of the flags, the width, and
 * the value and source of a precision, with the key's precision (above 0)
 * and without it (0 or below). */
typedef struct s_plain_variant {
    uint8_t backwards;
    int32_t width;
    uint8_t width_from;
    int32_t precision_on;
    uint8_t precision_on_from;
    int32_t precision_off;
    uint8_t precision_off_from;
} t_plain_variant;

/* s: a specification of the letter of row as the reader gives it, with the
 * flags and precision of key, the rest as v says. */
static constexpr void zo_fmt_plain_sample(t_fmt_spec *s, size_t row, uint32_t key,
                                          const t_plain_variant &v) {
    *s = t_fmt_spec{};
    size_t n = 0;
    size_t count = sizeof g_flag_rules / sizeof g_flag_rules[0];
    for (size_t i = 0; i < count; i++) {
        const t_flag_rule &rule = g_flag_rules[v.backwards ? count - 1 - i : i];
        if (key & rule.bit) {
            s->flags |= rule.bit;
            s->order[n++] = rule.flag;
        }
    }
    s->width = v.width;
    s->width_from = v.width_from;
    bool on = key & ZO_PLAIN_PRECISION;
    s->precision = on ? v.precision_on : v.precision_off;
    s->precision_from = on ? v.precision_on_from : v.precision_off_from;
    s->letter = g_conv_rules[row].letter;
    s->conv = s->letter;
    s->row = (int8_t)row;
    s->length = 1;
}

static constexpr bool zo_fmt_same_outcome(const t_fmt_spec &a, const t_fmt_spec &b) {
    return a.flags == b.flags && zo_spec_same_text(a.order, b.order) &&
           zo_spec_same_text(a.modifier, b.modifier) && a.wide == b.wide && a.letter == b.letter &&
           a.conv == b.conv && a.valid == b.valid && a.overflow == b.overflow &&
           a.width_from == b.width_from && a.precision_from == b.precision_from &&
           a.takes == b.takes && a.row == b.row && a.width == b.width &&
           a.precision == b.precision && a.length == b.length;
}

/* Runs the four checks on s, in place: true when they warn about nothing
 * and do to it only what zo_spec_accept_plain does. */
static constexpr bool zo_fmt_checks_leave_alone(t_fmt_spec *s, t_fmt_warnings *w) {
    t_fmt_spec accepted = *s;
    zo_spec_accept_plain(&accepted);
    w->count = 0;
    zo_spec_check_all(s, w);
    return w->count == 0 && zo_fmt_same_outcome(*s, accepted);
}

/* zo_spec_is_plain is true exactly where the checks would leave the
 * specification alone, for every letter with a row and every key, however
 * v fills in the rest. */
static constexpr bool zo_fmt_plain_agrees(const t_plain_variant &v) {
    t_fmt_warnings w = {};
    t_fmt_spec s = {};
    for (size_t row = 0; row < ZO_CONV_COUNT; row++)
        for (uint32_t key = 0; key < ZO_PLAIN_KEYS; key++) {
            zo_fmt_plain_sample(&s, row, key, v);
            bool plain = zo_spec_is_plain(&s);
            if (zo_fmt_checks_leave_alone(&s, &w) != plain)
                return false;
        }
    return true;
}

static_assert(zo_fmt_plain_agrees({0, 0, ZO_COUNT_NONE, 1, ZO_COUNT_WRITTEN, 0, ZO_COUNT_NONE}),
              "the plain index disagrees with the checks");
static_assert(zo_fmt_plain_agrees({1, 7, ZO_COUNT_WRITTEN, 2147483647, ZO_COUNT_WRITTEN, 0,
                                   ZO_COUNT_WRITTEN}),
              "the checks read the order of the flags, a width or the value of a precision");
static_assert(zo_fmt_plain_agrees({0, -3, ZO_COUNT_ARG, 12, ZO_COUNT_ARG, -1, ZO_COUNT_ARG}),
              "the checks read a '*' value, or where a width or a precision comes from");
