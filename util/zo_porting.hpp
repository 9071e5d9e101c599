// SPDX-License-Identifier: MIT
/* Where a format of this language prints otherwise than printf(3) would
 * for the same text and ordinary arguments (numbers, strings that are not
 * null): one row per difference, each a test on a specification or a tag as
 * the reader reads and checks it, so that the rows follow the language's
 * own rules (a row's kind, its '#' form, a modifier's width). zo-check's
 * --from-printf reports them; docs/format.md lists the same rows. C++17,
 * constexpr, nothing allocated. */
#ifndef ZO_PORTING_HPP
#define ZO_PORTING_HPP

#include "zo_judge.hpp"

/* What a row reads: a specification (with its warnings) or a tag; the
 * other is null. */
typedef struct s_port_event {
    const t_fmt_spec *spec;
    const t_fmt_warnings *warnings;
    const t_fmt_tag *tag;
} t_port_event;

/* The argument a row's difference depends on, and when it shows. */
enum { ZO_PORT_NO_ARG, ZO_PORT_VALUE, ZO_PORT_WIDTH, ZO_PORT_PRECISION };
enum {
    ZO_PORT_ALWAYS,          /* whatever the argument */
    ZO_PORT_UNLESS_NONZERO,  /* unless the argument is a constant other than 0 */
    ZO_PORT_IF_ZERO,         /* only when the argument is the constant 0 */
    ZO_PORT_UNLESS_POSITIVE, /* unless the argument is a constant above 0 */
};

typedef struct s_port_rule {
    const char *name; /* its key in docs/format.md's table */
    bool (*applies)(const t_port_event &e);
    uint8_t arg;      /* ZO_PORT_VALUE, ... */
    uint8_t when;     /* ZO_PORT_ALWAYS, ... */
    const char *what; /* the difference */
    const char *fix;  /* how to keep printf's text; "" when there is no way */
} t_port_rule;

/* A specification the reader converts, and the row it converts by. */
constexpr const t_conv_rule *zo_port_rule(const t_port_event &e) {
    if (!e.spec || !e.spec->valid || e.spec->row < 0)
        return nullptr;
    return &g_conv_rules[e.spec->row];
}

constexpr bool zo_port_is_number(const t_port_event &e) {
    const t_conv_rule *rule = zo_port_rule(e);
    return rule && (rule->kind == ZO_KIND_SIGNED || rule->kind == ZO_KIND_UNSIGNED);
}

/* %p and %lp, which the rewrite makes a number of their own. */
constexpr bool zo_port_is_pointer(const t_port_event &e) {
    const t_rewrite_rule *rewrite = zo_spec_rewrite_of(e.spec->letter);
    return rewrite && rewrite->pointer;
}

constexpr bool zo_port_has_precision(const t_port_event &e) {
    return e.spec->precision_from != ZO_COUNT_NONE;
}

/* A precision on a number adds no digits, and its 0 is not printf's empty
 * text for a zero. */
constexpr bool zo_port_number_precision(const t_port_event &e) {
    return zo_port_is_number(e) && zo_port_has_precision(e) && !zo_port_is_pointer(e);
}

/* A precision of 0 is none: a string is printed whole. */
constexpr bool zo_port_string_star_precision(const t_port_event &e) {
    const t_conv_rule *rule = zo_port_rule(e);
    return rule && rule->kind == ZO_KIND_STRING && e.spec->precision_from == ZO_COUNT_ARG;
}

constexpr bool zo_port_string_zero_precision(const t_port_event &e) {
    const t_conv_rule *rule = zo_port_rule(e);
    return rule && rule->kind == ZO_KIND_STRING && e.spec->precision_from == ZO_COUNT_WRITTEN &&
           e.spec->precision == 0;
}

/* '#' gives its form to a zero as well; printf prints 0 bare. */
constexpr bool zo_port_alternate_of_zero(const t_port_event &e) {
    const t_conv_rule *rule = zo_port_rule(e);
    return rule && rule->alt != ZO_ALT_NONE && (e.spec->flags & ZO_FLAG_SHARP) &&
           !zo_port_is_pointer(e);
}

/* A sign flag never signs a zero. */
constexpr bool zo_port_sign_of_zero(const t_port_event &e) {
    const t_conv_rule *rule = zo_port_rule(e);
    return rule && rule->kind == ZO_KIND_SIGNED && (e.spec->flags & (ZO_FLAG_PLUS | ZO_FLAG_SPACE));
}

/* A modifier narrower than an int (h, hh) narrows nothing. */
constexpr bool zo_port_no_narrowing(const t_port_event &e) {
    if (!zo_port_is_number(e) || e.spec->modifier[0] == '\0')
        return false;
    const t_mod_rule *mod = zo_spec_mod_named(e.spec->modifier);
    return mod && !mod->wide && e.spec->modifier[0] != 'z';
}

/* A character 0 adds nothing; printf writes the byte. */
constexpr bool zo_port_char_zero(const t_port_event &e) {
    const t_conv_rule *rule = zo_port_rule(e);
    return rule && rule->kind == ZO_KIND_CHAR;
}

/* A negative '*' width pads nothing; printf pads on the right. */
constexpr bool zo_port_star_width(const t_port_event &e) {
    return e.spec && e.spec->valid && e.spec->width_from == ZO_COUNT_ARG;
}

constexpr bool zo_port_tag(const t_port_event &e) {
    return e.tag != nullptr;
}

/* Each warning is a line on descriptor 1 before the text. */
constexpr bool zo_port_warning(const t_port_event &e) {
    return e.warnings && e.warnings->count > 0;
}

namespace zo::tables {
// clang-format off
inline constexpr t_port_rule g_port_rules[] = {
    {"number-precision", zo_port_number_precision, ZO_PORT_NO_ARG, ZO_PORT_ALWAYS,
     "a precision adds no digits to a number (printf pads it with zeros, and prints nothing for a 0 at precision 0)",
     "pad with the 0 flag and a width instead"},
    {"string-star-precision", zo_port_string_star_precision, ZO_PORT_PRECISION, ZO_PORT_UNLESS_POSITIVE,
     "a '*' precision of 0 prints the whole string (printf prints none of it)",
     "guard a length of 0"},
    {"string-zero-precision", zo_port_string_zero_precision, ZO_PORT_NO_ARG, ZO_PORT_ALWAYS,
     "a precision of 0 prints the whole string (printf prints none of it)",
     "leave the conversion out"},
    {"alternate-zero", zo_port_alternate_of_zero, ZO_PORT_VALUE, ZO_PORT_UNLESS_NONZERO,
     "'#' prefixes a 0 too (printf prints a bare 0)",
     "print a 0 without '#'"},
    {"sign-zero", zo_port_sign_of_zero, ZO_PORT_VALUE, ZO_PORT_UNLESS_NONZERO,
     "a 0 takes no sign (printf prints +0, or a space before it)",
     ""},
    {"no-narrowing", zo_port_no_narrowing, ZO_PORT_VALUE, ZO_PORT_ALWAYS,
     "the modifier narrows nothing (printf prints the value cut to a short or a char)",
     "cast the argument to the narrow type"},
    {"char-zero", zo_port_char_zero, ZO_PORT_VALUE, ZO_PORT_IF_ZERO,
     "a character 0 adds nothing (printf writes the byte)",
     ""},
    {"negative-star-width", zo_port_star_width, ZO_PORT_WIDTH, ZO_PORT_UNLESS_POSITIVE,
     "a negative '*' width pads nothing (printf pads on the right)",
     "pass the '-' flag and a width of 0 or more"},
    {"colour-tag", zo_port_tag, ZO_PORT_NO_ARG, ZO_PORT_ALWAYS,
     "a colour tag in the text becomes an escape sequence (printf prints the braces)",
     "pass the text as an argument of %s"},
    {"warning-line", zo_port_warning, ZO_PORT_NO_ARG, ZO_PORT_ALWAYS,
     "the specification draws a warning, a line on descriptor 1 before the text (printf prints none)",
     ""},
};
// clang-format on
} // namespace zo::tables
using zo::tables::g_port_rules;

constexpr size_t ZO_PORT_RULE_COUNT = sizeof g_port_rules / sizeof g_port_rules[0];

#endif
