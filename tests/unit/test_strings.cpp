// SPDX-License-Identifier: MIT
// String helpers: block sizes of the allocating functions (watched through the
// malloc shim), null rules, and the in-place editors, zo_strcatf above all.
#include "malloc_shim.h"
#include "zo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Heap string plus the single block size malloc was asked for while making it.
struct t_made {
    // Owned by the caller, who releases it with zo_strdel.
    char *s;
    // 0 when there was not exactly one allocation. The expected sizes are at least 1, so the size
    // check then fails too.
    size_t block;
};

// Only make() runs between start and stop. The EXPECT comes after the stop so that memory used by
// the test library is not counted.
template <class F> t_made watch_one_allocation(F make) {
    malloc_watch_start();
    char *s = make();
    t_malloc_watch w = malloc_watch_stop();
    EXPECT_EQ(w.calls, 1);
    return {s, w.calls == 1 ? w.sizes[0] : 0};
}

// Checks the bytes from offset from up to the end of the block, so terminator and spare room are
// both covered.
void expect_zero_tail(const char *s, size_t from, size_t block) {
    for (size_t i = from; i < block; i++)
        EXPECT_EQ(s[i], 0) << "byte " << i << " of " << block;
}

TEST(ZoStrlen, CountsBytesBeforeTerminator) {
    EXPECT_EQ(zo_strlen(nullptr), 0u);
    EXPECT_EQ(zo_strlen(""), 0u);
    EXPECT_EQ(zo_strlen("a"), 1u);
    // The count stops at the first zero byte, even with more characters behind it in the array.
    EXPECT_EQ(zo_strlen("ab\0cd"), 2u);
    std::string big(100000, 'z');
    EXPECT_EQ(zo_strlen(big.c_str()), big.size());
}

TEST(ZoStrnew, BlockOfNPlusOneZeroBytes) {
    for (size_t n : {0u, 1u, 7u, 100u}) {
        t_made m = watch_one_allocation([&] { return zo_strnew(n); });
        // A length of 0 still gets a real block of one byte, holding just the terminator.
        EXPECT_EQ(m.block, n + 1);
        expect_zero_tail(m.s, 0, n + 1);
        zo_strdel(&m.s);
    }
}

TEST(ZoStrdup, ExactCopyWithNoSpareByte) {
    // The last text has bytes above 127, which are negative where char is signed. The space after
    // \x80 also ends the hex escape.
    for (const char *text : {"", "a", "hello world", "\xff\x80 high bytes"}) {
        t_made m = watch_one_allocation([&] { return zo_strdup(text); });
        EXPECT_EQ(m.block, strlen(text) + 1);
        EXPECT_STREQ(m.s, text);
        EXPECT_NE(m.s, text);
        zo_strdel(&m.s);
    }
}

TEST(ZoStrdup, NullGivesNullAndAllocatesNothing) {
    // Watched directly, because watch_one_allocation expects exactly one call and this path must
    // make none.
    malloc_watch_start();
    char *s = zo_strdup(nullptr);
    t_malloc_watch w = malloc_watch_stop();
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(w.calls, 0);
}

struct t_join_case {
    const char *a, *b, *joined;
};

// A null side counts as empty, and two nulls still give an allocated empty string rather than
// null.
const t_join_case g_join_cases[] = {
    {nullptr,      nullptr,    ""                  },
    {"",           "",         ""                  },
    {"ab",         "c",        "abc"               },
    {nullptr,      "xyz",      "xyz"               },
    {"xyz",        nullptr,    "xyz"               },
    {"",           "b",        "b"                 },
    {"long text ", "and more", "long text and more"},
};

// Two bytes over the text: room for one more character appended in place.
TEST(ZoStrjoin, JoinedTextInLengthPlusTwoBytes) {
    for (const t_join_case &c : g_join_cases) {
        t_made m = watch_one_allocation([&] { return zo_strjoin(c.a, c.b); });
        size_t len = strlen(c.joined);
        // "ab" and "c" join to 3 characters in a block of 5, so bytes 3 and 4 must both be zero.
        EXPECT_EQ(m.block, len + 2) << c.joined;
        EXPECT_STREQ(m.s, c.joined);
        expect_zero_tail(m.s, len, len + 2);
        zo_strdel(&m.s);
    }
}

TEST(ZoStrjoin, InputsAreNotReleased) {
    // Heap copies, so a join that released its arguments would be exposed by the reads and by the
    // second release below.
    char *a = zo_strdup("left");
    char *b = zo_strdup("right");
    char *j = zo_strjoin(a, b);
    EXPECT_STREQ(a, "left");
    EXPECT_STREQ(b, "right");
    EXPECT_STREQ(j, "leftright");
    zo_strdel(&a);
    zo_strdel(&b);
    zo_strdel(&j);
}

struct t_edit_case {
    const char *dst, *src, *want;
};

// Buffers start filled with '#' so a missing terminator shows.
std::string edited(char *(*edit)(char *, const char *), const t_edit_case &c) {
    char buf[64];
    memset(buf, '#', sizeof buf);
    // strcpy ends the old text, but everything after that is '#'. An edit that writes past the old
    // end without a terminator brings those '#' into the result.
    strcpy(buf, c.dst);
    char *r = edit(buf, c.src);
    EXPECT_EQ(r, buf);
    // Converted to std::string up to the first zero byte, so the caller gets a copy and not the
    // local buffer.
    return buf;
}

TEST(ZoStrcpy, CopiesWithTerminatorAndNullEmpties) {
    const t_edit_case cases[] = {
        {"old text", "new",   "new"},
        {"old",      "",      ""   },
        {"old",      nullptr, ""   },
        {"",         "abc",   "abc"}
    };
    for (const t_edit_case &c : cases)
        EXPECT_EQ(edited(zo_strcpy, c), c.want) << c.dst;
}

TEST(ZoStrcat, AppendsAndNullCountsAsEmpty) {
    const t_edit_case cases[] = {
        {"ab", "cd",    "abcd"},
        {"",   "cd",    "cd"  },
        {"ab", "",      "ab"  },
        {"ab", nullptr, "ab"  }
    };
    for (const t_edit_case &c : cases)
        EXPECT_EQ(edited(zo_strcat, c), c.want) << c.dst;
}

TEST(ZoStrcatf, PrependsAndNullCountsAsEmpty) {
    // In the "overlap" row seven characters move up by three, so old and new positions share four
    // bytes; a plain front-to-back copy would overwrite text it has yet to move.
    const t_edit_case cases[] = {
        {"42",      "0x",    "0x42"      },
        {"",        "abc",   "abc"       },
        {"abc",     "",      "abc"       },
        {"abc",     nullptr, "abc"       },
        {"",        "",      ""          },
        {"5",       "    ",  "    5"     },
        {"overlap", "lap",   "lapoverlap"}
    };
    for (const t_edit_case &c : cases)
        EXPECT_EQ(edited(zo_strcatf, c), c.want) << c.dst;
}

TEST(ZoStrcatf, ShiftsInPlaceWithoutStackCopyOrHeap) {
    // 32 MiB is far past the default 8 MiB stack: a stack copy of the old
    // text would crash here.
    const size_t len = 32u << 20;
    // Three bytes over the text: two for the prefix and one for the terminator. The zero fill
    // already ends the run of '7's.
    std::string buf(len + 3, '\0');
    memset(&buf[0], '7', len);
    malloc_watch_start();
    zo_strcatf(&buf[0], "-+");
    t_malloc_watch w = malloc_watch_stop();
    EXPECT_EQ(w.calls, 0);
    EXPECT_EQ(buf[0], '-');
    EXPECT_EQ(buf[1], '+');
    EXPECT_EQ(strlen(buf.c_str()), len + 2);
    // The first byte after the prefix that is not '7' must be the terminator, which proves the
    // whole text moved intact.
    EXPECT_EQ(buf.find_first_not_of('7', 2), len + 2);
}

TEST(ZoStrcatf, SourceInsideDestinationText) {
    char buf[32] = "abc";
    // The source is the very text being shifted, so its characters move during the call; the
    // result must still be the old text twice.
    zo_strcatf(buf, buf);
    EXPECT_STREQ(buf, "abcabc");
}

struct t_ncat_case {
    const char *dst, *src;
    size_t n;
    const char *want;
};

TEST(ZoStrncat, AtMostNBytesThenTerminator) {
    // The limit counts bytes taken from src, not the final size: "ab" with n=2 grows to four
    // characters. A larger n stops at the end of src, and null is given only with n 0.
    const t_ncat_case cases[] = {
        {"ab", "cdef",  2,  "abcd"},
        {"ab", "cd",    10, "abcd"},
        {"ab", "cd",    2,  "abcd"},
        {"",   "xyz",   1,  "x"   },
        {"ab", "",      3,  "ab"  },
        {"ab", nullptr, 0,  "ab"  },
    };
    for (const t_ncat_case &c : cases) {
        char buf[32];
        // The '#' fill shows whether a terminator is written when n cuts the source short.
        memset(buf, '#', sizeof buf);
        strcpy(buf, c.dst);
        EXPECT_EQ(zo_strncat(buf, c.src, c.n), buf);
        EXPECT_STREQ(buf, c.want) << c.dst << " n=" << c.n;
    }
}

TEST(ZoStrrev, ReversesInPlace) {
    // Reuses t_edit_case with src left null and unread. Even and odd lengths are both covered,
    // since an odd one has a middle character that stays put.
    const t_edit_case cases[] = {
        {"",            nullptr, ""           },
        {"a",           nullptr, "a"          },
        {"ab",          nullptr, "ba"         },
        {"abc",         nullptr, "cba"        },
        {"abcd",        nullptr, "dcba"       },
        {"-0987654321", nullptr, "1234567890-"},
    };
    for (const t_edit_case &c : cases) {
        char buf[32];
        strcpy(buf, c.dst);
        EXPECT_EQ(zo_strrev(buf), buf);
        EXPECT_STREQ(buf, c.want);
    }
}

} // namespace
