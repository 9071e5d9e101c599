// SPDX-License-Identifier: MIT
// The four checks: which warnings each specification draws and in what
// order, what is neutralised or rewritten, and the exact pieces of each
// warning line on descriptor 1.
#include "capture.h"
#include "records.h"
#include "zo_format.h"

#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Parses one specification at a time while writes are captured, then compares both the record left
// behind and the exact warning bytes. check() returns the two together, and the four string
// builders below compose the expected lines in the order they must appear. The later tests skip
// the parser: they hand records from record_with() straight to the rewriting and validating steps,
// or call the warning writers to see how a line is split into writes.
struct t_checked {
    t_fmt record;
    std::string said;
};

// spec starts after the '%', so "05.3d" stands for "%05.3d". It must be one for which the parser
// returns a record, because the result is dereferenced at once; one that overflows does not
// qualify. Variadic arguments matter just for a '*'.
t_checked check(const char *spec, ...) {
    va_list ap;
    va_start(ap, spec);
    const char *cursor = spec;
    capture_start();
    t_fmt *r = zo_printf_parse(&cursor, &ap);
    // The record is copied out and the capture ended before the block is released below, so the
    // caller holds a value and owns nothing. Bytes written to other descriptors are dropped here.
    t_checked out{*r, bytes_on(capture_stop(), 1)};
    va_end(ap);
    zo_memdel(reinterpret_cast<void **>(&r));
    return out;
}

// conv is the letter as written, so "#D" expects 'D' here although its record ends with 'd'.
// Starting from a std::string makes + append the character; on a bare literal it would be pointer
// arithmetic.
std::string flag_conv(char flag, char conv) {
    return std::string("warning: flag '") + flag + "' results in undefined behaviour with '" +
           conv + "' conversion specifier\n";
}

// The losing flag comes first: "-05d" expects flag_flag('0', '-') whichever of the two was written
// first.
std::string flag_flag(char ignored, char present) {
    return std::string("warning: flag '") + ignored + "' is ignored when flag '" + present +
           "' is present\n";
}

std::string mod_conv(const char *modifier, char conv) {
    return std::string("warning: length modifier '") + modifier +
           "' results in undefined behaviour or no effect with '" + conv +
           "' conversion specifier\n";
}

// This line starts with a capital W, unlike the other three, and the comparison is byte for byte.
std::string bad_conv(char conv) {
    return std::string("Warning: invalid or unsupported conversion specifier '") + conv + "'\n";
}

// One specification with everything it must leave behind. A neutralised flag keeps its slot, so
// the order written still shows: "#0-+ x" ends as "#.-+.", where '-' beat '0' and '+' beat ' '.
// Not every warning neutralises: '#' on d becomes '.', but '+' on u stays. The reverse also
// happens: in "05.3d" the precision turns '0' into '.' without a warning.
struct t_check_case {
    const char *spec;
    std::string warnings;
    const char *flags; // after the checks; '.' marks a neutralised flag
    char conv;
    // The modifier after the rewrite: "hhU" ends with "l" because U replaces what was written,
    // while "lp" keeps its own. In "llld" two letters fill the modifier and the third l is taken
    // as the conversion.
    const char *modifier;
    // 0 for '%' as well as for unsupported letters, though '%' draws no warning.
    int valid;
};

// Rows with several warnings span lines, which the formatter cannot align.
// clang-format off
const t_check_case k_check_cases[] = {
    {"#d",     flag_conv('#', 'd'),                        ".",     'd', "",   1},
    {"+u",     flag_conv('+', 'u'),                        "+",     'u', "",   1},
    {"05s",    flag_conv('0', 's'),                        "0",     's', "",   1},
    {"-05s",   flag_conv('0', 's') + flag_flag('0', '-'),  "-.",    's', "",   1},
    {"+ d",    flag_flag(' ', '+'),                        "+.",    'd', "",   1},
    {" +d",    flag_flag(' ', '+'),                        ".+",    'd', "",   1},
    {"-05d",   flag_flag('0', '-'),                        "-.",    'd', "",   1},
    {"05.3d",  "",                                         ".",     'd', "",   1},
    {"05.0d",  "",                                         "0",     'd', "",   1},
    {"hs",     mod_conv("h", 's'),                         "",      's', "h",  1},
    {"hhc",    mod_conv("hh", 'c'),                        "",      'c', "hh", 1},
    {"ls",     "",                                         "",      's', "l",  1},
    {"lc",     "",                                         "",      'c', "l",  1},
    {"hS",     "",                                         "",      's', "l",  1},
    {"jC",     "",                                         "",      'c', "l",  1},
    {"p",      "",                                         "#",     'x', "",   1},
    {"#p",     "",                                         "#",     'x', "",   1},
    {"lp",     "",                                         "#",     'x', "l",  1},
    {"hhU",    "",                                         "",      'u', "l",  1},
    {"zD",     "",                                         "",      'd', "l",  1},
    {"O",      "",                                         "",      'o', "l",  1},
    {"%",      "",                                         "",      '%', "",   0},
    {"5%",     "",                                         "",      '%', "",   0},
    {"f",      bad_conv('f'),                              "",      'f', "",   0},
    {"5.2f",   bad_conv('f'),                              "",      'f', "",   0},
    {"B",      bad_conv('B'),                              "",      'B', "",   0},
    {"llld",   bad_conv('l'),                              "",      'l', "ll", 0},
    {"#x",     "",                                         "#",     'x', "",   1},
    {"#0-+ x", flag_conv('+', 'x') + flag_conv(' ', 'x') + flag_flag(' ', '+') +
                   flag_flag('0', '-'),                    "#.-+.", 'x', "",   1},
    // Letters without a row of their own are judged by the row they become,
    // and named as written.
    {"#D",     flag_conv('#', 'D'),                        ".",     'd', "l",  1},
    {"+U",     flag_conv('+', 'U'),                        "+",     'u', "l",  1},
    {"#C",     flag_conv('#', 'C'),                        ".",     'c', "l",  1},
    {"0S",     flag_conv('0', 'S'),                        "0",     's', "l",  1},
    {"#O",     "",                                         "#",     'o', "l",  1},
    {"#0- +p", flag_conv(' ', 'p') + flag_conv('+', 'p') + flag_flag(' ', '+') +
                   flag_flag('0', '-'),                    "#.-.+", 'x', "",   1},
    {"0- +p",  flag_conv(' ', 'p') + flag_conv('+', 'p') + flag_flag(' ', '+') +
                   flag_flag('0', '-'),                    ".-.+#", 'x', "",   1},
    // '%' and unsupported letters: only the pair and precision rules.
    {"#%",     "",                                         "#",     '%', "",   0},
    {"-0%",    flag_flag('0', '-'),                        "-.",    '%', "",   0},
    {"+ #q",   flag_flag(' ', '+') + bad_conv('q'),        "+.#",   'q', "",   0},
    {"0.3q",   bad_conv('q'),                              ".",     'q', "",   0},
    // All warnings of one specification, in their fixed order.
    {"#- 0+hs", mod_conv("h", 's') + flag_conv('#', 's') + flag_conv(' ', 's') +
                    flag_conv('0', 's') + flag_conv('+', 's') + flag_flag(' ', '+') +
                    flag_flag('0', '-'),                   ".-..+", 's', "h",  1},
};
// clang-format on

TEST(FmtChecks, WarningsAndRecordAfterTheChecks) {
    for (const t_check_case &c : k_check_cases) {
        // The two zeros are spare: no row has a '*', and check() stops before any conversion, so
        // an 's' row does not read one as a pointer.
        t_checked got = check(c.spec, 0, 0);
        // Comparing the whole string also fixes the order and number of the warnings.
        EXPECT_EQ(got.said, c.warnings) << c.spec;
        EXPECT_STREQ(got.record.flags, c.flags) << c.spec;
        EXPECT_EQ(got.record.conv, c.conv) << c.spec;
        EXPECT_STREQ(got.record.modifier, c.modifier) << c.spec;
        EXPECT_EQ(got.record.valid, c.valid) << c.spec;
        // Five flags fill slots 0 to 4, as in "#- 0+hs", so slot 5 has to remain the terminator.
        EXPECT_EQ(got.record.flags[5], '\0') << c.spec;
    }
}

// On the way to their rows p gains '#' and D, U, S and C gain "l". Those additions were not
// written by the caller and must not draw a warning.
TEST(FmtChecks, NoFlagsNoFlagWarningWhateverTheLetter) {
    const char *specs[] = {"d", "i", "u", "o", "x", "X", "b", "s", "c", "p", "D", "U", "S", "C"};
    for (const char *spec : specs)
        EXPECT_EQ(check(spec).said, "") << spec;
}

// A negative precision from '.*' is no precision: the '0' stays.
TEST(FmtChecks, NegativePrecisionKeepsZeroFlag) {
    EXPECT_STREQ(check("0.*d", -1).record.flags, "0");
    EXPECT_STREQ(check("0.*d", 2).record.flags, ".");
}

// Calls the rewrite alone, without the checks that surround it in the parser. That is why "0- +"
// keeps its four flags and just gains '#', while parsing "0- +p" gives ".-.+#".
TEST(FmtChecks, SimplifyRewritesLettersWithoutARow) {
    // A '#' already present is not added twice, and '.' slots count as occupied. p leaves the
    // modifier alone, the capital letters overwrite it with "l", and letters that have a row pass
    // through unchanged.
    struct {
        const char *flags;
        char conv;
        const char *modifier;
        const char *flags_after;
        char conv_after;
        const char *modifier_after;
    } cases[] = {
        {"",      'p', "hh", "#",     'x', "hh"},
        {"-#",    'p', "",   "-#",    'x', ""  },
        {"0- +",  'p', "",   "0- +#", 'x', ""  },
        {".....", 'p', "",   ".....", 'x', ""  }, // no room for a sixth flag
        {"",      'D', "hh", "",      'd', "l" },
        {"",      'O', "",   "",      'o', "l" },
        {"",      'U', "z",  "",      'u', "l" },
        {"-",     'C', "j",  "-",     'c', "l" },
        {"",      'S', "ll", "",      's', "l" },
        {"",      'd', "hh", "",      'd', "hh"},
        {"",      'x', "",   "",      'x', ""  },
    };
    for (auto &c : cases) {
        t_fmt r = record_with(c.flags, c.conv, c.modifier);
        zo_fmt_simplify(&r);
        EXPECT_STREQ(r.flags, c.flags_after) << c.conv << c.flags;
        // Appending '#' to "0- +" uses slot 4, the last one before the terminator.
        EXPECT_EQ(r.flags[5], '\0');
        EXPECT_EQ(r.conv, c.conv_after) << c.conv;
        EXPECT_STREQ(r.modifier, c.modifier_after) << c.conv;
    }
}

// The result runs opposite to the record's valid field: 0 accepts and 1 refuses. p, D, O, U, S and
// C are accepted as written, before any rewrite to a table letter.
TEST(FmtChecks, ValidateConvAcceptsTheLettersWithRows) {
    for (const char *p = "sSpdDioOuUxXcCb"; *p; p++) {
        t_fmt r = record_with("", *p, "");
        capture_start();
        EXPECT_EQ(zo_fmt_validate_conv(&r), 0) << *p;
        // Stricter than looking at descriptor 1: an accepted letter may cause no captured write at
        // all.
        EXPECT_TRUE(capture_stop().empty()) << *p;
    }
    // '%' and the terminator are refused in silence; the other two letters are refused with a
    // warning.
    struct {
        char conv;
        std::string said;
    } refused[] = {
        {'%',  ""           },
        {'\0', ""           },
        {'f',  bad_conv('f')},
        {'n',  bad_conv('n')}
    };
    for (auto &c : refused) {
        t_fmt r = record_with("", c.conv, "");
        capture_start();
        EXPECT_EQ(zo_fmt_validate_conv(&r), 1) << c.conv;
        EXPECT_EQ(bytes_on(capture_stop(), 1), c.said) << c.conv;
    }
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and carry their
// arguments as constants.
std::vector<std::string> pieces_on_one(void (*write_warning)()) {
    capture_start();
    write_warning();
    std::vector<std::string> out;
    for (const t_write &w : capture_stop()) {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_EQ(w.fd, 1);
        out.push_back(w.bytes);
    }
    return out;
}

using t_pieces = std::vector<std::string>;

// Joined bytes would hide how a line is divided, so the writes are compared one by one, with the
// newline as a separate last piece.
TEST(FmtWarnings, EachPieceIsItsOwnWriteOnDescriptorOne) {
    // 'f' + 256 is 358, whose low byte is 'f' again: the writer must reduce its int to one byte.
    EXPECT_EQ(pieces_on_one([] { zo_fmt_error_conv('f' + 256); }),
              (t_pieces{"Warning: invalid or unsupported conversion specifier '", "f", "'", "\n"}));
    EXPECT_EQ(pieces_on_one([] { zo_fmt_error_mod_conv("hh", 's'); }),
              (t_pieces{"warning: length modifier '", "hh",
                        "' results in undefined behaviour or no effect with '", "s",
                        "' conversion specifier", "\n"}));
    EXPECT_EQ(pieces_on_one([] { zo_fmt_error_flag_conv('#', 'd'); }),
              (t_pieces{"warning: flag '", "#", "' results in undefined behaviour with '", "d",
                        "' conversion specifier", "\n"}));
    EXPECT_EQ(
        pieces_on_one([] { zo_fmt_error_flag_flag(' ', '+'); }),
        (t_pieces{"warning: flag '", " ", "' is ignored when flag '", "+", "' is present", "\n"}));
}

} // namespace
