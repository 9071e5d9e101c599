// SPDX-License-Identifier: MIT
// Calls of zo.hpp that compile: each writes and returns exactly what the C
// function with the same format and arguments writes and returns.
#include "capture.h"
#include "format_quiet.h"
#include "writes.h"
#include "zo.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What one zo.hpp call gave: its result, its text and every write it made.
struct t_result {
    int len;
    std::string text;
    std::vector<t_write> writes;
};

t_result cxx_format(const std::function<std::string()> &call) {
    capture_start();
    std::string text = call();
    return t_result{static_cast<int>(text.size()), text, capture_stop()};
}

struct t_same_case {
    const char *call;
    std::function<std::string()> cxx;
    std::function<t_c_call()> c;
};

void PrintTo(const t_same_case &c, std::ostream *os) {
    *os << c.call;
}

// The same format and arguments through zo::format and zo_asprintf.
#define SAME(text, ...)                                                                            \
    t_same_case {                                                                                  \
        text " <- " #__VA_ARGS__, [] { return zo::format(text __VA_OPT__(, ) __VA_ARGS__); },      \
            [] { return c_call(text __VA_OPT__(, ) __VA_ARGS__); }                                 \
    }

// A C++ argument on one side, what the C function takes for it on the other.
#define LIKE(text, cxx_arg, c_arg)                                                                 \
    t_same_case {                                                                                  \
        text " <- " #cxx_arg, [] { return zo::format(text, cxx_arg); },                            \
            [] { return c_call(text, c_arg); }                                                     \
    }

int g_object = 7;
char g_chars[] = "mutable";
const std::string g_long(1000, 'v');
// Views cut from inside a longer text: no terminator where they end.
const std::string g_wide = std::string(400, 'a') + std::string(400, 'b');
std::string_view view_of(std::size_t n) {
    return std::string_view(g_wide).substr(400 - n / 2, n);
}
std::string copy_of(std::size_t n) {
    return std::string(view_of(n));
}

class SameAsC : public ::testing::TestWithParam<t_same_case> {};

TEST_P(SameAsC, TextResultAndNoWarning) {
    t_c_call want = GetParam().c();
    t_result got = cxx_format(GetParam().cxx);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.len, want.len);
    EXPECT_TRUE(got.writes.empty()) << "a checked format wrote " << bytes_on(got.writes, 1);
    EXPECT_TRUE(want.writes.empty()) << "the C call warned: " << bytes_on(want.writes, 1);
}

// One row per behaviour the check lets through; the type of each argument
// is the point of the row as much as its value.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SameAsC,
    ::testing::Values(
        SAME("%d %i|%5d|%-5d|%05d|%+d|% d", 42, -7, 42, 42, -42, 5, 5),
        SAME("%d %d %d %d %u %d", true, 'a', short(-3), static_cast<signed char>(-4),
             static_cast<unsigned short>(65535), char16_t(9)),
        SAME("%ld %lld %jd %hd %hhd %zd %D", 1, -2, 3u, 4, 300, 6, INT_MIN),
        SAME("%u %o %x %X %b|%hu %hhu %zu", 4294967295u, 8u, 255, 255u, 5, 65540u, 300u, 7u),
        SAME("%#x %#o %#b %#X %#08x %-#8x|", 255, 8, 5, 255u, 255, 255),
        SAME("%lu %lx %llo %jX %lb", 18446744073709551615ULL, std::uint64_t(1) << 40, 8LL,
             std::int64_t(-1), 5ULL),
        SAME("%U %O %lu", 4294967296ULL, 8LL, std::uint64_t{sizeof(int)}),
        // An unsigned value narrower than the conversion is widened, not
        // sign-extended; through '...' C would need it widened by hand.
        LIKE("%lx", 0xF0000000u, std::uint64_t{0xF0000000u}),
        LIKE("%lu", std::uint16_t{65535}, std::uint64_t{65535}),
        LIKE("%lu", sizeof(int), std::uint64_t{sizeof(int)}),
        // More steps than the object holds: planned when called, widened too.
        LIKE("{bol}a{eoc}b{bol}c{eoc}d{bol}e{eoc}%lx", 0xF0000000u, std::uint64_t{0xF0000000u}),
        SAME("%05.3d|%05.0d|%.5d", 7, 7, 42), SAME("[%c%C%lc] [%3c]", 'A', 66, 'c', 0)));

INSTANTIATE_TEST_SUITE_P(
    Text, SameAsC,
    ::testing::Values(SAME("%s|%.2s|%8.3s|%-6s|%.0s", "hello", "hello", "abcdef", "ab", "whole"),
                      SAME("%s %S %ls", static_cast<const char *>(nullptr), "wide", "narrow"),
                      SAME("[%s]", g_chars), LIKE("[%s]", std::string("str"), "str"),
                      SAME("[%s|%s|%.2s]", reinterpret_cast<const unsigned char *>("bytes"),
                           reinterpret_cast<signed char *>(g_chars),
                           reinterpret_cast<unsigned char *>(g_chars)),
                      LIKE("[%-8s]", std::string_view("abcdef").substr(1, 3), "bcd"),
                      // 255 characters and the terminator fill the stack copy; 256 go to the heap.
                      LIKE("[%s]", view_of(255), copy_of(255).c_str()),
                      LIKE("[%s]", view_of(256), copy_of(256).c_str()),
                      LIKE("[%.500s]", view_of(600), copy_of(600).c_str()),
                      LIKE("[%s]", std::string_view(), ""), LIKE("%s", g_long, g_long.c_str()),
                      SAME("%s", "100% {red} is not read again")));

INSTANTIATE_TEST_SUITE_P(Layout, SameAsC,
                         ::testing::Values(SAME(""), SAME("100%% %5%"),
                                           SAME("{red}x{eoc} {bol}{und}y {RED} { x {"),
                                           SAME("{ran}a{ran}b", 2, 13),
                                           SAME("[%*d|%-*d|%.*s|%*.*s|%*d]", 6, 7, 4, 1, 2, "hello",
                                                8, 3, "abcdef", -4, 9),
                                           SAME("%lp %llp %#20jp|%-20lp|", &g_object, &g_object,
                                                g_chars, static_cast<const void *>(nullptr)),
                                           LIKE("%lp", static_cast<const char *>(g_chars),
                                                static_cast<const void *>(g_chars))));

// The other entry points: the same writes, in the same order, and the same result.
TEST(EntryPoints, PrintWritesWhatZoPrintfWrites) {
    t_c_call want = c_run([] { return zo_printf("%5d [%s]\n", 42, "ok"); });
    t_c_call got = c_run([] { return zo::print("%5d [%s]\n", 42, std::string("ok")); });
    EXPECT_EQ(got.len, want.len);
    EXPECT_EQ(listed(got.writes), listed(want.writes));
    EXPECT_EQ(bytes_on(got.writes, 1), "   42 [ok]\n");
}

TEST(EntryPoints, DprintWritesToItsDescriptor) {
    t_c_call want = c_run([] { return zo_dprintf(2, "{gre}%lu{eoc}\n", 1ULL << 40); });
    t_c_call got = c_run([] { return zo::dprint(2, "{gre}%lu{eoc}\n", 1ULL << 40); });
    EXPECT_EQ(got.len, want.len);
    EXPECT_EQ(listed(got.writes), listed(want.writes));
    ASSERT_EQ(got.writes.size(), 1u);
    EXPECT_EQ(got.writes[0].fd, 2);
}

TEST(EntryPoints, EmptyFormatIsOneEmptyWrite) {
    t_c_call got = c_run([] { return zo::print(""); });
    EXPECT_EQ(got.len, 0);
    ASSERT_EQ(got.writes.size(), 1u);
    EXPECT_EQ(got.writes[0].bytes, "");
}

// zo::format_to against zo_snprintf for each room, none at all included:
// the same bytes in the buffer (what lies past the terminator too), the same
// result, no write.
struct t_bounded {
    std::string buf;
    int len;
    std::vector<t_write> writes;
};

t_bounded bounded(std::size_t room, int (*call)(char *, std::size_t)) {
    t_bounded b{std::string(32, '#'), 0, {}};
    capture_start();
    b.len = call(room ? b.buf.data() : nullptr, room);
    b.writes = capture_stop();
    return b;
}

TEST(EntryPoints, FormatToIsZoSnprintfForEveryRoom) {
    for (std::size_t room : {0, 1, 2, 9, 10, 11, 31}) {
        t_bounded want = bounded(room, [](char *buf, std::size_t size) {
            return zo_snprintf(buf, size, "%s=%05d{red}", "key", -42);
        });
        t_bounded got = bounded(room, [](char *buf, std::size_t size) {
            return zo::format_to_buffer(buf, size, "%s=%05d{red}", std::string_view("key!", 3),
                                        -42);
        });
        EXPECT_EQ(got.buf, want.buf) << "room " << room;
        EXPECT_EQ(got.len, want.len) << "room " << room;
        EXPECT_EQ(listed(got.writes), "") << "room " << room;
    }
    char buf[8];
    EXPECT_EQ(zo::format_to_buffer(buf, sizeof buf, "%lu", 1ULL << 40), 13);
    EXPECT_STREQ(buf, "1099511");
}

// A text past INT_MAX fails before anything is allocated for it: the string
// is empty and errno tells why, as -1 does for zo_asprintf.
TEST(EntryPoints, FormatPastIntMaxIsEmptyWithEoverflow) {
    errno = 0;
    std::string text = zo::format("ab%*d", INT_MAX, 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(errno, EOVERFLOW);
}

// A caller's own wrapper takes a zo::format_string and passes it on checked.
template <class... A> std::string tagged(zo::format_string<A...> format, A &&...args) {
    return "[log] " + zo::format(format, std::forward<A>(args)...);
}

TEST(EntryPoints, WrapperPassesTheCheckedFormatOn) {
    int n = 3;
    EXPECT_EQ(tagged("%d of %s", n, "three"), "[log] 3 of three");
}

// Converts explicitly to one text and implicitly to another: the one judged
// while compiling (the explicit "[%s]", which a string argument passes) must
// be the one that runs, or the int-reading "[%d]" would read the pointer.
struct t_two_texts {
    char held[8] = "[%d]";
    explicit constexpr operator const char *() const {
        return "[%s]";
    }
    constexpr operator char *() const {
        return const_cast<char *>(held);
    }
};

TEST(EntryPoints, FormatThatConvertsTwoWaysRunsTheTextJudged) {
    EXPECT_EQ(zo::format(t_two_texts{}, "judged"), "[judged]");
}

} // namespace
