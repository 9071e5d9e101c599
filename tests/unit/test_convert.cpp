// SPDX-License-Identifier: MIT
// The conversion table and converters: the text of each conversion, checked
// against snprintf where our language agrees with it, the argument widths
// the modifiers choose, and zo_transform's block.
#include "format_quiet.h"
#include "malloc_shim.h"
#include "zo_format.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

template <typename... A> std::string libc(const char *format, A... args) {
    char buf[512];
    snprintf(buf, sizeof buf, format, args...);
    return buf;
}

const char *k_int_formats[] = {"%d",   "%i",   "%u",   "%x",   "%X",    "%o",     "%+d",
                               "% d",  "%5d",  "%-5d", "%05d", "%+05d", "% 05d",  "%-+8i",
                               "%12u", "%08X", "%-6o", "%#X",  "%#08x", "%-#10x", "%#o"};
const int k_int_values[] = {1, -1, 42, -42, 255, 298, 100000, INT_MAX, INT_MIN};

TEST(FmtConvert, IntegersAgreeWithTheCLibrary) {
    for (const char *format : k_int_formats)
        for (int v : k_int_values)
            EXPECT_EQ(format_quiet(format, v), libc(format, v)) << format << " of " << v;
}

// Zero agrees too, except that it never takes a '+' or ' ' sign and the
// '#' forms of x keep their prefix.
TEST(FmtConvert, ZeroDiffersOnlyInSignAndHexPrefix) {
    const char *same[] = {"%d", "%5d", "%05d", "%-4i", "%u", "%x", "%o", "%#o", "%-3X"};
    for (const char *format : same)
        EXPECT_EQ(format_quiet(format, 0), libc(format, 0)) << format;
    EXPECT_EQ(format_quiet("%+d", 0), "0");
    EXPECT_EQ(format_quiet("% d", 0), "0");
    EXPECT_EQ(format_quiet("%+05d", 0), "00000");
    EXPECT_EQ(format_quiet("%#x", 0), "0x");
    EXPECT_EQ(format_quiet("%#X", 0), "0X");
    EXPECT_EQ(format_quiet("%#08x", 0), "0x000000");
}

struct t_wide_case {
    const char *format;
    long long value;
    const char *text;
};

// Where a row differs from the C library, the reason is in its comment.
const t_wide_case k_wide_cases[] = {
    {"%d",    INT_MIN,      "-2147483648"                                                     },
    {"%ld",   4294967297LL, "1"                                                               }, // d is always an int
    {"%lld",  -1,           "-1"                                                              },
    {"%D",    4294967297LL, "1"                                                               }, // D is d with l: still an int
    {"%hhd",  300,          "300"                                                             }, // hh does not narrow
    {"%hd",   70000,        "70000"                                                           }, // h does not narrow
    {"%u",    -1,           "4294967295"                                                      },
    {"%lu",   -1,           "18446744073709551615"                                            },
    {"%llx",  -1,           "ffffffffffffffff"                                                },
    {"%jo",   -1,           "1777777777777777777777"                                          },
    {"%zu",   4294967296LL, "0"                                                               }, // z takes 32 bits
    {"%hu",   65540,        "65540"                                                           }, // h does not narrow
    {"%hhx",  0x1ff,        "1ff"                                                             }, // hh does not narrow
    {"%U",    4294967296LL, "4294967296"                                                      }, // U is u with l
    {"%O",    4294967296LL, "40000000000"                                                     }, // O is o with l
    {"%x",    255,          "ff"                                                              },
    {"%X",    255,          "FF"                                                              },
    {"%o",    8,            "10"                                                              },
    {"%b",    5,            "101"                                                             }, // b: binary digits
    {"%#b",   5,            "0b101"                                                           },
    {"%b",    0,            "0"                                                               },
    {"%lb",   -1,           "1111111111111111111111111111111111111111111111111111111111111111"},
    {"%.5d",  42,           "42"                                                              }, // precision adds no digits
    {"%.5x",  42,           "2a"                                                              }, // precision adds no digits
    {"%+.3u", 7,            "7"                                                               }, // '+' has no effect on u (warns)
};

TEST(FmtConvert, ModifiersChooseTheArgumentWidth) {
    for (const t_wide_case &c : k_wide_cases)
        EXPECT_EQ(format_text(c.format, c.value), c.text) << c.format;
}

TEST(FmtConvert, Pointers) {
    EXPECT_EQ(format_quiet("%p", (void *)255), "0xff");
    // %p shows the low 32 bits; ZO_PRIp every bit the target's pointers have.
    const bool wide = sizeof(void *) > 4;
    void *p = (void *)(uintptr_t)(wide ? 0x1234567890ull : 0x34567890u);
    EXPECT_EQ(format_quiet("%p", p), "0x34567890");
    EXPECT_EQ(format_quiet("%" ZO_PRIp, p), wide ? "0x1234567890" : "0x34567890");
    EXPECT_EQ(format_quiet("%12p", (void *)255), "        0xff");
    EXPECT_EQ(format_quiet("%012p", (void *)255), "0x00000000ff");
}

TEST(FmtConvert, Characters) {
    EXPECT_EQ(format_quiet("%c", 321), "A");  // low 8 bits
    EXPECT_EQ(format_quiet("[%c]", 0), "[]"); // the empty text, not a NUL byte
    EXPECT_EQ(format_quiet("[%3c]", 0), "[   ]");
    EXPECT_EQ(format_quiet("[%-3c]", 0), "[   ]");
    const char *same[] = {"%c", "%4c", "%-4c"};
    for (const char *format : same)
        EXPECT_EQ(format_quiet(format, 'q'), libc(format, 'q')) << format;
}

TEST(FmtConvert, StringsAgreeWithTheCLibrary) {
    std::string long_text(300, 'w');
    const char *values[] = {"hello", "", "a", "x y\tz", long_text.c_str()};
    const char *formats[] = {"%s",     "%10s", "%-10s", "%.2s", "%8.3s",
                             "%-8.3s", "%.9s", "%3s|",  "%.1s", "%.299s"};
    for (const char *format : formats)
        for (const char *v : values)
            EXPECT_EQ(format_quiet(format, v), libc(format, v)) << format << " of " << v;
}

// These differ from the C library on purpose.
TEST(FmtConvert, StringsOfOurOwn) {
    EXPECT_EQ(format_quiet("%s", (const char *)nullptr), "NULL");
    EXPECT_EQ(format_quiet("%.2s", (const char *)nullptr), "NULL"); // never cut
    EXPECT_EQ(format_quiet("%6s", (const char *)nullptr), "  NULL");
    EXPECT_EQ(format_quiet("%.0s", "hello"), "hello");     // 0 is no precision
    EXPECT_EQ(format_quiet("%.*s", -1, "hello"), "hello"); // negative is no precision
    EXPECT_EQ(format_quiet("%.*s", -3, "hello"), "hello");
    EXPECT_EQ(format_quiet("%.*s", 2, "hello"), "he");
}

// A precision bounds the read: the array needs no terminator after it.
TEST(FmtConvert, PrecisionBoundsTheRead) {
    char *bytes = static_cast<char *>(zo_malloc(4));
    memcpy(bytes, "abcd", 4);
    EXPECT_EQ(format_quiet("%.3s|%.4s", bytes, bytes), "abc|abcd");
    zo_memdel(reinterpret_cast<void **>(&bytes));
}

// The public rows, found by their letter: the flags each takes as text, in
// the order "#0- +", and its digits. (Their order is proven beside them.)
TEST(FmtConvert, PublicRowsByLetter) {
    const struct {
        char letter;
        const char *flags;
        const char *base;
    } rows[] = {
        {'d', "0- +", "0123456789"      },
        {'u', "0-",   "0123456789"      },
        {'o', "#0-",  "01234567"        },
        {'X', "#0-",  "0123456789ABCDEF"},
        {'s', "-",    ""                },
    };
    for (const auto &c : rows) {
        const t_conv *entry = zo_fmt_entry_of(c.letter);
        ASSERT_NE(entry, nullptr) << c.letter;
        EXPECT_EQ(entry->conv, c.letter);
        EXPECT_STREQ(entry->flags, c.flags) << c.letter;
        EXPECT_STREQ(entry->base, c.base) << c.letter;
    }
}

// Runs zo_transform on a fresh record for spec; watches what it allocates.
struct t_transformed {
    std::string text;
    size_t block;           // size asked for the returned block
    std::string beyond;     // the block's bytes after the text's terminator
    std::string entry_base; // the row copied into the record
};

t_transformed transform(const char *spec, ...) {
    va_list ap;
    va_start(ap, spec);
    const char *cursor = spec;
    t_fmt *r = zo_printf_parse(&cursor, &ap);
    malloc_watch_start();
    char *s = zo_transform(r, &ap);
    t_malloc_watch w = malloc_watch_stop();
    va_end(ap);
    t_transformed out;
    out.text = s;
    out.block = w.sizes[w.calls - 1];
    out.beyond = std::string(s + out.text.size() + 1, out.block - out.text.size() - 1);
    out.entry_base = r->entry.base;
    zo_strdel(&s);
    zo_memdel(reinterpret_cast<void **>(&r));
    return out;
}

TEST(FmtConvert, TransformBlockIsWidthPlusFiveOrLengthPlusThree) {
    struct {
        const char *spec;
        int value;
        const char *text;
        size_t block;
    } cases[] = {
        {"10d",  42,  "        42", 15},
        {"1d",   123, "123",        6 },
        {"3d",   123, "123",        6 },
        {"d",    7,   "7",          4 },
        {"*d",   -9,  "7",          4 }, // a negative width takes the L + 3 branch
        {"#10x", 255, "      0xff", 15},
    };
    for (auto &c : cases) {
        t_transformed t =
            c.spec[0] == '*' ? transform(c.spec, c.value, 7) : transform(c.spec, c.value);
        EXPECT_EQ(t.text, c.text) << c.spec;
        EXPECT_EQ(t.block, c.block) << c.spec;
        EXPECT_EQ(t.beyond, std::string(t.beyond.size(), '\0')) << c.spec << ": zero-filled";
    }
    EXPECT_EQ(transform("x", 255).entry_base, "0123456789abcdef");
}

// A record that is not converted gives what the driver emits for it, its
// conversion character or nothing, and takes no argument: the int after it
// is still the first one in the list.
struct t_unconverted {
    std::string text;
    int next; // the argument read after zo_transform
};

t_unconverted transform_then_int(t_fmt *r, ...) {
    va_list ap;
    va_start(ap, r);
    char *s = zo_transform(r, &ap);
    t_unconverted out{s, va_arg(ap, int)};
    va_end(ap);
    zo_strdel(&s);
    return out;
}

TEST(FmtConvert, TransformOfAnUnconvertedRecordIsWhatTheDriverEmits) {
    struct {
        const char *spec;
        const char *text;
    } parsed[] = {
        {"y",   "y"},
        {"-5y", "y"},
        {"%",   "%"},
        {"10%", "%"},
        {"-3",  "" }, // cut short by the end of the format
        {"#lq", "q"},
    };
    for (auto &c : parsed) {
        const char *cursor = c.spec;
        capture_start();
        t_fmt *r = zo_printf_parse(&cursor, nullptr);
        capture_stop();
        ASSERT_NE(r, nullptr) << c.spec;
        ASSERT_EQ(r->valid, 0) << c.spec;
        t_unconverted t = transform_then_int(r, 77, 78);
        EXPECT_EQ(t.text, c.text) << c.spec;
        EXPECT_EQ(t.next, 77) << c.spec;
        EXPECT_EQ(format_text((std::string("%") + c.spec).c_str()), t.text) << c.spec;
        zo_memdel(reinterpret_cast<void **>(&r));
    }
    // A caller's own record marked valid whose letter has no row: the driver
    // never converts one, and nor does zo_transform.
    t_fmt *r = zo_fmt_init();
    r->conv = 'p';
    r->valid = 1;
    t_unconverted t = transform_then_int(r, 77);
    EXPECT_EQ(t.text, "p");
    EXPECT_EQ(t.next, 77);
    zo_memdel(reinterpret_cast<void **>(&r));
}

// Each public converter reads the argument its kind takes with the record's
// modifier, and nothing more: the int after it comes next.
struct t_converted {
    std::string text;
    int next;
};

typedef char *(*t_converter)(t_fmt *, va_list *);

// The converter's text of the list's first argument; *next: the int after it.
char *convert_listed(t_converter convert, t_fmt *r, int *next, ...) {
    va_list ap;
    va_start(ap, next);
    char *s = convert(r, &ap);
    *next = va_arg(ap, int);
    va_end(ap);
    return s;
}

template <typename A> t_converted convert_then_int(t_converter convert, const char *spec, A arg) {
    const char *cursor = spec;
    capture_start();
    t_fmt *r = zo_printf_parse(&cursor, nullptr);
    capture_stop();
    t_converted out{"", 0};
    char *s = convert_listed(convert, r, &out.next, arg, 91);
    out.text = s;
    zo_strdel(&s);
    zo_memdel(reinterpret_cast<void **>(&r));
    return out;
}

TEST(FmtConvert, PublicConvertersReadTheirKindsArgument) {
    const unsigned long long wide = 0x123456789aULL;
    const t_converted cases[] = {
        convert_then_int(zo_signed_conversion, "d", -42),
        convert_then_int(zo_signed_conversion, "+ld", 42), // d is always an int
        convert_then_int(zo_unsigned_conversion, "x", 0xbeefu),
        convert_then_int(zo_unsigned_conversion, "lx", wide),
        convert_then_int(zo_unsigned_conversion, "llo", wide),
        convert_then_int(zo_unsigned_conversion, "U", wide),
        convert_then_int(zo_unsigned_conversion, "y", 5u), // no row: no digits
        convert_then_int(zo_char_conversion, "c", 'A' + 256),
        convert_then_int(zo_str_conversion, ".2s", "hello"),
        convert_then_int(zo_str_conversion, "s", (const char *)nullptr),
    };
    const char *texts[] = {"-42",         "+42", "beef", "123456789a", "1106425474232",
                           "78187493530", "",    "A",    "he",         "NULL"};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; i++) {
        EXPECT_EQ(cases[i].text, texts[i]) << i;
        EXPECT_EQ(cases[i].next, 91) << i;
    }
}

// The room is sized in size_t: a width near INT_MAX does not wrap around.
TEST(FmtConvert, RoomNeverOverflows) {
    EXPECT_EQ(zo_fmt_room(INT_MAX, 1), (size_t)INT_MAX + 5);
    EXPECT_EQ(zo_fmt_room(INT_MAX - 2, 0), (size_t)INT_MAX + 3);
    EXPECT_EQ(zo_fmt_room(INT_MIN, 4), 7u);
}

} // namespace
