// SPDX-License-Identifier: MIT
// Field padding and the '#' forms: whole specifications (checked against
// snprintf where the C library agrees) and the four functions on their own,
// each run in a block of exactly the room zo_transform gives.
#include "capture.h"
#include "format_quiet.h"
#include "records.h"
#include "zo_format.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct t_field_case {
    const char *spec;
    int value;
    const char *text;
    bool as_libc; // the C library gives the same text
};

const t_field_case k_number_fields[] = {
    {"%#08x",  255, "0x0000ff",   true },
    {"%#8x",   255, "    0xff",   true },
    {"%-#8x",  255, "0xff    ",   true },
    {"%#x",    0,   "0x",         false}, // the prefix stays on zero
    {"%#08x",  0,   "0x000000",   false},
    {"%#04x",  298, "0x12a",      true },
    {"%#2x",   255, "0xff",       true },
    {"%#X",    255, "0XFF",       true },
    {"%#b",    5,   "0b101",      false}, // no binary in the C library
    {"%#010b", 5,   "0b00000101", false},
    {"%#o",    8,   "010",        true },
    {"%#o",    0,   "0",          true },
    {"%#05o",  8,   "00010",      true },
    {"%-#5o",  8,   "010  ",      true },
    {"%-6d",   -42, "-42   ",     true },
    {"%+05d",  7,   "+0007",      true },
    {"%05d",   -42, "-0042",      true },
    {"% 05d",  42,  " 0042",      true },
    {"%5d",    -42, "  -42",      true },
    {"%2d",    123, "123",        true },
    {"%05.3d", 42,  "   42",      false}, // no precision digits: spaces only
    {"%05.0d", 42,  "00042",      false}, // a precision of 0 is none: zeros stay
    {"%-1d",   42,  "42",         true },
};

TEST(FmtPad, NumberFields) {
    for (const t_field_case &c : k_number_fields) {
        EXPECT_EQ(format_text(c.spec, c.value), c.text) << c.spec << " of " << c.value;
        if (!c.as_libc)
            continue;
        char oracle[64];
        snprintf(oracle, sizeof oracle, c.spec, c.value);
        EXPECT_EQ(std::string(oracle), c.text) << c.spec << " of " << c.value;
    }
}

// A '0' left on a string zero-fills it, after a leading sign character.
TEST(FmtPad, StringFieldsOfOurOwn) {
    EXPECT_EQ(format_text("%3s", ""), "   ");
    EXPECT_EQ(format_text("%05s", "ab"), "000ab");
    EXPECT_EQ(format_text("%05s", "-ab"), "-00ab");
    EXPECT_EQ(format_text("%05s", " ab"), " 00ab");
    EXPECT_EQ(format_text("%-05s", "ab"), "ab   ");
    EXPECT_EQ(format_text("%03c", 'z'), "00z");
}

TEST(FmtPad, NegativeStarWidthPadsNothing) {
    EXPECT_EQ(format_text("[%*d][%0*d][%-*d]", -5, 42, -5, 42, -5, 42), "[42][42][42]");
}

TEST(FmtPad, WideFieldsAreExact) {
    std::string zeros = format_text("%0200000d", -3);
    ASSERT_EQ(zeros.size(), 200000u);
    EXPECT_EQ(zeros, "-" + std::string(199998, '0') + "3");
    std::string prefixed = format_text("%#0200000x", 255);
    EXPECT_EQ(prefixed, "0x" + std::string(199996, '0') + "ff");
}

// Runs one padding function on text in a block of exactly zo_fmt_room bytes,
// so that a write past the room shows under AddressSanitizer.
std::string pad(void (*fn)(char *, const t_fmt *), const char *text, const char *flags, int width,
                char conv) {
    t_fmt r = record_with(flags, conv);
    r.width = width;
    r.entry = *zo_fmt_entry_of(conv);
    size_t room = zo_fmt_room(width, strlen(text));
    char *block = static_cast<char *>(zo_malloc(room));
    memcpy(block, text, strlen(text) + 1);
    fn(block, &r);
    std::string out = block;
    zo_memdel(reinterpret_cast<void **>(&block));
    return out;
}

struct t_pad_case {
    void (*fn)(char *, const t_fmt *);
    const char *text;
    const char *flags;
    int width;
    char conv;
    const char *result;
};

const t_pad_case k_pad_cases[] = {
    {zo_pad_left,  "ff",  "#0",  8,  'x', "0x0000ff"},
    {zo_pad_left,  "ff",  "#",   8,  'x', "    0xff"},
    {zo_pad_left,  "ff",  "#",   0,  'x', "0xff"    }, // '#' still applies at width 0
    {zo_pad_left,  "0",   "#0",  1,  'x', "0x"      },
    {zo_pad_left,  "ff",  "",    -3, 'x', "ff"      },
    {zo_pad_left,  "ff",  ".0",  4,  'x', "00ff"    }, // '.' is a neutralised flag
    {zo_pad_left,  "ff",  "#.",  4,  'd', "  ff"    }, // d has no '#' form
    {zo_pad_left,  "+7",  "0",   5,  'd', "+0007"   },
    {zo_pad_left,  "-",   "0",   3,  's', "-00"     },
    {zo_pad_left,  "",    "0",   2,  'c', "00"      },
    {zo_pad_left,  "",    "#",   0,  'o', "0"       },
    {zo_pad_right, "ff",  "#0-", 8,  'x', "0xff    "}, // never zero-fills
    {zo_pad_right, "10",  "#-",  5,  'o', "010  "   },
    {zo_pad_right, "abc", "-",   2,  's', "abc"     },
    {zo_pad_right, "",    "-",   3,  's', "   "     },
    {zo_pad_right, "1",   "-",   -9, 'd', "1"       },
};

TEST(FmtPad, PaddingFunctionsInTheirRoom) {
    for (const t_pad_case &c : k_pad_cases)
        EXPECT_EQ(pad(c.fn, c.text, c.flags, c.width, c.conv), c.result)
            << c.text << " flags " << c.flags << " width " << c.width << " " << c.conv;
}

std::string sharp(void (*fn)(char *, const t_fmt *), const char *text, char conv) {
    t_fmt r = record_with("", conv);
    char block[32] = {0};
    strcpy(block, text);
    fn(block, &r);
    return block;
}

TEST(FmtPad, AlternateForms) {
    EXPECT_EQ(sharp(zo_pad_sharp_xb, "00ff", 'x'), "0xff"); // two zeros: the second becomes x
    EXPECT_EQ(sharp(zo_pad_sharp_xb, "0ab", 'X'), "0Xab");  // one zero: grows by one
    EXPECT_EQ(sharp(zo_pad_sharp_xb, "0", 'x'), "0x");
    EXPECT_EQ(sharp(zo_pad_sharp_xb, "101", 'b'), "0b101"); // grows by two
    EXPECT_EQ(sharp(zo_pad_sharp_xb, "", 'x'), "0x");
    EXPECT_EQ(sharp(zo_pad_sharp_xb, "  ff", 'x'), "0x  ff");
    EXPECT_EQ(sharp(zo_pad_sharp_o, "10", 'o'), "010");
    EXPECT_EQ(sharp(zo_pad_sharp_o, "0", 'o'), "0");
    EXPECT_EQ(sharp(zo_pad_sharp_o, "", 'o'), "0");
}

} // namespace
