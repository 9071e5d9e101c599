// SPDX-License-Identifier: MIT
// zo::runtime: a format that the check would refuse, or one built at run
// time, compiles and behaves at run time exactly as through the C functions,
// warnings on descriptor 1 included.
#include "format_quiet.h"
#include "writes.h"
#include "zo.hpp"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct t_runtime_case {
    const char *name;
    int (*cxx)();
    int (*c)();
    const char *said; // what descriptor 1 receives: warnings, then the text
};

void PrintTo(const t_runtime_case &c, std::ostream *os) {
    *os << c.name;
}

int g_object;

class RuntimeFormat : public ::testing::TestWithParam<t_runtime_case> {};

TEST_P(RuntimeFormat, WritesWhatTheCFunctionWrites) {
    t_c_call want = c_run(GetParam().c);
    t_c_call got = c_run(GetParam().cxx);
    EXPECT_EQ(got.len, want.len);
    EXPECT_EQ(listed(got.writes), listed(want.writes));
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
        t_runtime_case{"ld_of_long", [] { return zo::print(zo::runtime("%ld\n"), 4294967297L); },
                       [] { return zo_printf("%ld\n", 4294967297L); }, "1\n"},
        t_runtime_case{"zu_of_size_t",
                       [] { return zo::print(zo::runtime("%zu\n"), std::size_t(5000000000)); },
                       [] { return zo_printf("%zu\n", std::size_t(5000000000)); }, "705032704\n"},
        t_runtime_case{
            "p_of_pointer",
            [] {
                return zo::print(zo::runtime("%p\n"),
                                 reinterpret_cast<void *>(0x1234567890abcdefULL));
            },
            [] { return zo_printf("%p\n", reinterpret_cast<void *>(0x1234567890abcdefULL)); },
            "0x90abcdef\n"},
        t_runtime_case{"too_many", [] { return zo::print(zo::runtime("%d\n"), 1, 2); },
                       [] { return zo_printf("%d\n", 1, 2); }, "1\n"},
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
    EXPECT_EQ(zo::format(zo::runtime(format.c_str()), std::string_view("abcd", 1)), "[    a]");
}

TEST(RuntimeFormat, FormatWarnsAndReturnsTheText) {
    capture_start();
    std::string text = zo::format(zo::runtime("%-05d|"), 7);
    std::string said = bytes_on(capture_stop(), 1);
    EXPECT_EQ(text, "7    |");
    EXPECT_EQ(said, "warning: flag '0' is ignored when flag '-' is present\n");
}

TEST(RuntimeFormat, ObjectPointersPassAsTheyAre) {
    EXPECT_EQ(zo::format(zo::runtime("%lp"), &g_object),
              zo::format("%lp", static_cast<const void *>(&g_object)));
}

} // namespace
