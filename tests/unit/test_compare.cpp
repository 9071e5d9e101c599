// SPDX-License-Identifier: MIT
// Comparing and searching: unsigned byte order with the byte difference as
// result, the null rules, and zo_strncmp's limit.
#include "zo.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Checks comparison and search results against hand-written values, with the C library's strcmp as
// a second opinion on the sign. The tables hold exact byte differences, so an implementation
// returning just -1, 0 or 1 would fail.
int sign_of(int v) {
    return (v > 0) - (v < 0);
}

struct t_cmp_case {
    const char *a, *b;
    int want; // exact byte difference
};

// Bytes count as unsigned: "\x80" against "z" is 128 - 122 = 6, where signed chars would give
// -250.
const t_cmp_case g_cmp_cases[] = {
    {"",      "",      0          },
    {"abc",   "abc",   0          },
    {"abc",   "abd",   'c' - 'd'  },
    {"abd",   "abc",   1          },
    {"ab",    "abc",   -'c'       },
    {"abc",   "ab",    'c'        },
    {"a",     "z",     'a' - 'z'  },
    {"\x80",  "z",     0x80 - 'z' },
    {"\xff",  "",      255        },
    {"",      "\xff",  -255       },
    {"A\xc3", "A\x7f", 0xc3 - 0x7f},
};

TEST(ZoStrcmp, DifferenceOfFirstDifferingUnsignedBytes) {
    for (const t_cmp_case &c : g_cmp_cases) {
        EXPECT_EQ(zo_strcmp(c.a, c.b), c.want) << c.a << " vs " << c.b;
        // The standard fixes only the sign of strcmp's result, so the signs are compared, not the
        // values.
        EXPECT_EQ(sign_of(zo_strcmp(c.a, c.b)), sign_of(strcmp(c.a, c.b)));
        EXPECT_EQ(zo_strequ(c.a, c.b), c.want == 0 ? 1 : 0);
    }
}

// Two nulls also compare as 1, so zo_strequ does not call them equal.
TEST(ZoStrcmp, NullOnEitherSide) {
    EXPECT_EQ(zo_strcmp(nullptr, nullptr), 1);
    EXPECT_EQ(zo_strcmp(nullptr, ""), 1);
    EXPECT_EQ(zo_strcmp("", nullptr), 1);
    EXPECT_EQ(zo_strequ(nullptr, nullptr), 0);
    EXPECT_EQ(zo_strequ("", nullptr), 0);
}

struct t_ncmp_case {
    const char *a, *b;
    int n, want;
};

// A limit of zero or below compares nothing and gives 0. With "same" and "same!", 4 stops before
// the difference and 5 reaches it.
const t_ncmp_case g_ncmp_cases[] = {
    {"abc",  "abd",   2,  0         },
    {"abc",  "abd",   3,  -1        },
    {"abc",  "xyz",   0,  0         },
    {"abc",  "xyz",   -4, 0         },
    {"ab",   "abc",   3,  -'c'      },
    {"ab",   "ab",    10, 0         },
    {"\xfe", "a",     1,  0xfe - 'a'},
    {"same", "same!", 4,  0         },
    {"same", "same!", 5,  -'!'      },
};

TEST(ZoStrncmp, ComparesAtMostNBytes) {
    for (const t_ncmp_case &c : g_ncmp_cases)
        EXPECT_EQ(zo_strncmp(c.a, c.b, c.n), c.want) << c.a << " vs " << c.b << " n=" << c.n;
}

TEST(ZoStrchr, FirstMatchTerminatorOrNull) {
    const char *s = "hello";
    EXPECT_EQ(zo_strchr(s, 'l'), s + 2);
    EXPECT_EQ(zo_strchr(s, 'h'), s);
    EXPECT_EQ(zo_strchr(s, 'z'), nullptr);
    // The terminator counts as part of the string, so searching for 0 finds the end.
    EXPECT_EQ(zo_strchr(s, 0), s + 5);
    const char *empty = "";
    EXPECT_EQ(zo_strchr(empty, 0), empty);
    EXPECT_EQ(zo_strchr(empty, 'a'), nullptr);
    EXPECT_EQ(zo_strchr(nullptr, 'a'), nullptr);
    EXPECT_EQ(zo_strchr(nullptr, 0), nullptr);
}

TEST(ZoStrchr, CharacterIsTheLowEightBits) {
    const char *s = "ab\xe9z";
    EXPECT_EQ(zo_strchr(s, 'a' + 256), s);
    EXPECT_EQ(zo_strchr(s, 0xe9), s + 2);
    EXPECT_EQ(zo_strchr(s, -23), s + 2); // -23 & 0xff == 0xe9
    // 256 has a low byte of 0 and therefore finds the terminator.
    EXPECT_EQ(zo_strchr(s, 256), s + 4);
}

} // namespace
