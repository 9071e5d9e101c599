// SPDX-License-Identifier: MIT
// The reader of zo_reader.hpp: what it reads and what each check
// returns, at compile time (static_assert) and at run time from one table,
// and the rules it reads them by: modifiers, tags and the pick of {ran}.
#include "zo_format.h"
#include "zo_reader.hpp"
#include "zo_rules.hpp"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Both helpers are constexpr, so the static_asserts below can call them. This one gives the checks
// a throwaway warning record and returns only the specification; the text handed in starts just
// after the '%'.
constexpr t_fmt_spec parsed(const char *at) {
    t_fmt_warnings w = {};
    return zo_spec_parse(at, &w);
}

// Runs the same parse but keeps the other half of its result. The record starts zeroed because
// count has to begin at 0.
constexpr t_fmt_warnings warnings_of(const char *at) {
    t_fmt_warnings w = {};
    zo_spec_parse(at, &w);
    return w;
}

// The tag of the row the text at `at` reads as, found by its text, not its place.
constexpr const char *tag_read(const char *at) {
    int8_t row = zo_spec_read_tag(at).row;
    return row < 0 ? "" : g_tag_rules[row].tag;
}

constexpr bool is_tag(const char *tag, const char *text) {
    return zo_spec_same_text(tag, text);
}

// Everything below is evaluated by the compiler: the reader runs at compile time.
static_assert(parsed("-5.2ld").letter == 'd' && parsed("-5.2ld").width == 5 &&
              parsed("-5.2ld").precision == 2 && parsed("-5.2ld").length == 6);
static_assert(parsed("-5.2ld").flags == ZO_FLAG_MINUS && parsed("-5.2ld").valid == 1);
static_assert(parsed("*.*s").width_from == ZO_COUNT_ARG &&
              parsed("*.*s").precision_from == ZO_COUNT_ARG &&
              parsed("*.*s").takes == ZO_TAKES_STRING);
static_assert(parsed("p").conv == 'x' && parsed("p").flags == ZO_FLAG_SHARP &&
              parsed("p").takes == ZO_TAKES_POINTER);
static_assert(parsed("U").takes == ZO_TAKES_U64 && parsed("D").takes == ZO_TAKES_INT);
static_assert(parsed("%").valid == 0 && parsed("%").takes == ZO_TAKES_NONE);
static_assert(parsed("2147483648d").overflow == 1 && parsed("2147483647d").overflow == 0);
static_assert(parsed("-5").letter == '\0' && parsed("-5").length == 2);
static_assert(warnings_of("#d").count == 1 && warnings_of("#d").at[0].kind == ZO_WARN_FLAG_CONV &&
              warnings_of("#d").at[0].what[0] == '#' && warnings_of("#d").at[0].against == 'd');
static_assert(parsed("#d").flags == 0, "the '#' on d is dropped");
static_assert(warnings_of("hhs").at[0].kind == ZO_WARN_MOD_CONV &&
              warnings_of("hhs").at[0].what[1] == 'h');
static_assert(zo_spec_read_tag("{ran}").takes_int == 1 && is_tag(tag_read("{eoc}x"), "{eoc}") &&
              zo_spec_read_tag("{RED}").row == -1 && zo_spec_read_tag("{re").length == 0);
static_assert(zo_spec_rule('x')->radix == 16 && zo_spec_rule('b')->radix == 2);
static_assert(is_tag(g_tag_rules[zo_spec_random_row(-1)].tag, "{cya}") &&
              is_tag(g_tag_rules[zo_spec_random_row(13)].tag, "{gre}"));

// Flattens the warnings into one string in the order they were raised, so a table row fixes their
// sequence as well as their content. "hs" gives "mod(h,s)".
std::string codes(const t_fmt_warnings &w) {
    std::string out;
    for (uint32_t i = 0; i < w.count; i++) {
        const t_fmt_warning &x = w.at[i];
        // Indexed by the warning's kind, so the words must stay in the order of the ZO_WARN
        // values, and a new kind needs a word here.
        const char *kind[] = {"conv", "mod", "flag", "pair"};
        out += std::string(kind[x.kind]) + "(" + x.what + "," + x.against + ")";
    }
    return out;
}

struct t_spec_case {
    const char *at;
    // The flags as text, which keeps those the checks drop: "0.3d" has order "0" but flags 0. The
    // rewrite of 'p' adds its '#' here too.
    const char *order;
    // The flag bits left after the checks. A warning does not always clear the bit: "0- +x" is
    // warned about '+' on x and still keeps ZO_FLAG_PLUS.
    uint8_t flags;
    uint8_t width_from;
    uint8_t precision_from;
    // The modifier after the rewrite, which can differ from the typed one: "hC" ends up with "l"
    // and raises no warning, while "hc" keeps its 'h' and is warned about.
    const char *modifier;
    char letter;
    // The conversion after the rewrite, where letter is the one typed: 'C' becomes 'c' and 'p'
    // becomes 'x'. When the text ends early both are '\0'.
    char conv;
    int valid;
    uint8_t value;
    // Characters read after the '%', including the letter if there is one. "llld" gives 3, because
    // "ll" is the modifier and the third 'l' is then taken as the letter.
    uint32_t length;
    // The expected warnings in the form codes() builds; empty when there are none.
    const char *warnings;
};

// What the reader and the four checks make of each specification.
// clang-format off
const t_spec_case k_spec_cases[] = {
    {"d",      "",     0,                            ZO_COUNT_NONE,    ZO_COUNT_NONE,    "",   'd', 'd', 1, ZO_TAKES_INT,     1, ""},
    {"0- +x",  "0- +", ZO_FLAG_MINUS | ZO_FLAG_PLUS, ZO_COUNT_NONE,    ZO_COUNT_NONE,    "",   'x', 'x', 1, ZO_TAKES_U32,     5, "flag( ,x)flag(+,x)pair( ,+)pair(0,-)"},
    {"lx",     "",     0,                            ZO_COUNT_NONE,    ZO_COUNT_NONE,    "l",  'x', 'x', 1, ZO_TAKES_U64,     2, ""},
    {"12.3s",  "",     0,                            ZO_COUNT_WRITTEN, ZO_COUNT_WRITTEN, "",   's', 's', 1, ZO_TAKES_STRING,  5, ""},
    {".d",     "",     0,                            ZO_COUNT_NONE,    ZO_COUNT_WRITTEN, "",   'd', 'd', 1, ZO_TAKES_INT,     2, ""},
    {"*d",     "",     0,                            ZO_COUNT_ARG,     ZO_COUNT_NONE,    "",   'd', 'd', 1, ZO_TAKES_INT,     2, ""},
    {"hC",     "",     0,                            ZO_COUNT_NONE,    ZO_COUNT_NONE,    "l",  'C', 'c', 1, ZO_TAKES_CHAR,    2, ""},
    {"hc",     "",     0,                            ZO_COUNT_NONE,    ZO_COUNT_NONE,    "h",  'c', 'c', 1, ZO_TAKES_CHAR,    2, "mod(h,c)"},
    {"lp",     "#",    ZO_FLAG_SHARP,                ZO_COUNT_NONE,    ZO_COUNT_NONE,    "l",  'p', 'x', 1, ZO_TAKES_POINTER, 2, ""},
    {"0.3d",   "0",    0,                            ZO_COUNT_NONE,    ZO_COUNT_WRITTEN, "",   'd', 'd', 1, ZO_TAKES_INT,     4, ""},
    {"#- 0+hs","#- 0+",ZO_FLAG_MINUS | ZO_FLAG_PLUS, ZO_COUNT_NONE,    ZO_COUNT_NONE,    "h",  's', 's', 1, ZO_TAKES_STRING,  7,
     "mod(h,s)flag(#,s)flag( ,s)flag(0,s)flag(+,s)pair( ,+)pair(0,-)"},
    {"*%",     "",     0,                            ZO_COUNT_ARG,     ZO_COUNT_NONE,    "",   '%', '%', 0, ZO_TAKES_NONE,    2, ""},
    {"+ #q",   "+ #",  ZO_FLAG_PLUS | ZO_FLAG_SHARP, ZO_COUNT_NONE,    ZO_COUNT_NONE,    "",   'q', 'q', 0, ZO_TAKES_NONE,    4, "pair( ,+)conv(q,q)"},
    {"llld",   "",     0,                            ZO_COUNT_NONE,    ZO_COUNT_NONE,    "ll", 'l', 'l', 0, ZO_TAKES_NONE,    3, "conv(l,l)"},
    {"#0 +.3hh","#0 +",ZO_FLAG_SHARP | ZO_FLAG_ZERO | ZO_FLAG_SPACE | ZO_FLAG_PLUS,
                                                     ZO_COUNT_NONE,    ZO_COUNT_WRITTEN, "hh", '\0','\0',0, ZO_TAKES_NONE,    8, ""},
};
// clang-format on

TEST(FmtSpec, ReadAndCheckedRecords) {
    for (const t_spec_case &c : k_spec_cases) {
        // A fresh record for each row, so warnings from one row cannot show up in the next.
        t_fmt_warnings w = {};
        t_fmt_spec s = zo_spec_parse(c.at, &w);
        EXPECT_STREQ(s.order, c.order) << c.at;
        EXPECT_EQ(s.flags, c.flags) << c.at;
        EXPECT_EQ(s.width_from, c.width_from) << c.at;
        EXPECT_EQ(s.precision_from, c.precision_from) << c.at;
        EXPECT_STREQ(s.modifier, c.modifier) << c.at;
        EXPECT_EQ(s.letter, c.letter) << c.at;
        EXPECT_EQ(s.conv, c.conv) << c.at;
        EXPECT_EQ(s.valid, c.valid) << c.at;
        EXPECT_EQ(s.takes, c.value) << c.at;
        EXPECT_EQ(s.length, c.length) << c.at;
        EXPECT_EQ(codes(w), c.warnings) << c.at;
    }
}

// A plain specification skips the checks: running them on it would find
// nothing and change nothing. Over every flag set (in two orders), counts
// written, from a '*' (negative, 0, positive) or absent, and every letter.
TEST(FmtSpec, PlainSpecificationsAreThoseTheChecksLeaveAlone) {
    // The second string is the first reversed, so each set of two or more flags is also read in
    // the opposite order, which the order text must reflect.
    const char *const flag_orders[] = {"#0- +", "+ -0#"};
    const char *const counts[] = {"", "5", "*", ".3", ".*", "5.*"};
    // Counts the cases that got past the filter. Without it the test would pass even if nothing
    // were ever judged plain.
    int plain = 0;
    for (const char *order : flag_orders)
        for (unsigned set = 0; set < 32; set++)
            for (const char *count : counts)
                for (const char *letter = "diuoxXbscpD%q"; *letter; letter++)
                    for (int star : {-2, 0, 3}) {
                        // Each bit of set picks one flag. With "#0- +", set 5 has bits 0 and 2,
                        // giving "#-"; count "5" and letter 'd' then make "#-5d".
                        std::string at;
                        for (unsigned i = 0; i < 5; i++)
                            if (set & (1u << i))
                                at += order[i];
                        at = at + count + *letter;
                        // Only the reading is done here, without the checks, because a '*' value
                        // has to be filled in before plainness can be judged.
                        t_fmt_spec s = zo_spec_read(at.c_str());
                        if (s.width_from == ZO_COUNT_ARG)
                            s.width = star;
                        if (s.precision_from == ZO_COUNT_ARG)
                            s.precision = star;
                        if (!zo_spec_is_plain(&s))
                            continue;
                        plain++;
                        // The copy is taken before either route touches the record, so the long
                        // checks and the shortcut start from the same reading.
                        t_fmt_spec checked = s;
                        t_fmt_warnings w = {};
                        // The modifier is checked before the rewrite, which may replace it. The
                        // steps also follow the order in which the table above lists warnings:
                        // mod, flag, pair, conv.
                        zo_spec_check_mod(&checked, &w);
                        zo_spec_check_flags(&checked, &w);
                        zo_spec_rewrite(&checked, &w);
                        // This check returns its verdict instead of storing it, so the caller has
                        // to put it in valid.
                        checked.valid = zo_spec_check_converts(&checked, &w);
                        checked.takes = zo_spec_takes_of(&checked);
                        // The shortcut fills in s by itself; the comparisons below hold it to what
                        // the separate checks produced in the copy.
                        zo_spec_accept_plain(&s);
                        // ASSERT leaves the test at the first mismatch, since the loops cover
                        // 14976 combinations and one fault could otherwise flood the output.
                        ASSERT_EQ(codes(w), "") << at << " " << star;
                        ASSERT_EQ(s.flags, checked.flags) << at << " " << star;
                        ASSERT_STREQ(s.order, checked.order) << at;
                        ASSERT_EQ(s.conv, checked.conv) << at;
                        ASSERT_EQ(s.row, checked.row) << at;
                        ASSERT_EQ(s.valid, checked.valid) << at;
                        ASSERT_EQ(s.takes, checked.takes) << at;
                    }
    // Bare letters and flagged ones alike: the shortcut is taken, not just allowed.
    const struct {
        const char *at;
        // Not plain does not mean wrong: "hd" raises no refusal, but a modifier is enough to send
        // it through the full checks. "0.3d" is not plain because its precision clears the '0'.
        bool plain;
    } named[] = {
        {"#x",   true },
        {"-10d", true },
        {"+d",   true },
        {"010d", true },
        {"0.3d", false},
        {"-0d",  false},
        {"#d",   false},
        {"hd",   false},
    };
    for (const auto &c : named) {
        t_fmt_spec s = zo_spec_read(c.at);
        EXPECT_EQ(zo_spec_is_plain(&s), c.plain) << c.at;
    }
    // Guards the loops above against passing on too few plain cases.
    EXPECT_GT(plain, 1000);
}

// The reader stops at the first overflow; the precision after it is not read.
TEST(FmtSpec, OverflowStopsTheReading) {
    t_fmt_spec s = zo_spec_read("99999999999.5d");
    EXPECT_EQ(s.overflow, 1);
    // All eleven digits are counted although the tenth already goes past the int range: the rest
    // of the digit run is consumed, and reading stops before the '.'.
    EXPECT_EQ(s.length, 11u);
    EXPECT_EQ(s.letter, '\0');
    s = zo_spec_read("5.2147483648s");
    EXPECT_EQ(s.overflow, 1);
    // The width read before the overflow is kept. The length is 12: two characters for "5." and
    // ten for the digits that overflow.
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.length, 12u);
}

// The precision rule reads the value a '*' gave, filled in between the reading and the checks.
TEST(FmtSpec, StarPrecisionValueDecidesTheZeroFlag) {
    // A negative precision counts as none given, and 0 leaves the '0' flag alone as well; only the
    // value 2 clears it.
    for (int precision : {-1, 0, 2}) {
        t_fmt_spec s = zo_spec_read("0.*d");
        s.precision = precision;
        t_fmt_warnings w = {};
        zo_spec_check(&s, &w);
        EXPECT_EQ(s.flags, precision > 0 ? 0 : ZO_FLAG_ZERO) << precision;
        // The '0' is dropped silently, so even precision 2 leaves the record empty.
        EXPECT_EQ(w.count, 0u);
    }
}

// Each modifier is found by its text, the longer one first, whatever its row.
TEST(FmtSpec, ModifiersFoundByTheirText) {
    for (const t_mod_rule &rule : g_mod_rules) {
        std::string at = std::string(rule.text) + "d";
        EXPECT_EQ(zo_spec_mod_at(at.c_str()), &rule) << rule.text;
        EXPECT_EQ(zo_spec_mod_named(rule.text), &rule) << rule.text;
    }
    EXPECT_STREQ(zo_spec_mod_at("hhd")->text, "hh");
    EXPECT_STREQ(zo_spec_mod_at("lld")->text, "ll");
    EXPECT_STREQ(zo_spec_mod_at("lhd")->text, "l");
    EXPECT_EQ(zo_spec_mod_at("qd"), nullptr);
    EXPECT_EQ(zo_spec_mod_at(""), nullptr);
    EXPECT_EQ(zo_spec_mod_named("lll"), nullptr);
    // What a row takes and refuses is in its row: only "l" on s and c.
    for (const t_mod_rule &mod : g_mod_rules)
        for (const t_conv_rule &rule : g_conv_rules) {
            bool refused = zo_spec_row_refuses_mod((int8_t)(&rule - g_conv_rules), mod.text);
            bool expected =
                (rule.letter == 's' || rule.letter == 'c') && std::string(mod.text) != "l";
            EXPECT_EQ(refused, expected) << rule.letter << " " << mod.text;
        }
}

// {ran} picks by the places its rows hold: red, green, yellow, blue,
// magenta, cyan, and round again.
TEST(FmtSpec, RandomTagPicksBySixPlaces) {
    const char *const picked[] = {"{red}", "{gre}", "{yel}", "{blu}", "{mag}", "{cya}"};
    for (int arg = -13; arg <= 13; arg++) {
        // In C++ the remainder takes the sign of the dividend, so 6 is added before reducing
        // again: -13 % 6 is -1, which becomes 5, the place of "{cya}".
        int place = ((arg % 6) + 6) % 6;
        EXPECT_STREQ(g_tag_rules[zo_spec_random_row(arg)].tag, picked[place]) << arg;
    }
}

// Each tag reads as its own row, whatever comes after its five characters.
TEST(FmtSpec, TagsAndTheirRows) {
    for (size_t i = 0; i < ZO_TAG_COUNT; i++) {
        std::string text = std::string(g_tag_rules[i].tag) + "rest";
        t_fmt_tag tag = zo_spec_read_tag(text.c_str());
        EXPECT_EQ(tag.row, (int)i) << text;
        EXPECT_EQ(tag.length, 5u);
        EXPECT_EQ(tag.takes_int, std::string(g_tag_rules[i].tag) == "{ran}") << text;
    }
    for (const char *text : {"{", "{r", "{re", "{red", "{Red}", "{xyz}", "{ran", "x{red}"})
        EXPECT_EQ(zo_spec_read_tag(text).row, -1) << text;
}

// The public record and the reader's agree: a neutralised flag reads '.'.
TEST(FmtSpec, RecordTranslationKeepsEveryField) {
    t_fmt r;
    zo_fmt_clear(&r);
    // The '.' stands where a flag was already neutralised, so this record carries '#' and '-' with
    // a gap between them.
    strcpy(r.flags, "#.-");
    r.width = -3;
    r.precision = 7;
    strcpy(r.modifier, "ll");
    r.conv = 'x';
    r.valid = 1;
    t_fmt_spec s = zo_fmt_spec_of(&r);
    EXPECT_EQ(s.flags, ZO_FLAG_SHARP | ZO_FLAG_MINUS);
    EXPECT_EQ(s.wide, 1);
    // Only the bit is cleared, not the order text. The cast is there because ~ works on an int.
    s.flags &= (uint8_t)~ZO_FLAG_SHARP;
    t_fmt back;
    zo_fmt_clear(&back);
    zo_fmt_spec_store(&back, &s);
    // The flag cleared above turns into '.' in its own position, and the earlier '.' survives the
    // round trip.
    EXPECT_STREQ(back.flags, "..-");
    EXPECT_EQ(back.width, -3);
    EXPECT_EQ(back.precision, 7);
    EXPECT_STREQ(back.modifier, "ll");
    EXPECT_EQ(back.conv, 'x');
    EXPECT_EQ(back.valid, 1);
}

} // namespace
