// SPDX-License-Identifier: MIT
// zo::runtime: a format that the check would refuse, or one built at run
// time, compiles and behaves at run time exactly as through the C functions,
// warnings on descriptor 1 included; one whose arguments do not match it
// fails with EINVAL.
#include "format_quiet.h"
#include "writes.h"
#include "zo.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Pairs a zo.hpp call with the C call it must match, so that one test body can run every row and
// compare results and writes. The text expected on descriptor 1 is checked besides, which catches
// both roads going wrong in the same way. The later tests record writes by hand, around calls that
// return their text, must be refused or need a format built in a loop.
struct t_runtime_case {
    const char *name;
    // A plain function pointer: the table's lambdas convert to it only while they capture nothing.
    int (*cxx)();
    int (*c)();
    const char *said; // what descriptor 1 receives: warnings, then the text
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
void PrintTo(const t_runtime_case &c, std::ostream *os) {
    *os << c.name;
}

int g_object;

class RuntimeFormat : public ::testing::TestWithParam<t_runtime_case> {};

TEST_P(RuntimeFormat, WritesWhatTheCFunctionWrites) {
    t_c_call want = c_run(GetParam().c);
    t_c_call got = c_run(GetParam().cxx);
    EXPECT_EQ(got.len, want.len);
    // Compares descriptors and the cuts between writes as well: the same bytes sent in two writes
    // instead of one would fail here.
    EXPECT_EQ(listed(got.writes), listed(want.writes));
    // Sees descriptor 1 alone. In the row to_descriptor_2 that is just the warning; the text "x|"
    // goes to descriptor 2 and is compared by the line above.
    EXPECT_EQ(bytes_on(got.writes, 1), GetParam().said);
}

// Each of these is refused when checked.
INSTANTIATE_TEST_SUITE_P(
    Refused, RuntimeFormat,
    ::testing::Values(
        t_runtime_case{"flag", [] { return zo::print(zo::runtime("%#d\n"), 1); },
                       [] { return zo_printf("%#d\n", 1); },
                       "warning: flag '#' results in undefined behaviour with 'd' conversion "
                       "specifier\n1\n"},
        t_runtime_case{"unsupported", [] { return zo::print(zo::runtime("a%fb\n")); },
                       [] { return zo_printf("a%fb\n"); },
                       "Warning: invalid or unsupported conversion specifier 'f'\nafb\n"},
        t_runtime_case{
            "p_of_pointer",
            [] {
                // The two halves of the address differ, so the expected 0x90abcdef shows that %p
                // prints the low 32 bits.
                return zo::print(zo::runtime("%p\n"),
                                 reinterpret_cast<void *>(0x1234567890abcdefULL));
            },
            [] { return zo_printf("%p\n", reinterpret_cast<void *>(0x1234567890abcdefULL)); },
            "0x90abcdef\n"},
        t_runtime_case{
            "star_of_unsupported",
            [] { return zo::print(zo::runtime("[%*y|%.*y|%-*.*y] [%d]\n"), 5, 6, 7, 8, 9); },
            [] { return zo_printf("[%*y|%.*y|%-*.*y] [%d]\n", 5, 6, 7, 8, 9); },
            "Warning: invalid or unsupported conversion specifier 'y'\n"
            "Warning: invalid or unsupported conversion specifier 'y'\n"
            "Warning: invalid or unsupported conversion specifier 'y'\n[y|y|y] [9]\n"},
        t_runtime_case{"warning_then_width_past_int_max",
                       [] { return zo::print(zo::runtime("%#d%2147483648d%#x\n"), 1, 2); },
                       [] { return zo_printf("%#d%2147483648d%#x\n", 1, 2); },
                       "warning: flag '#' results in undefined behaviour with 'd' conversion "
                       "specifier\n"},
        t_runtime_case{"cut_short", [] { return zo::print(zo::runtime("100%-*"), 4); },
                       [] { return zo_printf("100%-*", 4); }, "100"},
        t_runtime_case{"to_descriptor_2",
                       [] { return zo::dprint(2, zo::runtime("%hs|\n"), std::string("x")); },
                       [] { return zo_dprintf(2, "%hs|\n", "x"); },
                       "warning: length modifier 'h' results in undefined behaviour or no "
                       "effect with 's' conversion specifier\n"}),
    [](const ::testing::TestParamInfo<t_runtime_case> &info) { return info.param.name; });

// A format that only exists at run time, as a std::string.
TEST(RuntimeFormat, BuiltAtRunTime) {
    std::string format = "[%";
    format += "5";
    format += "s]";
    EXPECT_EQ(zo::format(zo::runtime(format), "ab"), "[   ab]");
    // The view covers one byte of "abcd": four spaces pad 'a' to the width of 5, and a read past
    // the view would bring in 'b'.
    EXPECT_EQ(zo::format(zo::runtime(format.c_str()), std::string_view("abcd", 1)), "[    a]");
}

TEST(RuntimeFormat, FormatWarnsAndReturnsTheText) {
    // The warning goes to descriptor 1 while the text is returned, so the two are checked apart
    // and the string must hold no warning.
    capture_start();
    std::string text = zo::format(zo::runtime("%-05d|"), 7);
    std::string said = bytes_on(capture_stop(), 1);
    EXPECT_EQ(text, "7    |");
    EXPECT_EQ(said, "warning: flag '0' is ignored when flag '-' is present\n");
}

// A run-time format whose arguments do not match it: every call fails with
// EINVAL before it reads an argument (a %s of an int would read an address)
// or writes anything, its warnings included.
template <class... A> void expect_refused(const char *format, A... args) {
    SCOPED_TRACE(format);
    char buf[8] = "keep";
    std::string grown = "x";
    capture_start();
    // Cleared before each call whose errno is checked, or the EINVAL of the call before would
    // satisfy the check.
    errno = 0;
    EXPECT_EQ(zo::print(zo::runtime(format), args...), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zo::dprint(2, zo::runtime(format), args...), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zo::format(zo::runtime(format), args...), "");
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zo::format_to(buf, zo::runtime(format), args...), buf);
    EXPECT_EQ(errno, EINVAL);
    zo::format_to(std::back_inserter(grown), zo::runtime(format), args...);
    auto n = zo::format_to_n(buf, 4, zo::runtime(format), args...);
    EXPECT_EQ(n.out, buf);
    EXPECT_EQ(n.size, 0);
    errno = 0;
    // A size of 0 is also what an empty text gives; errno alone tells the failure apart.
    EXPECT_EQ(zo::formatted_size(zo::runtime(format), args...), 0u);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zo::format_to_buffer(buf, sizeof buf, zo::runtime(format), args...), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(listed(capture_stop()), "");
    // Even a lone terminator stored by format_to_buffer would show here, as "" in place of "keep".
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(grown, "x");
}

TEST(RuntimeFormat, MismatchedArgumentsAreRefusedWithEinval) {
    expect_refused("%s\n", 5);
    // The first conversion matches its argument, so a call that wrote as it went would have output
    // before it met the bad %s.
    expect_refused("%#x [%s]\n", 1u, 2);
    expect_refused("%d\n", 1, 2);
    expect_refused("%d %d\n", 1);
    // The '*' takes an int of its own, so this format needs two arguments.
    expect_refused("%*d\n", 1);
    expect_refused("{ran}%s", "x");
    // This value is 2^32 + 1: cut to 32 bits it would print as 1, and the 5000000000 below as
    // 705032704. Both calls are refused instead.
    expect_refused("%ld\n", 4294967297L);
    expect_refused("%zu\n", std::uint64_t{5000000000});
    expect_refused("%lu\n", 1);
    expect_refused("%lp\n", 1L);
    expect_refused(static_cast<const char *>(nullptr));
}

// Planned at run time in a heap block: more steps than the stack holds.
TEST(RuntimeFormat, LongPlanWritesWhatTheCFunctionWrites) {
    std::string format;
    // Each round adds one %#d, which takes one argument and draws a warning. The 40 rounds must
    // equal the 40 values in both calls below: with too few, the C call would read arguments that
    // were never passed.
    for (int i = 0; i < 40; i++)
        format += "{red}%#d{eoc}%%|";
    auto c = [&] {
        return zo_printf(format.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                         18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                         37, 38, 39, 40);
    };
    auto cxx = [&] {
        return zo::print(zo::runtime(format), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                         36, 37, 38, 39, 40);
    };
    // Each call has its own capture, and nothing is compared until both have stopped, so no
    // failure message can land among the recorded writes.
    capture_start();
    int want = c();
    std::vector<t_write> want_writes = capture_stop();
    capture_start();
    int got = cxx();
    std::vector<t_write> got_writes = capture_stop();
    EXPECT_EQ(got, want);
    EXPECT_EQ(listed(got_writes), listed(want_writes));
}

// Written through a volatile object pointer, as any other.
TEST(RuntimeFormat, VolatilePointersPassAsTheyAre) {
    // Only the addresses are formatted, so the contents do not matter; the casts on the expected
    // side drop volatile and leave the address as it is.
    static volatile char vbuf[4];
    static const volatile int cv = 0;
    EXPECT_EQ(zo::format("%lp %lp", vbuf, &cv),
              zo::format("%lp %lp", const_cast<const char *>(vbuf),
                         static_cast<const void *>(const_cast<const int *>(&cv))));
}

TEST(RuntimeFormat, ObjectPointersPassAsTheyAre) {
    EXPECT_EQ(zo::format(zo::runtime("%lp"), &g_object),
              zo::format("%lp", static_cast<const void *>(&g_object)));
}

} // namespace
