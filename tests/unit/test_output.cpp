// SPDX-License-Identifier: MIT
// Descriptor output: the exact sequence of writes (descriptor and bytes of
// each call) made by the character, string, line and number writers.
#include "capture.h"
#include "zo.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs call between the start and stop of the capture and returns its writes in order. The default
// script injects no failure. Callers may capture locals by reference, since call has finished
// before this returns.
std::vector<t_write> writes_of(const std::function<void()> &call,
                               const t_write_script &script = t_write_script()) {
    capture_start(script);
    call();
    return capture_stop();
}

// One string per write call, for comparing whole sequences.
std::vector<std::string> chunks(const std::vector<t_write> &writes, int fd) {
    // A wrong descriptor is reported but the bytes are still collected. EXPECT is required here,
    // as gtest's ASSERT macros work only in functions returning void.
    std::vector<std::string> out;
    for (const t_write &w : writes) {
        EXPECT_EQ(w.fd, fd);
        out.push_back(w.bytes);
    }
    return out;
}

// An empty string gives an empty list, meaning no write at all. That differs from a list holding
// "", which means one write of zero bytes.
std::vector<std::string> one_per_char(const std::string &s) {
    std::vector<std::string> out;
    for (char c : s)
        out.push_back(std::string(1, c));
    return out;
}

TEST(ZoPutchar, OneByteOfTheLowEightBits) {
    // 321 is 0x141, whose low byte 0x41 is 'A', and -1 ends in 0xff. A zero must still be written
    // as a byte, so the expected strings are built with an explicit length.
    const struct {
        int c;
        char byte;
    } cases[] = {
        {'A',   'A'   },
        {321,   'A'   },
        {0,     '\0'  },
        {-1,    '\xff'},
        {0x1ff, '\xff'}
    };
    for (const auto &c : cases) {
        // Starts at a value other than the expected one, so the 0 checked below has to come from
        // the call.
        int r = -1;
        auto w = writes_of([&] { r = zo_putchar(c.c); });
        EXPECT_EQ(chunks(w, 1), std::vector<std::string>{std::string(1, c.byte)}) << c.c;
        EXPECT_EQ(r, 0);
        w = writes_of([&] { r = zo_putchar_fd(c.c, 7); });
        EXPECT_EQ(chunks(w, 7), std::vector<std::string>{std::string(1, c.byte)}) << c.c;
    }
}

TEST(ZoPutchar, ReturnsZeroEvenWhenWriteFails) {
    t_write_script fail;
    fail.fail_errno = EBADF;
    int r = -1;
    auto w = writes_of([&] { r = zo_putchar_fd('x', 99); }, fail);
    EXPECT_EQ(r, 0);
    // The failed attempt is itself recorded, so a size of 1 shows that it was not retried.
    EXPECT_EQ(w.size(), 1u);
}

TEST(ZoPutstr, WholeTextInOneWriteEvenWhenEmpty) {
    // Null behaves like "": both still make one write, of zero bytes.
    for (const char *s : {"hello", "", static_cast<const char *>(nullptr), "a\nb"}) {
        std::string text = s ? s : "";
        EXPECT_EQ(chunks(writes_of([&] { zo_putstr(s); }), 1), std::vector<std::string>{text});
        EXPECT_EQ(chunks(writes_of([&] { zo_putstr_fd(s, 2); }), 2),
                  std::vector<std::string>{text});
    }
}

struct t_retry_case {
    const char *name;
    // In the order used below: the most bytes one write accepts, how many writes fail first with
    // EINTR, and the errno of a lasting failure; 0 turns each off. With {6, 1, 0}, ten characters
    // take three calls: none, six, then the remaining four.
    t_write_script script;
    // An empty entry stands for a call that failed and took nothing.
    std::vector<std::string> calls; // bytes taken by each write call, in order
};

// Has to stay above g_retry_cases, whose initialiser reads it; globals in one file are initialised
// in order of definition.
const std::string g_text = "0123456789";

// Short writes are completed, EINTR is retried, other errors stop at once.
const t_retry_case g_retry_cases[] = {
    {"short_writes_completed", {4, 0, 0},     {"0123", "4567", "89"}},
    {"one_byte_at_a_time",     {1, 0, 0},     one_per_char(g_text)  },
    {"eintr_retried",          {0, 2, 0},     {"", "", g_text}      },
    {"eintr_then_short",       {6, 1, 0},     {"", "012345", "6789"}},
    {"other_error_stops",      {0, 0, EIO},   {""}                  },
    {"eintr_then_error_stops", {0, 1, EBADF}, {"", ""}              },
};

TEST(ZoPutstr, CompletesShortAndInterruptedWrites) {
    for (const t_retry_case &c : g_retry_cases) {
        auto w = writes_of([] { zo_putstr_fd(g_text.c_str(), 4); }, c.script);
        EXPECT_EQ(chunks(w, 4), c.calls) << c.name;
    }
}

// With no bytes left to count, only the result of write can tell an interruption from completion.
// The first call fails with EINTR, the second returns 0, and that must end the loop.
TEST(ZoPutstr, EmptyTextInterruptedIsRetriedOnce) {
    auto w = writes_of([] { zo_putstr(""); }, {0, 1, 0});
    EXPECT_EQ(chunks(w, 1), (std::vector<std::string>{"", ""}));
}

TEST(ZoPutendl, TextThenNewlineInTwoWrites) {
    for (const char *s : {"line", "", static_cast<const char *>(nullptr)}) {
        std::string text = s ? s : "";
        std::vector<std::string> want{text, "\n"};
        EXPECT_EQ(chunks(writes_of([&] { zo_putendl(s); }), 1), want);
        EXPECT_EQ(chunks(writes_of([&] { zo_putendl_fd(s, 3); }), 3), want);
    }
}

struct t_nbr_case {
    int64_t n;
    const char *text;
};

// INT64_MIN is the delicate row, because its magnitude does not fit in int64_t.
const t_nbr_case g_decimal_cases[] = {
    {0,             "0"                   },
    {5,             "5"                   },
    {-5,            "-5"                  },
    {10,            "10"                  },
    {-1234567890,   "-1234567890"         },
    {INT64_MAX,     "9223372036854775807" },
    {INT64_MIN,     "-9223372036854775808"},
    {INT64_MIN + 1, "-9223372036854775807"},
};

// The minus sign is a write of its own: -5 expects "-" and then "5".
TEST(ZoPutnbr, SignThenDigitsOneWriteEach) {
    for (const t_nbr_case &c : g_decimal_cases) {
        EXPECT_EQ(chunks(writes_of([&] { zo_putnbr(c.n); }), 1), one_per_char(c.text)) << c.text;
        EXPECT_EQ(chunks(writes_of([&] { zo_putnbr_fd(c.n, 5); }), 5), one_per_char(c.text));
    }
}

// A set top bit is written as the unsigned 64-bit value.
const t_nbr_case g_hex_cases[] = {
    {0,          "0"               },
    {255,        "ff"              },
    {16,         "10"              },
    {0x1234abcd, "1234abcd"        },
    {INT64_MAX,  "7fffffffffffffff"},
    {-1,         "ffffffffffffffff"},
    {INT64_MIN,  "8000000000000000"},
};

TEST(ZoPutnbrHex, PrefixInOneWriteThenOneWritePerDigit) {
    for (const t_nbr_case &c : g_hex_cases) {
        std::vector<std::string> want = one_per_char(c.text);
        // Inserted after the split so that the prefix stays one element: 255 expects "0x", "f",
        // "f". Zero keeps its prefix too.
        want.insert(want.begin(), "0x");
        EXPECT_EQ(chunks(writes_of([&] { zo_putnbr_hex(c.n); }), 1), want) << c.text;
        EXPECT_EQ(chunks(writes_of([&] { zo_putnbr_hex_fd(c.n, 6); }), 6), want);
    }
}

struct t_loop_case {
    int64_t n;
    int base;
    // Null stands for the base 2 text of INT64_MIN, which the test builds itself.
    const char *text; // "" : nothing written
};

// Negative n gives its magnitude; a base outside 2..16 writes nothing.
const t_loop_case g_loop_cases[] = {
    {5,         2,   "101"                },
    {0,         2,   "0"                  },
    {255,       16,  "ff"                 },
    {8,         8,   "10"                 },
    {35,        16,  "23"                 },
    {14,        15,  "e"                  },
    {100,       3,   "10201"              },
    {-5,        10,  "5"                  },
    {-255,      16,  "ff"                 },
    {INT64_MIN, 10,  "9223372036854775808"},
    {INT64_MIN, 2,   nullptr              },
    {42,        1,   ""                   },
    {42,        0,   ""                   },
    {42,        17,  ""                   },
    {42,        -10, ""                   },
};

TEST(ZoPutnbrLoop, DigitsInBaseOneWriteEach) {
    for (const t_loop_case &c : g_loop_cases) {
        // 2^63 in binary is a 1 followed by 63 zeros.
        std::string text = c.text ? c.text : "1" + std::string(63, '0');
        auto w = writes_of([&] { zo_putnbr_loop(c.n, c.base, 2); });
        // For a rejected base the text is "", which splits into an empty list, so even a write of
        // zero bytes would fail the comparison.
        EXPECT_EQ(chunks(w, 2), one_per_char(text)) << c.n << " base " << c.base;
    }
}

} // namespace
