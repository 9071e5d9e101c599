// SPDX-License-Identifier: MIT
/* The rules of the format language as tables of rows, the pure steps that
 * read it (one specification, its four checks, one colour tag), the one walk
 * of a whole format, and the judge of a call. C++17, every table and step
 * constexpr: the run-time engine, zo.hpp's compile-time check and any other
 * reader are handlers of the same walk over the same rules. Nothing here
 * allocates, writes or reads an argument. */
#ifndef ZO_SPEC_HPP
#define ZO_SPEC_HPP

#include <stddef.h>
#include <stdint.h>
#include <string.h>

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
 *                   its '*' values: ZO_ARG_INT, _U32, _U64, _STRING, _CHAR,
 *                   _POINTER or _NONE.
 */

enum {
    ZO_FLAG_SHARP = 1 << 0,
    ZO_FLAG_ZERO = 1 << 1,
    ZO_FLAG_MINUS = 1 << 2,
    ZO_FLAG_SPACE = 1 << 3,
    ZO_FLAG_PLUS = 1 << 4,
};

/* Where a width or precision comes from. */
enum { ZO_COUNT_NONE, ZO_COUNT_WRITTEN, ZO_COUNT_ARG };

/* What a conversion takes from the argument list. */
enum {
    ZO_ARG_NONE,
    ZO_ARG_INT,
    ZO_ARG_U32,
    ZO_ARG_U64,
    ZO_ARG_STRING,
    ZO_ARG_CHAR,
    ZO_ARG_POINTER
};

/* How a row converts its argument; ZO_KIND_NONE: the letter has no row. */
enum { ZO_KIND_NONE, ZO_KIND_SIGNED, ZO_KIND_UNSIGNED, ZO_KIND_STRING, ZO_KIND_CHAR };

/* The alternate form a row gives under '#'. */
enum { ZO_ALT_NONE, ZO_ALT_OCTAL, ZO_ALT_PREFIX };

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
    uint8_t takes; /* ZO_ARG_* */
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

/* ---- Tables ------------------------------------------------------------ */

/* A table indexed by an enum: one row per value, row i keyed i, count rows
 * in all; so a row moved, added or left out fails the build. */
template <class Row, size_t N, class Key>
constexpr bool zo_spec_keyed_rows(const Row (&rows)[N], Key Row::*key, size_t count) {
    for (size_t i = 0; i < N; i++)
        if ((size_t)(rows[i].*key) != i)
            return false;
    return N == count;
}

/* Length of a short constant text, counted at compile time. */
constexpr uint8_t zo_spec_len(const char *s) {
    uint8_t n = 0;
    while (s[n])
        n++;
    return n;
}

constexpr bool zo_spec_same_text(const char *a, const char *b) {
    uint32_t i = 0;
    while (a[i] && a[i] == b[i])
        i++;
    return a[i] == b[i];
}

/* The flag characters and their bits, in the order a row's flags are
 * listed in g_convs. */
typedef struct s_flag_rule {
    char flag;
    uint8_t bit;
} t_flag_rule;

constexpr t_flag_rule g_flag_rules[] = {
    {'#', ZO_FLAG_SHARP},
    {'0', ZO_FLAG_ZERO },
    {'-', ZO_FLAG_MINUS},
    {' ', ZO_FLAG_SPACE},
    {'+', ZO_FLAG_PLUS },
};

/* Each flag character's ZO_FLAG_* bit, by direct index; 0 for the others. */
typedef struct s_flag_bits {
    uint8_t of[256];
} t_flag_bits;

constexpr t_flag_bits zo_spec_index_flags() {
    t_flag_bits bits = {};
    for (const t_flag_rule &rule : g_flag_rules)
        bits.of[(unsigned char)rule.flag] = rule.bit;
    return bits;
}

constexpr t_flag_bits g_flag_bits = zo_spec_index_flags();

/* The flags of a row of g_convs are listed in the order of the rules, a
 * part of its contents: a reordered table stops here. */
constexpr bool zo_spec_flags_in_order(const char *flags) {
    size_t n = sizeof g_flag_rules / sizeof g_flag_rules[0];
    for (size_t i = 0; i < n; i++)
        if (g_flag_rules[i].flag != flags[i])
            return false;
    return flags[n] == '\0';
}

static_assert(zo_spec_flags_in_order("#0- +"), "flags are listed as \"#0- +\"");

constexpr uint8_t zo_spec_flag_bit(char c) {
    return g_flag_bits.of[(unsigned char)c];
}

/* A length modifier and whether an unsigned conversion takes 64 bits for
 * it. Found by its text (zo_spec_mod_at, zo_spec_mod_named), never by its
 * place, so the rows may come in any order. */
typedef struct s_mod_rule {
    char text[3];
    uint8_t wide;
} t_mod_rule;

constexpr t_mod_rule g_mod_rules[] = {
    {"hh", 0},
    {"h",  0},
    {"ll", 1},
    {"l",  1},
    {"j",  1},
    {"z",  0},
};

constexpr size_t ZO_MOD_COUNT = sizeof g_mod_rules / sizeof g_mod_rules[0];

/* The row whose text is exactly text, or -1. */
constexpr int8_t zo_spec_mod_row(const char *text) {
    for (size_t i = 0; i < ZO_MOD_COUNT; i++)
        if (zo_spec_same_text(g_mod_rules[i].text, text))
            return (int8_t)i;
    return -1;
}

/* The modifiers by their first character: the row of one character and the
 * row of two, side by side so that one load gives both. */
typedef struct s_mod_first {
    int8_t one;
    int8_t two;
} t_mod_first;

typedef struct s_mod_index {
    t_mod_first by[256];
} t_mod_index;

constexpr t_mod_index zo_spec_index_mods() {
    t_mod_index index = {};
    for (int c = 0; c < 256; c++)
        index.by[c] = t_mod_first{-1, -1};
    for (size_t i = 0; i < ZO_MOD_COUNT; i++) {
        t_mod_first &first = index.by[(unsigned char)g_mod_rules[i].text[0]];
        if (g_mod_rules[i].text[1])
            first.two = (int8_t)i;
        else
            first.one = (int8_t)i;
    }
    return index;
}

constexpr t_mod_index g_mod_index = zo_spec_index_mods();

/* Every modifier one or two characters, at most one of each length per
 * first character, no text twice: what the index can hold. */
constexpr bool zo_spec_mods_indexable() {
    for (size_t i = 0; i < ZO_MOD_COUNT; i++) {
        const t_mod_rule &rule = g_mod_rules[i];
        if (rule.text[0] == '\0' || zo_spec_mod_row(rule.text) != (int8_t)i)
            return false;
        const t_mod_first &first = g_mod_index.by[(unsigned char)rule.text[0]];
        if ((rule.text[1] ? first.two : first.one) != (int8_t)i)
            return false;
    }
    return true;
}

static_assert(zo_spec_mods_indexable(), "a modifier the index cannot hold");
static_assert(ZO_MOD_COUNT <= 8, "a modifier mask has eight bits");

/* The rule of the modifier at, or null; at most two characters are read,
 * the longer text first, so "ll" and "hh" win over "l" and "h". */
constexpr const t_mod_rule *zo_spec_mod_at(const char *at) {
    t_mod_first first = g_mod_index.by[(unsigned char)at[0]];
    if (first.two >= 0 && g_mod_rules[first.two].text[1] == at[1])
        return &g_mod_rules[first.two];
    return first.one < 0 ? nullptr : &g_mod_rules[first.one];
}

/* The rule whose text is exactly text, or null. */
constexpr const t_mod_rule *zo_spec_mod_named(const char *text) {
    int8_t row = zo_spec_mod_row(text);
    return row < 0 ? nullptr : &g_mod_rules[row];
}

/* The bit of a modifier in a row's mask, by its text; a text that names no
 * modifier shifts by -1, which fails to compile where a mask is made. */
constexpr uint8_t zo_spec_mod_bit(const char *text) {
    return (uint8_t)(1u << zo_spec_mod_row(text));
}

/* A row that takes every modifier: none of them draws a warning. */
constexpr uint8_t ZO_MODS_ANY = 0xff;
/* A row that takes "l" alone. */
constexpr uint8_t ZO_MODS_LONG = zo_spec_mod_bit("l");

/* One row per conversion letter: how it converts (kind), in which digits,
 * which flags it takes, its '#' form (a row takes '#' exactly when it has
 * one), the modifiers it takes without a warning, and what it takes from
 * the argument list with a narrow modifier (or none) and with a wide one. */
typedef struct s_conv_rule {
    char letter;
    uint8_t kind;
    const char *digits; /* digit alphabet; "" for s and c */
    uint8_t radix;      /* the alphabet's length */
    uint8_t accepts;    /* ZO_FLAG_* bits */
    uint8_t alt;        /* ZO_ALT_* */
    uint8_t mods;       /* bits of g_mod_rules rows, or ZO_MODS_ANY */
    uint8_t takes[2];   /* ZO_ARG_*: [0] narrow, [1] wide */
} t_conv_rule;

constexpr uint8_t ZO_SIGN_FLAGS = ZO_FLAG_ZERO | ZO_FLAG_MINUS | ZO_FLAG_SPACE | ZO_FLAG_PLUS;
constexpr uint8_t ZO_UNSIGNED_FLAGS = ZO_FLAG_ZERO | ZO_FLAG_MINUS;
constexpr uint8_t ZO_SHARP_FLAGS = ZO_FLAG_SHARP | ZO_FLAG_ZERO | ZO_FLAG_MINUS;

constexpr t_conv_rule zo_spec_conv(char letter, uint8_t kind, const char *digits, uint8_t accepts,
                                   uint8_t alt, uint8_t mods, uint8_t narrow, uint8_t wide) {
    return t_conv_rule{
        letter, kind, digits, zo_spec_len(digits), accepts, alt, mods, {narrow, wide}
    };
}

/* The conversion rows, one list for g_conv_rules here and g_convs in the
 * engine, which are made from it in its order: ROW(letter, kind, digits,
 * flags, '#' form, modifiers, takes narrow, takes wide). Signed conversions
 * read an int whatever the modifier. */
// clang-format off
#define ZO_SPEC_CONV_ROWS(ROW)                                                                                                   \
    ROW('d', ZO_KIND_SIGNED,   "0123456789",       ZO_SIGN_FLAGS,     ZO_ALT_NONE,   ZO_MODS_ANY,  ZO_ARG_INT,    ZO_ARG_INT)    \
    ROW('i', ZO_KIND_SIGNED,   "0123456789",       ZO_SIGN_FLAGS,     ZO_ALT_NONE,   ZO_MODS_ANY,  ZO_ARG_INT,    ZO_ARG_INT)    \
    ROW('u', ZO_KIND_UNSIGNED, "0123456789",       ZO_UNSIGNED_FLAGS, ZO_ALT_NONE,   ZO_MODS_ANY,  ZO_ARG_U32,    ZO_ARG_U64)    \
    ROW('o', ZO_KIND_UNSIGNED, "01234567",         ZO_SHARP_FLAGS,    ZO_ALT_OCTAL,  ZO_MODS_ANY,  ZO_ARG_U32,    ZO_ARG_U64)    \
    ROW('x', ZO_KIND_UNSIGNED, "0123456789abcdef", ZO_SHARP_FLAGS,    ZO_ALT_PREFIX, ZO_MODS_ANY,  ZO_ARG_U32,    ZO_ARG_U64)    \
    ROW('X', ZO_KIND_UNSIGNED, "0123456789ABCDEF", ZO_SHARP_FLAGS,    ZO_ALT_PREFIX, ZO_MODS_ANY,  ZO_ARG_U32,    ZO_ARG_U64)    \
    ROW('b', ZO_KIND_UNSIGNED, "01",               ZO_SHARP_FLAGS,    ZO_ALT_PREFIX, ZO_MODS_ANY,  ZO_ARG_U32,    ZO_ARG_U64)    \
    ROW('s', ZO_KIND_STRING,   "",                 ZO_FLAG_MINUS,     ZO_ALT_NONE,   ZO_MODS_LONG, ZO_ARG_STRING, ZO_ARG_STRING) \
    ROW('c', ZO_KIND_CHAR,     "",                 ZO_FLAG_MINUS,     ZO_ALT_NONE,   ZO_MODS_LONG, ZO_ARG_CHAR,   ZO_ARG_CHAR)
// clang-format on

#define ZO_SPEC_CONV_RULE(...) zo_spec_conv(__VA_ARGS__),
constexpr t_conv_rule g_conv_rules[] = {ZO_SPEC_CONV_ROWS(ZO_SPEC_CONV_RULE)};
#undef ZO_SPEC_CONV_RULE

constexpr size_t ZO_CONV_COUNT = sizeof g_conv_rules / sizeof g_conv_rules[0];

/* A letter without a row of its own and the row's letter it becomes. */
typedef struct s_rewrite_rule {
    char from;
    char to;
    int8_t modifier; /* row of g_mod_rules it takes instead of its own, -1: its own */
    uint8_t sharp;   /* 1: '#' joins the flags */
    uint8_t pointer; /* 1: it takes a pointer, shown in the row's digits */
} t_rewrite_rule;

constexpr t_rewrite_rule zo_spec_rewrite_to(char from, char to, const char *modifier, uint8_t sharp,
                                            uint8_t pointer) {
    return t_rewrite_rule{from, to, modifier ? zo_spec_mod_row(modifier) : (int8_t)-1, sharp,
                          pointer};
}

constexpr t_rewrite_rule g_rewrite_rules[] = {
    zo_spec_rewrite_to('p', 'x', nullptr, 1, 1), zo_spec_rewrite_to('D', 'd', "l", 0, 0),
    zo_spec_rewrite_to('O', 'o', "l", 0, 0),     zo_spec_rewrite_to('U', 'u', "l", 0, 0),
    zo_spec_rewrite_to('C', 'c', "l", 0, 0),     zo_spec_rewrite_to('S', 's', "l", 0, 0),
};

/* Each letter's row and rewrite, found by direct index. */
typedef struct s_letter_index {
    int8_t row[256];     /* row of g_conv_rules, -1: none */
    int8_t rewrite[256]; /* row of g_rewrite_rules, -1: none */
} t_letter_index;

constexpr t_letter_index zo_spec_index_letters() {
    t_letter_index index = {};
    for (int c = 0; c < 256; c++) {
        index.row[c] = -1;
        index.rewrite[c] = -1;
    }
    for (size_t i = 0; i < ZO_CONV_COUNT; i++)
        index.row[(unsigned char)g_conv_rules[i].letter] = (int8_t)i;
    for (size_t i = 0; i < sizeof g_rewrite_rules / sizeof g_rewrite_rules[0]; i++)
        index.rewrite[(unsigned char)g_rewrite_rules[i].from] = (int8_t)i;
    return index;
}

constexpr t_letter_index g_letter_index = zo_spec_index_letters();

/* Every letter once, every rewrite into a row, and a modifier in every
 * rewrite that names one. */
constexpr bool zo_spec_letters_indexable() {
    for (size_t i = 0; i < ZO_CONV_COUNT; i++)
        if (g_letter_index.row[(unsigned char)g_conv_rules[i].letter] != (int8_t)i)
            return false;
    for (const t_rewrite_rule &rewrite : g_rewrite_rules)
        if (g_letter_index.row[(unsigned char)rewrite.from] >= 0 ||
            g_letter_index.row[(unsigned char)rewrite.to] < 0)
            return false;
    return true;
}

static_assert(zo_spec_letters_indexable(), "a letter twice, or a rewrite into no row");

/* The row of a letter, or null when it has none. */
constexpr const t_conv_rule *zo_spec_rule(char letter) {
    int8_t at = g_letter_index.row[(unsigned char)letter];
    return at < 0 ? nullptr : &g_conv_rules[at];
}

constexpr const t_rewrite_rule *zo_spec_rewrite_of(char letter) {
    int8_t at = g_letter_index.rewrite[(unsigned char)letter];
    return at < 0 ? nullptr : &g_rewrite_rules[at];
}

/* Colour tags: five characters, '{', three letters, '}'. A tag that takes
 * an int ({ran}) picks among the tags that have a place in its pick, by
 * that place: pick is that place, -1 for a tag it never picks. */
typedef struct s_tag_rule {
    const char *tag;
    const char *code; /* SGR escape sequence; "" for {ran} */
    uint8_t code_len;
    int8_t pick;       /* place among the tags {ran} picks, -1: none */
    uint8_t takes_int; /* 1: {ran}, no code of its own */
} t_tag_rule;

constexpr t_tag_rule zo_spec_tag(const char *tag, const char *code, int8_t pick) {
    return t_tag_rule{tag, code, zo_spec_len(code), pick, 0};
}

/* The named tags, one list for g_tag_rules here and g_colors in the engine,
 * in its order: ROW(tag, code, place in the pick of {ran}). */
#define ZO_SPEC_COLOR_ROWS(ROW)                                                                    \
    ROW("{red}", "\033[31m", 0)                                                                    \
    ROW("{gre}", "\033[32m", 1)                                                                    \
    ROW("{yel}", "\033[33m", 2)                                                                    \
    ROW("{blu}", "\033[34m", 3)                                                                    \
    ROW("{mag}", "\033[35m", 4)                                                                    \
    ROW("{cya}", "\033[36m", 5)                                                                    \
    ROW("{bla}", "\033[30m", -1)                                                                   \
    ROW("{eoc}", "\033[0m", -1)                                                                    \
    ROW("{bol}", "\033[1m", -1)                                                                    \
    ROW("{und}", "\033[4m", -1)                                                                    \
    ROW("{inv}", "\033[7m", -1)

#define ZO_SPEC_TAG_RULE(tag, code, pick) zo_spec_tag(tag, code, pick),
constexpr t_tag_rule g_tag_rules[] = {
    ZO_SPEC_COLOR_ROWS(ZO_SPEC_TAG_RULE) t_tag_rule{"{ran}", "", 0, -1, 1},
};
#undef ZO_SPEC_TAG_RULE

constexpr size_t ZO_TAG_COUNT = sizeof g_tag_rules / sizeof g_tag_rules[0];
constexpr uint32_t ZO_TAG_LEN = 5;

/* What zo_spec_read_tag found at a '{'. */
typedef struct s_fmt_tag {
    int8_t row;        /* row of g_tag_rules, -1: no tag (the '{' is text) */
    uint8_t takes_int; /* {ran} */
    uint8_t length;    /* characters of the tag, 0 when none */
} t_fmt_tag;

/* Tags found by their first letter: the rows that share it, chained; and
 * the rows {ran} picks, by their place. */
typedef struct s_tag_index {
    int8_t first[256];
    int8_t next[ZO_TAG_COUNT];
    int8_t picks[ZO_TAG_COUNT];
    int8_t pick_count;
} t_tag_index;

constexpr t_tag_index zo_spec_index_tags() {
    t_tag_index index = {};
    for (int c = 0; c < 256; c++)
        index.first[c] = -1;
    for (size_t i = ZO_TAG_COUNT; i-- > 0;) {
        unsigned char c = (unsigned char)g_tag_rules[i].tag[1];
        index.next[i] = index.first[c];
        index.first[c] = (int8_t)i;
    }
    for (size_t i = 0; i < ZO_TAG_COUNT; i++)
        if (g_tag_rules[i].pick >= 0) {
            index.picks[g_tag_rules[i].pick] = (int8_t)i;
            index.pick_count++;
        }
    return index;
}

constexpr t_tag_index g_tag_index = zo_spec_index_tags();

/* Five characters each, no tag twice, and the places of the pick 0, 1, ...
 * each once. */
constexpr bool zo_spec_tags_indexable() {
    for (size_t i = 0; i < ZO_TAG_COUNT; i++) {
        if (zo_spec_len(g_tag_rules[i].tag) != ZO_TAG_LEN)
            return false;
        for (size_t j = 0; j < i; j++)
            if (zo_spec_same_text(g_tag_rules[i].tag, g_tag_rules[j].tag))
                return false;
    }
    for (int8_t place = 0; place < g_tag_index.pick_count; place++)
        if (g_tag_rules[g_tag_index.picks[place]].pick != place)
            return false;
    return g_tag_index.pick_count > 0;
}

static_assert(zo_spec_tags_indexable(), "a tag twice, or a place of the pick missing");

/* Byte for byte, so a format that ends early never matches past its end. */
constexpr bool zo_spec_is_tag_at(const char *at, const char *tag) {
    for (uint32_t i = 0; i < ZO_TAG_LEN; i++)
        if (at[i] != tag[i])
            return false;
    return true;
}

/* at stands on a '{'. Case-sensitive; what follows the five characters plays
 * no part. */
constexpr t_fmt_tag zo_spec_read_tag(const char *at) {
    t_fmt_tag found = {-1, 0, 0};
    if (at[0] != '{')
        return found;
    for (int8_t i = g_tag_index.first[(unsigned char)at[1]]; i >= 0; i = g_tag_index.next[i])
        if (zo_spec_is_tag_at(at, g_tag_rules[i].tag)) {
            found.row = i;
            found.takes_int = g_tag_rules[i].takes_int;
            found.length = ZO_TAG_LEN;
            break;
        }
    return found;
}

/* The row {ran} picks for its argument: the place of the non-negative
 * remainder by the number of tags it picks among. */
constexpr int zo_spec_random_row(int arg) {
    int n = arg % g_tag_index.pick_count;
    return g_tag_index.picks[n < 0 ? n + g_tag_index.pick_count : n];
}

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
    const t_mod_rule *mod = zo_spec_mod_at(at + s->length);
    if (!mod)
        return;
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

/* A modifier the letter's row does not take (a text that is no modifier at
 * all included); a letter without a row of its own is not judged. */
constexpr bool zo_spec_row_refuses_mod(const t_conv_rule *rule, const char *modifier) {
    if (!rule || rule->mods == ZO_MODS_ANY || modifier[0] == '\0')
        return false;
    int8_t row = zo_spec_mod_row(modifier);
    return row < 0 || !(rule->mods & (1u << row));
}

constexpr void zo_spec_check_mod(t_fmt_spec *s, t_fmt_warnings *w) {
    if (zo_spec_row_refuses_mod(zo_spec_rule(s->conv), s->modifier))
        zo_spec_warn(w, ZO_WARN_MOD_CONV, s->modifier[0], s->modifier[1], s->conv);
}

/* A letter that the rewrite turns into another is judged by that row; '%'
 * and unsupported letters have none. */
constexpr const t_conv_rule *zo_spec_rule_to_judge(char conv) {
    if (const t_conv_rule *rule = zo_spec_rule(conv))
        return rule;
    const t_rewrite_rule *rewrite = zo_spec_rewrite_of(conv);
    return rewrite ? zo_spec_rule(rewrite->to) : nullptr;
}

constexpr bool zo_spec_row_refuses(const t_fmt_spec *s, const t_conv_rule *rule) {
    return (s->flags & ~rule->accepts) != 0;
}

/* Flag by flag, in their order, only when the row refuses one of them. */
constexpr void zo_spec_check_against_row(t_fmt_spec *s, t_fmt_warnings *w) {
    const t_conv_rule *rule = zo_spec_rule_to_judge(s->conv);
    if (!rule || !zo_spec_row_refuses(s, rule))
        return;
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

constexpr t_flag_pair g_flag_pairs[] = {
    {' ', '+'},
    {'0', '-'},
};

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

/* A precision turns '0' off, silently. */
constexpr bool zo_spec_precision_drops_zero(const t_fmt_spec *s) {
    return zo_spec_has(s, ZO_FLAG_ZERO) && zo_spec_has_precision(s);
}

/* No flags written: nothing to warn about or neutralise. */
constexpr void zo_spec_check_flags(t_fmt_spec *s, t_fmt_warnings *w) {
    if (s->order[0] == '\0')
        return;
    zo_spec_check_against_row(s, w);
    for (const t_flag_pair &pair : g_flag_pairs)
        zo_spec_check_pair(s, w, pair);
    if (zo_spec_precision_drops_zero(s))
        s->flags &= (uint8_t)~ZO_FLAG_ZERO;
}

constexpr uint32_t zo_spec_order_len(const t_fmt_spec *s) {
    uint32_t n = 0;
    while (n < sizeof s->order && s->order[n])
        n++;
    return n;
}

/* The '#' for 'p' goes after the last flag, and only while there is room. */
constexpr void zo_spec_rewrite(t_fmt_spec *s, t_fmt_warnings *) {
    const t_rewrite_rule *rewrite = zo_spec_rewrite_of(s->conv);
    if (!rewrite)
        return;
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
    if (s->conv != '\0' && (zo_spec_rule(s->conv) || zo_spec_rewrite_of(s->conv)))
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
        return ZO_ARG_NONE;
    const t_rewrite_rule *rewrite = zo_spec_rewrite_of(s->letter);
    if (rewrite && rewrite->pointer)
        return ZO_ARG_POINTER;
    return zo_spec_row_takes(s);
}

/* A letter with a row, no modifier, and flags that the row takes, that meet
 * no pair and no precision beside '0' draws no warning and gives nothing to
 * neutralise or rewrite (a letter with a row is never rewritten), so it
 * skips the four checks: the same tests, asked without acting on them. */
constexpr bool zo_spec_is_plain(const t_fmt_spec *s) {
    if (s->row < 0 || s->modifier[0] != '\0')
        return false;
    if (s->flags == 0)
        return true;
    for (const t_flag_pair &pair : g_flag_pairs)
        if (zo_spec_pair_met(s, pair))
            return false;
    return !zo_spec_row_refuses(s, &g_conv_rules[s->row]) && !zo_spec_precision_drops_zero(s);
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

/* ---- The walk ---------------------------------------------------------- */

/*
 * zo_spec_walk(format, h) reads a whole format once, left to right, and
 * hands what it meets, in order, to the handler h, a record whose member
 * functions are the events (offsets are bytes from the start of format):
 *
 *   void literal(size_t offset, size_t length)
 *                           a run of ordinary characters; a '{' that begins
 *                           no tag is a run of its own.
 *   void tag(size_t offset, const t_fmt_tag &tag)
 *                           a colour tag of tag.length characters; with
 *                           tag.takes_int it takes one int argument.
 *   int32_t star(size_t offset, const t_fmt_spec &s)
 *                           a '*' of the specification at offset (read, not
 *                           yet checked): returns the int it takes, width
 *                           first, then precision.
 *   void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w)
 *                           a specification, '%' at offset and s.length
 *                           characters after it, read, given its '*' values
 *                           and checked; w: the warnings the checks found,
 *                           in the order they are printed. Cut short by the
 *                           end of the format: s.letter is 0, and the end
 *                           comes next.
 *   void fault(size_t offset, const t_fmt_spec &s)
 *                           a written width or precision passes INT_MAX;
 *                           the walk ends here, with no end event.
 *   void end(size_t offset) the terminator, at offset.
 *   bool stopped()          asked before each step: true ends the walk
 *                           there, with no end event.
 *
 * The walk writes nothing and allocates nothing; it runs at compile time
 * as well.
 */

/* The characters that end a run of ordinary ones, by direct index. */
typedef struct s_spec_stops {
    uint8_t at[256];
} t_spec_stops;

constexpr t_spec_stops zo_spec_index_stops() {
    t_spec_stops stops = {};
    stops.at[(unsigned char)'%'] = 1;
    stops.at[(unsigned char)'{'] = 1;
    stops.at[0] = 1;
    return stops;
}

constexpr t_spec_stops g_spec_stops = zo_spec_index_stops();

constexpr bool zo_spec_ends_literal(char c) {
    return g_spec_stops.at[(unsigned char)c] != 0;
}

/* The format's terminator and its next '%' (or the terminator when none is
 * left), as last found: the terminator once per walk, the '%' again only
 * once the walk has passed it, so no byte is searched for either twice,
 * however many '{' stand before it. */
typedef struct s_spec_scan {
    const char *percent;
    const char *end; /* null until a long run needs it */
} t_spec_scan;

/* The next '%' at or after rest, or the terminator. glibc's strchrnul finds
 * either in one pass; elsewhere the terminator is found once per walk and
 * the '%' searched for up to it, one pass more over a format's last run. */
inline const char *zo_spec_next_percent(const char *rest, t_spec_scan *scan) {
#ifdef __GLIBC__
    (void)scan;
    return strchrnul(rest, '%');
#else
    if (!scan->end)
        scan->end = rest + strlen(rest);
    const char *percent = (const char *)memchr(rest, '%', (size_t)(scan->end - rest));
    return percent ? percent : scan->end;
#endif
}

/* The end of a long run that starts at rest, at run time: the C library's
 * vector searches, each '{' looked for only up to the next '%'. Not inline:
 * it is the rare case, and kept apart the compiler does not mistake the run
 * of a short constant format for one that goes past its end. */
__attribute__((noinline)) inline const char *zo_spec_long_run_end(const char *rest,
                                                                  t_spec_scan *scan) {
    if (scan->percent < rest)
        scan->percent = zo_spec_next_percent(rest, scan);
    const char *brace = (const char *)memchr(rest, '{', (size_t)(scan->percent - rest));
    return brace ? brace : scan->percent;
}

/* Length of the run of ordinary characters at s. Runs between conversions
 * are mostly short and cheaper to walk here; at run time a long one goes to
 * the C library's vector searches, so the cost of a long format is linear. */
constexpr size_t zo_spec_literal_len(const char *s, t_spec_scan *scan) {
    enum { ZO_SHORT_RUN = 16 };
    for (size_t n = 0; n < ZO_SHORT_RUN; n++)
        if (zo_spec_ends_literal(s[n]))
            return n;
    if (__builtin_is_constant_evaluated()) {
        size_t n = ZO_SHORT_RUN;
        while (!zo_spec_ends_literal(s[n]))
            n++;
        return n;
    }
    return (size_t)(zo_spec_long_run_end(s + ZO_SHORT_RUN, scan) - s);
}

/* The warnings of a plain specification: none. */
constexpr t_fmt_warnings g_spec_no_warnings = {};

/* What zo_spec_walk_spec returns after a fault. */
constexpr uint32_t ZO_SPEC_FAULT = 0xffffffff;

/* The specification whose '%' is at offset; after: the characters after
 * it. Returns how many of them it reads (s.length of its event), or
 * ZO_SPEC_FAULT. The step of the walk at a '%', also for a reader of one
 * specification. */
template <class H> constexpr uint32_t zo_spec_walk_spec(const char *after, size_t offset, H *h) {
    t_fmt_spec s = {};
    zo_spec_read_into(&s, after);
    if (s.overflow) {
        h->fault(offset, s);
        return ZO_SPEC_FAULT;
    }
    if (s.width_from == ZO_COUNT_ARG)
        s.width = h->star(offset, s);
    if (s.precision_from == ZO_COUNT_ARG)
        s.precision = h->star(offset, s);
    // Read before the event, so the walk's next step need not wait for what
    // the handler does with the specification.
    uint32_t length = s.length;
    if (zo_spec_is_plain(&s)) {
        zo_spec_accept_plain(&s);
        h->spec(offset, s, g_spec_no_warnings);
    } else {
        t_fmt_warnings w = {};
        zo_spec_check_all(&s, &w);
        h->spec(offset, s, w);
    }
    return length;
}

template <class H> constexpr void zo_spec_walk(const char *format, H *h) {
    const char *at = format;
    t_spec_scan scan = {format, nullptr};
    while (!h->stopped()) {
        char c = *at;
        if (c == '\0') {
            h->end((size_t)(at - format));
            return;
        }
        if (c == '%') {
            uint32_t length = zo_spec_walk_spec(at + 1, (size_t)(at - format), h);
            if (length == ZO_SPEC_FAULT)
                return;
            at += 1 + length;
            continue;
        }
        size_t length = 1;
        if (c == '{') {
            t_fmt_tag tag = zo_spec_read_tag(at);
            if (tag.row >= 0) {
                h->tag((size_t)(at - format), tag);
                at += tag.length;
                continue;
            }
        } else {
            length = zo_spec_literal_len(at, &scan);
        }
        h->literal((size_t)(at - format), length);
        at += length;
    }
}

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
    if (takes == ZO_ARG_U64)
        return kind == ZO_ARGK_INT32 && !widened ? ZO_PROBLEM_32_BIT_FOR_64 : ZO_PROBLEM_NONE;
    if (kind != ZO_ARGK_INT64)
        return ZO_PROBLEM_NONE;
    if (takes != ZO_ARG_U32)
        return ZO_PROBLEM_64_BIT_FOR_INT;
    return z ? ZO_PROBLEM_Z_32_BITS : ZO_PROBLEM_64_BIT_FOR_32;
}

/* An argument against what the format takes at its place (ZO_ARG_*; z: the
 * modifier was 'z'; widening: the argument's widened mark counts). */
constexpr int zo_spec_judge_one(uint8_t takes, bool z, t_judge_arg arg, bool widening) {
    if (takes == ZO_ARG_STRING)
        return arg.kind == ZO_ARGK_STRING ? ZO_PROBLEM_NONE : ZO_PROBLEM_NOT_STRING;
    if (takes == ZO_ARG_POINTER)
        return arg.object_pointer ? ZO_PROBLEM_NONE : ZO_PROBLEM_NOT_POINTER;
    return zo_spec_judge_integer(takes, z, arg.kind, widening && arg.widened);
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
    uint8_t no_widening; /* 1: the arguments go through '...', none is widened */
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
        int problem = zo_spec_judge_one(takes, z, args[position - 1], !no_widening);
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
            take(offset, tag.length, ZO_ARG_INT, false);
    }
    constexpr int32_t star(size_t offset, const t_fmt_spec &s) {
        take(offset, 1 + s.length, ZO_ARG_INT, false);
        return 0;
    }
    constexpr void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        size_t length = 1 + s.length;
        if (s.letter == '\0') {
            refuse(ZO_PROBLEM_ENDS_INSIDE, offset, length);
        } else if (w.count > 0) {
            refuse(ZO_PROBLEM_WARNING, offset, length);
            format.warning = w.at[0];
        } else if (s.takes == ZO_ARG_POINTER && !s.wide) {
            refuse(ZO_PROBLEM_P_32_BITS, offset, length);
        } else if (s.takes != ZO_ARG_NONE) {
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
    if (j.format.problem || !j.with_args)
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

/* ---- A plan: a format read once, kept as steps ------------------------- */

/*
 * zo_spec_plan(format, args, count, steps, capacity) judges a call as
 * zo_spec_judge does and, in the same walk, records what the format
 * does as at most capacity steps: literal runs as an offset and a length
 * into the format, tags by their row, specifications with their row, flags,
 * width, precision and what they take. zo_plan_* replay the steps over an
 * array of arguments (t_fmt_arg) without reading the format again: the
 * warnings were refused with the call. A format of more steps than the
 * capacity gets none (plan.count ZO_PLAN_TOO_LONG) and takes the va_list road.
 */

enum { ZO_STEP_LITERAL, ZO_STEP_TAG, ZO_STEP_RANDOM, ZO_STEP_SPEC };

/* The low bits of a step's how: ZO_ARG_*; above them, these. */
enum {
    ZO_HOW_VALUE = 7,
    ZO_HOW_WIDE = 8,
    ZO_HOW_WIDTH_ARG = 16,
    ZO_HOW_PRECISION_ARG = 32,
    ZO_HOW_BARE = 64 /* no field: a number's sign and digits, or a whole string */
};

typedef struct s_plan_step {
    uint8_t kind;  /* ZO_STEP_* */
    uint8_t row;   /* a tag's row of g_tag_rules, a specification's of g_conv_rules */
    uint8_t flags; /* ZO_FLAG_* in force after the checks */
    uint8_t how;   /* ZO_HOW_* */
    int32_t a;     /* literal: offset; specification: written width */
    int32_t b;     /* literal: length; specification: written precision */
} t_plan_step;

constexpr uint32_t ZO_PLAN_TOO_LONG = 0xffffffffu;

typedef struct s_plan {
    uint32_t count; /* steps recorded, or ZO_PLAN_TOO_LONG */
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
    case ZO_ARG_INT:
        return (s->flags & ~(ZO_FLAG_PLUS | ZO_FLAG_SPACE)) == 0;
    case ZO_ARG_U32:
    case ZO_ARG_U64:
        return s->flags == 0;
    case ZO_ARG_STRING:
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
    /* Runs that meet (a '{' that begins no tag is a run of its own) are one. */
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
    /* A valid one is converted; '%' (the only other one a judged format can
     * hold) is its conv, one character of the format, which joins the runs
     * around it. */
    constexpr void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        judge.spec(offset, s, w);
        if (!s.valid) {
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
    }
    constexpr void end(size_t offset) {
        judge.end(offset);
    }
} t_planner;

/* The verdict of the call with count arguments of the kinds args, and when
 * it is clean, its steps in steps[0..capacity). */
constexpr t_plan zo_spec_plan(const char *format, const t_judge_arg *args, size_t count,
                              t_plan_step *steps, uint32_t capacity) {
    t_plan plan = {};
    if (format == nullptr) {
        plan.verdict = zo_spec_verdict(ZO_PROBLEM_NULL_FORMAT, 0, 0, 0);
        return plan;
    }
    t_planner p = {};
    p.judge.args = args;
    p.judge.count = count;
    p.judge.with_args = 1;
    p.steps = steps;
    p.capacity = capacity;
    zo_spec_walk(format, &p);
    plan.verdict = zo_spec_judge_outcome(p.judge);
    plan.count = p.count <= capacity ? p.count : ZO_PLAN_TOO_LONG;
    /* A format too long for its plan is called through '...': no argument
     * is widened on that road. */
    if (plan.count == ZO_PLAN_TOO_LONG && plan.verdict.problem == ZO_PROBLEM_NONE) {
        t_judge j = {};
        j.args = args;
        j.count = count;
        j.with_args = 1;
        j.no_widening = 1;
        zo_spec_walk(format, &j);
        plan.verdict = zo_spec_judge_outcome(j);
    }
    return plan;
}

/* The replays, in the library: the steps of a clean plan of format over
 * args, which holds one value for each argument the format takes, in order.
 * Each returns the text's length, or -1 with errno as its C function does. */
#ifdef __cplusplus
extern "C" {
#endif
/* Built with the library's hidden visibility, yet called from zo.hpp. */
#pragma GCC visibility push(default)
/* At most size - 1 bytes and a terminator into buf, as zo_snprintf. */
int zo_plan_snprintf(char *buf, size_t size, const char *format, const t_plan_step *steps,
                     uint32_t count, const t_fmt_arg *args);
/* At most size bytes into buf and no terminator (std::format_to_n). */
int zo_plan_store(char *buf, size_t size, const char *format, const t_plan_step *steps,
                  uint32_t count, const t_fmt_arg *args);
/* One write of the whole text, as zo_dprintf. */
int zo_plan_dprintf(int fd, const char *format, const t_plan_step *steps, uint32_t count,
                    const t_fmt_arg *args);
#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
