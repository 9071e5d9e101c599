// SPDX-License-Identifier: MIT
/* The rules of the format language as tables of rows: flags, length
 * modifiers, conversion letters and their rewrites, colour tags, with the
 * indexes built from them at compile time and the reader of one tag. */
#ifndef ZO_RULES_HPP
#define ZO_RULES_HPP

#include <stddef.h>
#include <stdint.h>

enum {
    ZO_FLAG_SHARP = 1 << 0,
    ZO_FLAG_ZERO = 1 << 1,
    ZO_FLAG_MINUS = 1 << 2,
    ZO_FLAG_SPACE = 1 << 3,
    ZO_FLAG_PLUS = 1 << 4,
};

/* What a conversion takes from the argument list. */
enum {
    ZO_TAKES_NONE,
    ZO_TAKES_INT,
    ZO_TAKES_U32,
    ZO_TAKES_U64,
    ZO_TAKES_STRING,
    ZO_TAKES_CHAR,
    ZO_TAKES_POINTER
};

/* How a row converts its argument; ZO_KIND_NONE: the letter has no row. */
enum { ZO_KIND_NONE, ZO_KIND_SIGNED, ZO_KIND_UNSIGNED, ZO_KIND_STRING, ZO_KIND_CHAR };

/* The alternate form a row gives under '#'. */
enum { ZO_ALT_NONE, ZO_ALT_OCTAL, ZO_ALT_PREFIX };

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

/* Each table is an inline variable of zo::tables: one copy in a program,
 * under a name that no caller's own global can take. */
namespace zo::tables {
inline constexpr t_flag_rule g_flag_rules[] = {
    {'#', ZO_FLAG_SHARP},
    {'0', ZO_FLAG_ZERO },
    {'-', ZO_FLAG_MINUS},
    {' ', ZO_FLAG_SPACE},
    {'+', ZO_FLAG_PLUS },
};
} // namespace zo::tables
using zo::tables::g_flag_rules;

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

namespace zo::tables {
inline constexpr t_flag_bits g_flag_bits = zo_spec_index_flags();
} // namespace zo::tables
using zo::tables::g_flag_bits;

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

namespace zo::tables {
inline constexpr t_mod_rule g_mod_rules[] = {
    {"hh", 0},
    {"h",  0},
    {"ll", 1},
    {"l",  1},
    {"j",  1},
    {"z",  0},
};
} // namespace zo::tables
using zo::tables::g_mod_rules;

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

namespace zo::tables {
inline constexpr t_mod_index g_mod_index = zo_spec_index_mods();
} // namespace zo::tables
using zo::tables::g_mod_index;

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

/*
 * The readers that may run while compiling find a row by its index, -1 for
 * none, and take its address only once they know it is there: a table is an
 * inline variable, and GCC cannot compare the address of one with null in a
 * constant expression under -fno-delete-null-pointer-checks (which
 * -fsanitize=null implies). The functions that return a row or null are for
 * run time.
 */

/* The row of the modifier at, or -1; at most two characters are read, the
 * longer text first, so "ll" and "hh" win over "l" and "h". */
constexpr int8_t zo_spec_mod_row_at(const char *at) {
    t_mod_first first = g_mod_index.by[(unsigned char)at[0]];
    if (first.two >= 0 && g_mod_rules[first.two].text[1] == at[1])
        return first.two;
    return first.one;
}

constexpr const t_mod_rule *zo_spec_mod_at(const char *at) {
    int8_t row = zo_spec_mod_row_at(at);
    return row < 0 ? nullptr : &g_mod_rules[row];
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
    uint8_t takes[2];   /* ZO_TAKES_*: [0] narrow, [1] wide */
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
 * read an int whatever the modifier. A checked C++ call's plan names rows
 * by number, compiled into the caller: ZO_PLAN_STAMP (zo_plan.hpp) is made
 * from these rows, and a library of other rows plans such a call again. */
// clang-format off
#define ZO_SPEC_CONV_ROWS(ROW)                                                                                                   \
    ROW('d', ZO_KIND_SIGNED,   "0123456789",       ZO_SIGN_FLAGS,     ZO_ALT_NONE,   ZO_MODS_ANY,  ZO_TAKES_INT,    ZO_TAKES_INT)    \
    ROW('i', ZO_KIND_SIGNED,   "0123456789",       ZO_SIGN_FLAGS,     ZO_ALT_NONE,   ZO_MODS_ANY,  ZO_TAKES_INT,    ZO_TAKES_INT)    \
    ROW('u', ZO_KIND_UNSIGNED, "0123456789",       ZO_UNSIGNED_FLAGS, ZO_ALT_NONE,   ZO_MODS_ANY,  ZO_TAKES_U32,    ZO_TAKES_U64)    \
    ROW('o', ZO_KIND_UNSIGNED, "01234567",         ZO_SHARP_FLAGS,    ZO_ALT_OCTAL,  ZO_MODS_ANY,  ZO_TAKES_U32,    ZO_TAKES_U64)    \
    ROW('x', ZO_KIND_UNSIGNED, "0123456789abcdef", ZO_SHARP_FLAGS,    ZO_ALT_PREFIX, ZO_MODS_ANY,  ZO_TAKES_U32,    ZO_TAKES_U64)    \
    ROW('X', ZO_KIND_UNSIGNED, "0123456789ABCDEF", ZO_SHARP_FLAGS,    ZO_ALT_PREFIX, ZO_MODS_ANY,  ZO_TAKES_U32,    ZO_TAKES_U64)    \
    ROW('b', ZO_KIND_UNSIGNED, "01",               ZO_SHARP_FLAGS,    ZO_ALT_PREFIX, ZO_MODS_ANY,  ZO_TAKES_U32,    ZO_TAKES_U64)    \
    ROW('s', ZO_KIND_STRING,   "",                 ZO_FLAG_MINUS,     ZO_ALT_NONE,   ZO_MODS_LONG, ZO_TAKES_STRING, ZO_TAKES_STRING) \
    ROW('c', ZO_KIND_CHAR,     "",                 ZO_FLAG_MINUS,     ZO_ALT_NONE,   ZO_MODS_LONG, ZO_TAKES_CHAR,   ZO_TAKES_CHAR)
// clang-format on

#define ZO_SPEC_CONV_RULE(...) zo_spec_conv(__VA_ARGS__),
namespace zo::tables {
inline constexpr t_conv_rule g_conv_rules[] = {ZO_SPEC_CONV_ROWS(ZO_SPEC_CONV_RULE)};
} // namespace zo::tables
using zo::tables::g_conv_rules;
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

namespace zo::tables {
inline constexpr t_rewrite_rule g_rewrite_rules[] = {
    zo_spec_rewrite_to('p', 'x', nullptr, 1, 1), zo_spec_rewrite_to('D', 'd', "l", 0, 0),
    zo_spec_rewrite_to('O', 'o', "l", 0, 0),     zo_spec_rewrite_to('U', 'u', "l", 0, 0),
    zo_spec_rewrite_to('C', 'c', "l", 0, 0),     zo_spec_rewrite_to('S', 's', "l", 0, 0),
};
} // namespace zo::tables
using zo::tables::g_rewrite_rules;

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

namespace zo::tables {
inline constexpr t_letter_index g_letter_index = zo_spec_index_letters();
} // namespace zo::tables
using zo::tables::g_letter_index;

/* Every letter once, every rewrite into a row, and no row for the
 * terminator. */
constexpr bool zo_spec_letters_indexable() {
    for (size_t i = 0; i < ZO_CONV_COUNT; i++)
        if (g_conv_rules[i].letter == '\0' ||
            g_letter_index.row[(unsigned char)g_conv_rules[i].letter] != (int8_t)i)
            return false;
    for (const t_rewrite_rule &rewrite : g_rewrite_rules)
        if (g_letter_index.row[(unsigned char)rewrite.from] >= 0 ||
            g_letter_index.row[(unsigned char)rewrite.to] < 0)
            return false;
    return true;
}

static_assert(zo_spec_letters_indexable(),
              "a letter twice, a row for the terminator, or a rewrite into no row");

/* A row takes '#' exactly when it has a '#' form: '#' on any other row
 * draws a warning, and no form is accepted silently. */
constexpr bool zo_spec_sharp_rows_agree() {
    for (const t_conv_rule &rule : g_conv_rules)
        if (((rule.accepts & ZO_FLAG_SHARP) != 0) != (rule.alt != ZO_ALT_NONE))
            return false;
    return true;
}

static_assert(zo_spec_sharp_rows_agree(), "a row takes '#' exactly when it has a '#' form");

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

/* What a tag adds to a text: its sequence, or nothing while colours are
 * off (the library reads NO_COLOR once). */
constexpr const char *zo_spec_tag_shown(const t_tag_rule *rule, int colors_off, size_t *len) {
    *len = colors_off ? 0 : rule->code_len;
    return colors_off ? "" : rule->code;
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
namespace zo::tables {
inline constexpr t_tag_rule g_tag_rules[] = {
    ZO_SPEC_COLOR_ROWS(ZO_SPEC_TAG_RULE) t_tag_rule{"{ran}", "", 0, -1, 1},
};
} // namespace zo::tables
using zo::tables::g_tag_rules;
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

namespace zo::tables {
inline constexpr t_tag_index g_tag_index = zo_spec_index_tags();
} // namespace zo::tables
using zo::tables::g_tag_index;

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

#endif
