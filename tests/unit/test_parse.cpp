// SPDX-License-Identifier: MIT
// The conversion record and its parser: what each specification fills
// in, which arguments it takes, where the cursor ends, and the record dump.
#include "capture.h"
#include "malloc_shim.h"
#include "zo_format.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct t_parsed {
    t_fmt record;
    bool got_record;
    size_t moved;     // cursor distance from the character after the '%'
    int next_arg;     // the argument the parser left next in the list
    std::string said; // bytes written on descriptor 1 while parsing
};

t_parsed parse_list(const char *spec, va_list *ap) {
    t_parsed out{};
    const char *cursor = spec;
    capture_start();
    t_fmt *r = zo_printf_parse(&cursor, ap);
    out.said = bytes_on(capture_stop(), 1);
    out.got_record = r != nullptr;
    if (r)
        out.record = *r;
    zo_memdel(reinterpret_cast<void **>(&r));
    out.moved = (size_t)(cursor - spec);
    out.next_arg = va_arg(*ap, int);
    return out;
}

// Parses spec (the text after a '%') with int arguments; the caller passes
// one more than the conversion takes, which shows up as next_arg.
t_parsed parse(const char *spec, ...) {
    va_list ap;
    va_start(ap, spec);
    t_parsed out = parse_list(spec, &ap);
    va_end(ap);
    return out;
}

// Arguments for every row: 7 and 3 for '*' fields, then the marker 99.
t_parsed parse_row(const char *spec) {
    return parse(spec, 7, 3, 99);
}

struct t_parse_case {
    const char *spec;
    const char *flags;
    int width;
    int precision;
    const char *modifier;
    char conv;
    int valid;
    size_t moved;
    int next_arg; // 7: no '*' taken, 3: one, 99: two
};

const t_parse_case k_parse_cases[] = {
    {"d",                  "",     0,         0,        "",   'd', 1, 1,  7 },
    {"--##x",              "-#",   0,         0,        "",   'x', 1, 5,  7 },
    {"#-x",                "#-",   0,         0,        "",   'x', 1, 3,  7 },
    {"008d",               "0",    8,         0,        "",   'd', 1, 4,  7 },
    {"*d",                 "",     7,         0,        "",   'd', 1, 2,  3 },
    {"*.*s",               "",     7,         3,        "",   's', 1, 4,  99},
    {".d",                 "",     0,         0,        "",   'd', 1, 2,  7 },
    {".0d",                "",     0,         0,        "",   'd', 1, 3,  7 },
    {".05d",               "",     0,         5,        "",   'd', 1, 4,  7 },
    {".*d",                "",     0,         7,        "",   'd', 1, 3,  3 },
    {"12345678.87654321s", "",     12345678,  87654321, "",   's', 1, 18, 7 },
    {"lld",                "",     0,         0,        "ll", 'd', 1, 3,  7 },
    {"ld",                 "",     0,         0,        "l",  'd', 1, 2,  7 },
    {"hhd",                "",     0,         0,        "hh", 'd', 1, 3,  7 },
    {"hd",                 "",     0,         0,        "h",  'd', 1, 2,  7 },
    {"jd",                 "",     0,         0,        "j",  'd', 1, 2,  7 },
    {"zd",                 "",     0,         0,        "z",  'd', 1, 2,  7 },
    {"-5.2ld",             "-",    5,         2,        "l",  'd', 1, 6,  7 },
    {"Ld",                 "",     0,         0,        "",   'L', 0, 1,  7 },
    {"td",                 "",     0,         0,        "",   't', 0, 1,  7 },
    {"%",                  "",     0,         0,        "",   '%', 0, 1,  7 },
    {"*%",                 "",     7,         0,        "",   '%', 0, 2,  3 },
    {" d",                 " ",    0,         0,        "",   'd', 1, 2,  7 },
    {"5 d",                "",     5,         0,        "",   ' ', 0, 2,  7 },
 // More than eight digits: the whole run is the number, never the letter.
    {"123456789d",         "",     123456789, 0,        "",   'd', 1, 10, 7 },
    {"2147483647d",        "",     INT_MAX,   0,        "",   'd', 1, 11, 7 },
    {".0000000000000005s", "",     0,         5,        "",   's', 1, 18, 7 },
 // Cut short by the terminator: no conversion, cursor left on the terminator.
    {"",                   "",     0,         0,        "",   0,   0, 0,  7 },
    {"-5",                 "-",    5,         0,        "",   0,   0, 2,  7 },
    {"l",                  "",     0,         0,        "l",  0,   0, 1,  7 },
    {"h",                  "",     0,         0,        "h",  0,   0, 1,  7 },
    {"#0 +.3hh",           "#0 +", 0,         3,        "hh", 0,   0, 8,  7 },
    {"*.*",                "",     7,         3,        "",   0,   0, 3,  99},
};

TEST(FmtParse, RecordsCursorAndArguments) {
    for (const t_parse_case &c : k_parse_cases) {
        t_parsed p = parse_row(c.spec);
        ASSERT_TRUE(p.got_record) << c.spec;
        EXPECT_STREQ(p.record.flags, c.flags) << c.spec;
        EXPECT_EQ(p.record.width, c.width) << c.spec;
        EXPECT_EQ(p.record.precision, c.precision) << c.spec;
        EXPECT_STREQ(p.record.modifier, c.modifier) << c.spec;
        EXPECT_EQ(p.record.conv, c.conv) << c.spec;
        EXPECT_EQ(p.record.valid, c.valid) << c.spec;
        EXPECT_EQ(p.moved, c.moved) << c.spec;
        EXPECT_EQ(p.next_arg, c.next_arg) << c.spec;
    }
}

TEST(FmtParse, StarArgumentIsStoredUnchanged) {
    t_parsed p = parse("*.*d", -4, -9, 42);
    EXPECT_EQ(p.record.width, -4);
    EXPECT_EQ(p.record.precision, -9);
    EXPECT_EQ(p.next_arg, 42);
}

TEST(FmtParse, CutShortDrawsNoWarning) {
    const char *specs[] = {"", "-05", "+ ", "#l", "5.", "hh", "-0.3"};
    for (const char *spec : specs) {
        t_parsed p = parse_row(spec);
        EXPECT_EQ(p.said, "") << spec;
        EXPECT_EQ(p.moved, strlen(spec)) << spec;
        EXPECT_EQ(p.record.conv, 0) << spec << ": the terminator is never rewritten";
    }
}

// A written width or precision past INT_MAX gives no record; the cursor has
// still passed the whole digit run and no further.
TEST(FmtParse, WidthOrPrecisionPastIntMaxGivesNoRecord) {
    const char *specs[] = {"2147483648d", "99999999999999999999999d", ".2147483648s",
                           "5.4294967296x"};
    for (const char *spec : specs) {
        errno = 0;
        t_parsed p = parse_row(spec);
        EXPECT_FALSE(p.got_record) << spec;
        EXPECT_EQ(errno, EOVERFLOW) << spec;
        EXPECT_EQ(p.said, "") << spec;
        EXPECT_LE(p.moved, strlen(spec)) << spec;
    }
}

TEST(FmtParse, InitGivesAClearedRecordOfItsOwnSize) {
    malloc_watch_start();
    t_fmt *r = zo_fmt_init();
    t_malloc_watch w = malloc_watch_stop();
    ASSERT_EQ(w.calls, 1);
    EXPECT_EQ(w.sizes[0], sizeof(t_fmt));
    EXPECT_EQ(std::string(r->flags, sizeof r->flags), std::string(6, '\0'));
    EXPECT_EQ(std::string(r->modifier, sizeof r->modifier), std::string(3, '\0'));
    EXPECT_EQ(r->width, 0);
    EXPECT_EQ(r->precision, 0);
    EXPECT_EQ(r->conv, 0);
    EXPECT_EQ(r->valid, 0);
    zo_memdel(reinterpret_cast<void **>(&r));
}

std::string dump(const char *spec, int star) {
    t_parsed p = parse(spec, star, 0);
    capture_start();
    zo_fmt_print(&p.record);
    return bytes_on(capture_stop(), 1);
}

TEST(FmtParse, PrintDumpsTheRecord) {
    EXPECT_EQ(dump("-5.2ld", 0),
              "\n---\nvalid: 1\nconv.: d\nflags: -\nwidth: 5\nprec.: 2\nmodifier: l\n---\n");
    EXPECT_EQ(dump("*Q", -4),
              "\n---\nvalid: 0\nconv.: Q\nflags: \nwidth: -4\nprec.: 0\nmodifier: \n---\n");
}

} // namespace
