// SPDX-License-Identifier: MIT
/* The reader of one specification (the characters after a '%') and its
 * four checks: pure steps that fill a t_fmt_spec and append warnings. */
#ifndef ZO_READER_HPP
#define ZO_READER_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_rules.hpp"

/*
 * Steps, in the order the engine runs them on the characters after a '%':
 *
 *   zo_spec_read(at)        the syntax alone: flags, width, precision,
 *                           modifier, letter. Takes no argument: a '*' is
 *                           only marked (ZO_COUNT_ARG, value 0).
 *   (the walk)              puts the '*' values its handler gives into
 *                           width and precision, width first.
 *   zo_spec_check(s, w)     the four checks below, in this order, unless the
 *                           specification is cut short, overflowed, or plain
 *                           (a letter with a row, no modifier, flags that
 *                           draw nothing), which has nothing to warn
 *                           about. Sets valid and takes.
 *     zo_spec_check_mod     a modifier the letter's row does not take ("l"
 *                           alone on 's' and 'c').
 *     zo_spec_check_flags   flags the letter's row does not take ('#' is then
 *                           dropped), ' ' beside '+', '0' beside '-', and a
 *                           precision turning '0' off (silently).
 *     zo_spec_rewrite       p D O U C S into the letter that has a row.
 *     zo_spec_check_converts
 *                           true for a letter that is converted; a warning
 *                           for one that is not.
 *   zo_spec_parse(at, w)    read and check in one, '*' values left 0.
 *
 * Each check appends its warning codes to w in the order the warning lines
 * are printed. zo_spec_read_tag reads a colour tag at a '{'.
 *
 * Fields of t_fmt_spec:
 *   flags           ZO_FLAG_* bits in force (checks clear neutralised ones).
 *   order           the flag characters in order of first appearance, each
 *                   once, NUL-terminated; a neutralised one keeps its place
 *                   (its bit is clear); the rewrite of 'p' may append '#'.
 *   width, precision
 *                   the value, 0 for none; width_from / precision_from say
 *                   whether it was absent, written, or comes from an int
 *                   argument ('*'). A precision of 0 or below is none.
 *   modifier        "", "h", "hh", "l", "ll", "j" or "z"; wide: it makes an
 *                   unsigned conversion take 64 bits (l, ll, j).
 *   letter          the conversion character as written; 0: cut short by
 *                   the end of the format (nothing is converted or checked).
 *   conv            the conversion character after the rewrite; row: its
 *                   row of g_conv_rules, -1 when it has none.
 *   valid           1: converted; 0: conv itself is the text ('%', an
 *                   unsupported letter), or nothing when letter is 0.
 *   overflow        1: a written width or precision passes INT_MAX; the
 *                   call fails with EOVERFLOW and reading stopped there.
 *   length          characters read after the '%'.
 *   takes           what the conversion takes from the argument list after
 *                   its '*' values: ZO_TAKES_INT, _U32, _U64, _STRING, _CHAR,
 *                   _POINTER or _NONE.
 */

/* Where a width or precision comes from. */
enum { ZO_COUNT_NONE, ZO_COUNT_WRITTEN, ZO_COUNT_ARG };

/* The four kinds of warning line. */
enum { ZO_WARN_CONV, ZO_WARN_MOD_CONV, ZO_WARN_FLAG_CONV, ZO_WARN_FLAG_FLAG };

typedef struct s_fmt_spec {
    uint8_t flags;
    char order[6];
    char modifier[3];
    uint8_t wide;
    char letter;
    char conv;
    uint8_t valid;
    uint8_t overflow;
    uint8_t width_from;
    uint8_t precision_from;
    uint8_t takes; /* ZO_TAKES_* */
    int8_t row;    /* row of g_conv_rules for conv, -1: none */
    int32_t width;
    int32_t precision;
    uint32_t length;
} t_fmt_spec;

/* One warning: what is warned about, and what it is judged against.
 * ZO_WARN_CONV names the conversion in against (and what[0]);
 * ZO_WARN_MOD_CONV the modifier (what, up to two characters) against the
 * conversion; ZO_WARN_FLAG_CONV the flag what[0] against the conversion;
 * ZO_WARN_FLAG_FLAG the ignored flag what[0] against the present one. */
typedef struct s_fmt_warning {
    uint8_t kind;
    char what[3];
    char against;
} t_fmt_warning;

/* One modifier, a warning per flag and two pair warnings, one conversion. */
enum { ZO_WARNINGS_MAX = 9 };

typedef struct s_fmt_warnings {
    t_fmt_warning at[ZO_WARNINGS_MAX];
    uint32_t count;
} t_fmt_warnings;

/* ---- Reading a specification ------------------------------------------- */

constexpr bool zo_spec_is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int32_t ZO_SPEC_INT_MAX = 2147483647;

/* Each flag once, in order of first appearance: at most five. */
constexpr void zo_spec_read_flags(t_fmt_spec *s, const char *at) {
    uint32_t n = 0;
    for (uint8_t bit = zo_spec_flag_bit(at[s->length]); bit;
         bit = zo_spec_flag_bit(at[++s->length]))
        if (!(s->flags & bit)) {
            s->flags |= bit;
            s->order[n++] = at[s->length];
        }
}

/* A whole digit run, however long, or a '*'; false when written digits pass
 * INT_MAX. */
constexpr bool zo_spec_read_count(t_fmt_spec *s, const char *at, int32_t *value, uint8_t *from) {
    if (at[s->length] == '*') {
        *from = ZO_COUNT_ARG;
        s->length++;
        return true;
    }
    int64_t n = 0;
    for (; zo_spec_is_digit(at[s->length]); s->length++) {
        *from = ZO_COUNT_WRITTEN;
        if (n <= ZO_SPEC_INT_MAX)
            n = n * 10 + (at[s->length] - '0');
    }
    if (n > ZO_SPEC_INT_MAX)
        return false;
    *value = (int32_t)n;
    return true;
}

/* A '.' alone is a written precision of 0, which is none. */
constexpr bool zo_spec_read_precision(t_fmt_spec *s, const char *at) {
    if (at[s->length] != '.')
        return true;
    s->length++;
    s->precision_from = ZO_COUNT_WRITTEN;
    return zo_spec_read_count(s, at, &s->precision, &s->precision_from);
}

constexpr void zo_spec_set_modifier(t_fmt_spec *s, const t_mod_rule *mod) {
    s->modifier[0] = mod->text[0];
    s->modifier[1] = mod->text[1];
    s->modifier[2] = '\0';
    s->wide = mod->wide;
}

constexpr void zo_spec_read_modifier(t_fmt_spec *s, const char *at) {
    int8_t row = zo_spec_mod_row_at(at + s->length);
    if (row < 0)
        return;
    const t_mod_rule *mod = &g_mod_rules[row];
    zo_spec_set_modifier(s, mod);
    s->length += mod->text[1] ? 2 : 1;
}

/* at: the characters after a '%'. Flags, width, precision, modifier and
 * letter, in that order; a '*' is marked, not taken. */
constexpr void zo_spec_read_into(t_fmt_spec *s, const char *at) {
    *s = t_fmt_spec{};
    s->row = g_letter_index.row[(unsigned char)at[0]];
    if (s->row >= 0) {
        s->letter = at[0];
        s->conv = at[0];
        s->length = 1;
        return;
    }
    zo_spec_read_flags(s, at);
    if (!zo_spec_read_count(s, at, &s->width, &s->width_from) || !zo_spec_read_precision(s, at)) {
        s->overflow = 1;
        return;
    }
    zo_spec_read_modifier(s, at);
    if (at[s->length] != '\0') {
        s->letter = at[s->length++];
        s->conv = s->letter;
        s->row = g_letter_index.row[(unsigned char)s->letter];
    }
}

constexpr t_fmt_spec zo_spec_read(const char *at) {
    t_fmt_spec s = {};
    zo_spec_read_into(&s, at);
    return s;
}

/* ---- The four checks --------------------------------------------------- */

constexpr void zo_spec_warn(t_fmt_warnings *w, uint8_t kind, char what0, char what1, char against) {
    if (w->count >= ZO_WARNINGS_MAX)
        return;
    t_fmt_warning *out = &w->at[w->count++];
    out->kind = kind;
    out->what[0] = what0;
    out->what[1] = what1;
    out->what[2] = '\0';
    out->against = against;
}

constexpr bool zo_spec_has(const t_fmt_spec *s, uint8_t bit) {
    return (s->flags & bit) != 0;
}

/* 0 and a negative value (from a '*' argument) both mean no precision. */
constexpr bool zo_spec_has_precision(const t_fmt_spec *s) {
    return s->precision > 0;
}

/* A modifier the row (of g_conv_rules) does not take (a text that is no
 * modifier at all included); a letter without a row of its own (-1) is not
 * judged. */
constexpr bool zo_spec_row_refuses_mod(int8_t row, const char *modifier) {
    if (row < 0 || g_conv_rules[row].mods == ZO_MODS_ANY || modifier[0] == '\0')
        return false;
    int8_t mod = zo_spec_mod_row(modifier);
    return mod < 0 || !(g_conv_rules[row].mods & (1u << mod));
}

constexpr void zo_spec_check_mod(t_fmt_spec *s, t_fmt_warnings *w) {
    if (zo_spec_row_refuses_mod(g_letter_index.row[(unsigned char)s->conv], s->modifier))
        zo_spec_warn(w, ZO_WARN_MOD_CONV, s->modifier[0], s->modifier[1], s->conv);
}

/* The row a letter is judged by: its own, or that of the letter its
 * rewrite turns it into; -1 for '%' and unsupported letters. */
constexpr int8_t zo_spec_row_to_judge(char conv) {
    int8_t row = g_letter_index.row[(unsigned char)conv];
    if (row >= 0)
        return row;
    int8_t rewrite = g_letter_index.rewrite[(unsigned char)conv];
    return rewrite < 0 ? -1 : g_letter_index.row[(unsigned char)g_rewrite_rules[rewrite].to];
}

constexpr bool zo_spec_row_refuses(const t_fmt_spec *s, const t_conv_rule *rule) {
    return (s->flags & ~rule->accepts) != 0;
}

/* The flag checks below are rows of g_flag_checks: when each applies to a
 * specification judged by the row of g_conv_rules row (-1 when it has none
 * to be judged by), and what it does then. */
constexpr bool zo_spec_refused_by_row(const t_fmt_spec *s, int8_t row) {
    return row >= 0 && zo_spec_row_refuses(s, &g_conv_rules[row]);
}

/* Flag by flag, in their order: each the row refuses is warned about, and
 * '#' is dropped. */
constexpr void zo_spec_warn_refused(t_fmt_spec *s, t_fmt_warnings *w, int8_t row) {
    const t_conv_rule *rule = &g_conv_rules[row];
    for (uint32_t i = 0; i < sizeof s->order && s->order[i]; i++) {
        uint8_t bit = zo_spec_flag_bit(s->order[i]);
        if (!zo_spec_has(s, bit) || (rule->accepts & bit))
            continue;
        zo_spec_warn(w, ZO_WARN_FLAG_CONV, s->order[i], '\0', s->conv);
        if (bit == ZO_FLAG_SHARP)
            s->flags &= (uint8_t)~ZO_FLAG_SHARP;
    }
}

/* Two flags that do not go together: the present one wins, in this order. */
typedef struct s_flag_pair {
    char ignored;
    char present;
} t_flag_pair;

namespace zo::tables {
inline constexpr t_flag_pair g_flag_pairs[] = {
    {' ', '+'},
    {'0', '-'},
};
} // namespace zo::tables
using zo::tables::g_flag_pairs;

/* Their warnings come in the order of the rows, which is part of what the
 * checks print: a reordered table stops here. */
constexpr bool zo_spec_pairs_in_order(const char *pairs) {
    size_t n = sizeof g_flag_pairs / sizeof g_flag_pairs[0];
    for (size_t i = 0; i < n; i++)
        if (g_flag_pairs[i].ignored != pairs[2 * i] || g_flag_pairs[i].present != pairs[2 * i + 1])
            return false;
    return pairs[2 * n] == '\0';
}

static_assert(zo_spec_pairs_in_order(" +0-"),
              "' ' beside '+' is warned about before '0' beside '-'");

constexpr bool zo_spec_pair_met(const t_fmt_spec *s, const t_flag_pair &pair) {
    return zo_spec_has(s, zo_spec_flag_bit(pair.ignored)) &&
           zo_spec_has(s, zo_spec_flag_bit(pair.present));
}

constexpr void zo_spec_check_pair(t_fmt_spec *s, t_fmt_warnings *w, const t_flag_pair &pair) {
    if (!zo_spec_pair_met(s, pair))
        return;
    zo_spec_warn(w, ZO_WARN_FLAG_FLAG, pair.ignored, '\0', pair.present);
    s->flags &= (uint8_t)~zo_spec_flag_bit(pair.ignored);
}

constexpr bool zo_spec_any_pair_met(const t_fmt_spec *s, int8_t) {
    for (const t_flag_pair &pair : g_flag_pairs)
        if (zo_spec_pair_met(s, pair))
            return true;
    return false;
}

constexpr void zo_spec_check_pairs(t_fmt_spec *s, t_fmt_warnings *w, int8_t) {
    for (const t_flag_pair &pair : g_flag_pairs)
        zo_spec_check_pair(s, w, pair);
}

/* A precision turns '0' off, silently. */
constexpr bool zo_spec_precision_drops_zero(const t_fmt_spec *s) {
    return zo_spec_has(s, ZO_FLAG_ZERO) && zo_spec_has_precision(s);
}

constexpr bool zo_spec_zero_beside_precision(const t_fmt_spec *s, int8_t) {
    return zo_spec_precision_drops_zero(s);
}

constexpr void zo_spec_drop_zero(t_fmt_spec *s, t_fmt_warnings *, int8_t) {
    s->flags &= (uint8_t)~ZO_FLAG_ZERO;
}

/* One check of the flags: applies says whether it acts on s, and act
 * warns and neutralises. zo_spec_check_flags runs the rows in their order;
 * the plain index (below) is made by asking them whether any applies, so a
 * check added here is one that the walk skips only where it cannot act. */
typedef struct s_flag_check {
    bool (*applies)(const t_fmt_spec *s, int8_t row);
    void (*act)(t_fmt_spec *s, t_fmt_warnings *w, int8_t row);
} t_flag_check;

namespace zo::tables {
inline constexpr t_flag_check g_flag_checks[] = {
    {zo_spec_refused_by_row,        zo_spec_warn_refused},
    {zo_spec_any_pair_met,          zo_spec_check_pairs },
    {zo_spec_zero_beside_precision, zo_spec_drop_zero   },
};
} // namespace zo::tables
using zo::tables::g_flag_checks;

/* Each check in its order, on the flags the ones before it left. No flags
 * written: nothing to warn about or neutralise. */
constexpr void zo_spec_check_flags(t_fmt_spec *s, t_fmt_warnings *w) {
    if (s->order[0] == '\0')
        return;
    int8_t row = zo_spec_row_to_judge(s->conv);
    for (const t_flag_check &check : g_flag_checks)
        if (check.applies(s, row))
            check.act(s, w, row);
}

constexpr uint32_t zo_spec_order_len(const t_fmt_spec *s) {
    uint32_t n = 0;
    while (n < sizeof s->order && s->order[n])
        n++;
    return n;
}

/* The '#' for 'p' goes after the last flag, and only while there is room. */
constexpr void zo_spec_rewrite(t_fmt_spec *s, t_fmt_warnings *) {
    int8_t at = g_letter_index.rewrite[(unsigned char)s->conv];
    if (at < 0)
        return;
    const t_rewrite_rule *rewrite = &g_rewrite_rules[at];
    s->conv = rewrite->to;
    s->row = g_letter_index.row[(unsigned char)s->conv];
    if (rewrite->modifier >= 0)
        zo_spec_set_modifier(s, &g_mod_rules[rewrite->modifier]);
    uint32_t n = zo_spec_order_len(s);
    if (rewrite->sharp && !zo_spec_has(s, ZO_FLAG_SHARP) && n < sizeof s->order - 1) {
        s->order[n] = '#';
        s->order[n + 1] = '\0';
        s->flags |= ZO_FLAG_SHARP;
    }
}

/* True for a letter that is converted: one with a row, or one rewritten
 * into a letter with a row. Any other draws the conversion warning, but for
 * '%' and the terminator. */
constexpr bool zo_spec_check_converts(const t_fmt_spec *s, t_fmt_warnings *w) {
    unsigned char c = (unsigned char)s->conv;
    if (c != '\0' && (g_letter_index.row[c] >= 0 || g_letter_index.rewrite[c] >= 0))
        return true;
    if (s->conv != '%' && s->conv != '\0')
        zo_spec_warn(w, ZO_WARN_CONV, s->conv, '\0', s->conv);
    return false;
}

/* What the row of a specification takes with its modifier. */
constexpr uint8_t zo_spec_row_takes(const t_fmt_spec *s) {
    return g_conv_rules[s->row].takes[s->wide];
}

/* What a valid specification takes after its '*' values: a pointer for a
 * letter whose rewrite says so, else what its row takes with the modifier
 * after the rewrite. */
constexpr uint8_t zo_spec_takes_of(const t_fmt_spec *s) {
    if (!s->valid)
        return ZO_TAKES_NONE;
    int8_t rewrite = g_letter_index.rewrite[(unsigned char)s->letter];
    if (rewrite >= 0 && g_rewrite_rules[rewrite].pointer)
        return ZO_TAKES_POINTER;
    return zo_spec_row_takes(s);
}

/* The checks' outcome for a plain specification, without running them; its
 * letter has a row, so it has no rewrite. */
constexpr void zo_spec_accept_plain(t_fmt_spec *s) {
    s->valid = 1;
    s->takes = zo_spec_row_takes(s);
}

/* The four checks in their order, for a specification that is not plain. */
__attribute__((noinline)) constexpr void zo_spec_check_all(t_fmt_spec *s, t_fmt_warnings *w) {
    if (s->overflow || s->letter == '\0')
        return;
    zo_spec_check_mod(s, w);
    zo_spec_check_flags(s, w);
    zo_spec_rewrite(s, w);
    s->valid = zo_spec_check_converts(s, w);
    s->takes = zo_spec_takes_of(s);
}

/* ---- Plain specifications ---------------------------------------------- */

/* A plain specification is one the checks would leave alone: a letter with
 * a row (never rewritten, always converted), no modifier to judge, and
 * flags that no flag check applies to. zo_spec_accept_plain then gives the
 * checks' outcome, and the walk skips them. Whether a flag check applies is
 * asked of the rows of g_flag_checks while compiling, for every row and
 * every key: what they read, the flags and whether there is a precision,
 * in six bits. format/checks.cpp proves the index against the four checks
 * themselves, over every row and key and what a key says nothing of. */
constexpr uint32_t ZO_PLAIN_PRECISION = 1u << 5;
constexpr uint32_t ZO_PLAIN_KEYS = ZO_PLAIN_PRECISION << 1;

constexpr bool zo_spec_flags_fit_plain_key() {
    for (const t_flag_rule &rule : g_flag_rules)
        if (rule.bit >= ZO_PLAIN_PRECISION)
            return false;
    return true;
}

static_assert(zo_spec_flags_fit_plain_key(), "a flag bit the plain key cannot hold");
static_assert(ZO_PLAIN_KEYS <= 64, "a row's plain keys fill one uint64_t");

constexpr uint32_t zo_spec_plain_key(const t_fmt_spec *s) {
    return s->flags | (zo_spec_has_precision(s) ? ZO_PLAIN_PRECISION : 0);
}

constexpr bool zo_spec_flag_check_applies(const t_fmt_spec *s, int8_t row) {
    for (const t_flag_check &check : g_flag_checks)
        if (check.applies(s, row))
            return true;
    return false;
}

/* For each row, the keys no flag check applies to, one bit each. */
typedef struct s_plain_index {
    uint64_t keys[ZO_CONV_COUNT];
} t_plain_index;

constexpr t_plain_index zo_spec_index_plain() {
    t_plain_index index = {};
    t_fmt_spec s = {};
    for (size_t row = 0; row < ZO_CONV_COUNT; row++)
        for (uint32_t key = 0; key < ZO_PLAIN_KEYS; key++) {
            s.flags = (uint8_t)(key & (ZO_PLAIN_PRECISION - 1));
            s.precision = key & ZO_PLAIN_PRECISION ? 1 : 0;
            if (!zo_spec_flag_check_applies(&s, (int8_t)row))
                index.keys[row] |= (uint64_t)1 << key;
        }
    return index;
}

namespace zo::tables {
inline constexpr t_plain_index g_plain_index = zo_spec_index_plain();
} // namespace zo::tables
using zo::tables::g_plain_index;

/* Without flags, with a precision or without, every row's letter is plain:
 * the usual case, which zo_spec_is_plain takes without a look-up. */
constexpr bool zo_spec_unflagged_plain() {
    for (size_t row = 0; row < ZO_CONV_COUNT; row++)
        if (!(g_plain_index.keys[row] & 1) ||
            !((g_plain_index.keys[row] >> ZO_PLAIN_PRECISION) & 1))
            return false;
    return true;
}

static_assert(zo_spec_unflagged_plain(),
              "a flag check applies without flags: zo_spec_is_plain must look it up");

constexpr bool zo_spec_is_plain(const t_fmt_spec *s) {
    return s->row >= 0 && s->modifier[0] == '\0' &&
           (s->flags == 0 || ((g_plain_index.keys[s->row] >> zo_spec_plain_key(s)) & 1) != 0);
}

constexpr void zo_spec_check(t_fmt_spec *s, t_fmt_warnings *w) {
    if (zo_spec_is_plain(s))
        zo_spec_accept_plain(s);
    else
        zo_spec_check_all(s, w);
}

constexpr t_fmt_spec zo_spec_parse(const char *at, t_fmt_warnings *w) {
    t_fmt_spec s = zo_spec_read(at);
    zo_spec_check(&s, w);
    return s;
}

#endif
