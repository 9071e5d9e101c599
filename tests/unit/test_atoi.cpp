// SPDX-License-Identifier: MIT
// Reading decimal text: zo_isdigit returns the character itself, zo_atoi
// wraps modulo 2^32 and takes one sign glued to the first digit.
#include "zo.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

// Sweeps the digit test over a range of ints and the parser over a table of texts, comparing exact
// values. The digit test takes its oracle from the C library's isdigit, while the parser's results
// are written out by hand in the table.
TEST(ZoIsdigit, ReturnsTheDigitCharacterOfTheLowByte) {
    for (int c = -300; c < 600; c++) {
        // The mask keeps isdigit's argument within 0..255, which it requires. For example, c =
        // -207 becomes 49, so '1' is expected back.
        int byte = c & 0xff;
        int want = isdigit(byte) ? byte : 0;
        ASSERT_EQ(zo_isdigit(c), want) << c;
    }
    EXPECT_EQ(zo_isdigit('7'), 55);
}

struct t_atoi_case {
    const char *text;
    int want;
};

// 99999999999 is 23 * 4294967296 + 1215752191, hence that row's result. The last text is two
// literals because \x015 would be read as a single escape.
const t_atoi_case g_atoi_cases[] = {
    {nullptr,       0              },
    {"",            0              },
    {"0",           0              },
    {"42",          42             },
    {"  42abc",     42             },
    {"\t\n-17",     -17            },
    {"\v\f\r +8",   8              },
    {"+x",          0              },
    {"-",           0              },
    {"+",           0              },
    {"--5",         0              },
    {"+-5",         0              },
    {"- 5",         0              },
    {"abc",         0              },
    {"12 34",       12             },
    {"007",         7              },
    {"2147483647",  2147483647     },
    {"-2147483648", -2147483647 - 1},
    {"2147483648",  -2147483647 - 1},
    {"4294967295",  -1             },
    {"4294967296",  0              },
    {"4294967301",  5              },
    {"-4294967297", -1             },
    {"99999999999", 1215752191     },
    {"\x01"
     "5",      0              },
};

TEST(ZoAtoi, ReadsLeadingDecimalModulo2To32) {
    for (const t_atoi_case &c : g_atoi_cases)
        EXPECT_EQ(zo_atoi(c.text), c.want) << (c.text ? c.text : "(null)");
}

} // namespace
