// SPDX-License-Identifier: MIT
// The judge of a call over an array of argument kinds: which problem it
// finds first, for which argument, and where in the format it stands; at
// compile time and at run time from one table.
#include "zo_judge.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr t_judge_arg k_int = {ZO_ARGK_INT32, 0};
constexpr t_judge_arg k_long = {ZO_ARGK_INT64, 0};
constexpr t_judge_arg k_text = {ZO_ARGK_STRING, 1};
constexpr t_judge_arg k_ptr = {ZO_ARGK_POINTER, 1};
constexpr t_judge_arg k_fn = {ZO_ARGK_POINTER, 0};
constexpr t_judge_arg k_double = {ZO_ARGK_OTHER, 0};

constexpr t_judge_arg k_int_text[] = {k_int, k_text};
constexpr t_judge_arg k_long_int[] = {k_long, k_int};

// The judge runs while compiling: offsets and lengths included.
static_assert(zo_spec_judge("%d %s", k_int_text, 2).problem == ZO_PROBLEM_NONE);
static_assert(zo_spec_judge("ab %5d", k_long_int, 1).problem == ZO_PROBLEM_64_BIT_FOR_INT &&
              zo_spec_judge("ab %5d", k_long_int, 1).offset == 3 &&
              zo_spec_judge("ab %5d", k_long_int, 1).length == 3);
static_assert(zo_spec_judge_format("x%#d").problem == ZO_PROBLEM_WARNING &&
              zo_spec_judge_format("x%#d").warning.what[0] == '#' &&
              zo_spec_judge_format("x%#d").offset == 1);
static_assert(zo_spec_judge(nullptr, nullptr, 0).problem == ZO_PROBLEM_NULL_FORMAT);

struct t_judge_case {
    const char *format;
    t_judge_arg args[4];
    size_t count;
    int problem;
    size_t position;
    size_t offset;
    size_t length;
};

// clang-format off
const t_judge_case k_cases[] = {
    {"plain text",           {},                          0, ZO_PROBLEM_NONE,           0, 0,  0},
    {"{ran} %*.*s",          {k_int, k_int, k_int, k_int},
                                                          4, ZO_PROBLEM_NOT_STRING,     4, 6,  5},
    {"{ran} %*.*s",          {k_int, k_long, k_int, k_text},
                                                          4, ZO_PROBLEM_64_BIT_FOR_INT, 2, 6,  5},
    {"{ran} %*.*s",          {k_int, k_int, k_int, k_text},
                                                          4, ZO_PROBLEM_NONE,           0, 0,  0},
    {"{ran}x",               {k_long},                    1, ZO_PROBLEM_64_BIT_FOR_INT, 1, 0,  5},
    {"%d %d",                {k_int},                     1, ZO_PROBLEM_TOO_FEW,        2, 3,  2},
    {"%s%-*d",               {k_text},                    1, ZO_PROBLEM_TOO_FEW,        2, 2,  4},
    {"%d",                   {k_int, k_int, k_int},       3, ZO_PROBLEM_TOO_MANY,       2, 2,  0},
    // Too few wins over a wrong type earlier; a format problem over both.
    {"%s %d",                {k_int},                     1, ZO_PROBLEM_TOO_FEW,        2, 3,  2},
    {"%s %d %#d",            {k_int},                     1, ZO_PROBLEM_WARNING,        0, 6,  3},
    {"%lu %zx %u",           {k_int, k_long, k_long},     3, ZO_PROBLEM_32_BIT_FOR_64,  1, 0,  3},
    {"%zx %u",               {k_long, k_long},            2, ZO_PROBLEM_Z_32_BITS,      1, 0,  3},
    {"%u %zx",               {k_int, k_long},             2, ZO_PROBLEM_Z_32_BITS,      2, 3,  3},
    {"%hx",                  {k_long},                    1, ZO_PROBLEM_64_BIT_FOR_32,  1, 0,  3},
    {"%d",                   {k_double},                  1, ZO_PROBLEM_NOT_INTEGER,    1, 0,  2},
    {"%lp %lp",              {k_ptr, k_fn},               2, ZO_PROBLEM_NOT_POINTER,    2, 4,  3},
    {"%lp",                  {k_text},                    1, ZO_PROBLEM_NONE,           0, 0,  0},
    {"ab%p",                 {k_ptr},                     1, ZO_PROBLEM_P_32_BITS,      0, 2,  2},
    {"%5",                   {},                          0, ZO_PROBLEM_ENDS_INSIDE,    0, 0,  2},
    {"%%%2147483648d",       {k_int},                     1, ZO_PROBLEM_OVERFLOW,       0, 2,  11},
    {"%5.2q",                {},                          0, ZO_PROBLEM_WARNING,        0, 0,  5},
    {"{re%d",                {k_int},                     1, ZO_PROBLEM_NONE,           0, 0,  0},
};
// clang-format on

TEST(FmtJudge, FirstProblemItsArgumentAndItsPlace) {
    for (const t_judge_case &c : k_cases) {
        t_verdict v = zo_spec_judge(c.format, c.args, c.count);
        EXPECT_EQ(v.problem, c.problem) << c.format;
        EXPECT_EQ(v.position, c.position) << c.format;
        EXPECT_EQ(v.offset, c.offset) << c.format;
        EXPECT_EQ(v.length, c.length) << c.format;
    }
}

// The format alone judges no count and no type, but every format problem.
TEST(FmtJudge, FormatAloneIgnoresArguments) {
    EXPECT_EQ(zo_spec_judge_format("%d %s %d").problem, ZO_PROBLEM_NONE);
    EXPECT_EQ(zo_spec_judge_format("{ran}%*d").problem, ZO_PROBLEM_NONE);
    t_verdict v = zo_spec_judge_format("%d %+ d");
    EXPECT_EQ(v.problem, ZO_PROBLEM_WARNING);
    EXPECT_EQ(v.warning.kind, ZO_WARN_FLAG_FLAG);
    EXPECT_EQ(v.offset, 3u);
    EXPECT_EQ(v.length, 4u);
    EXPECT_EQ(zo_spec_judge_format("%lx %-").problem, ZO_PROBLEM_ENDS_INSIDE);
    EXPECT_EQ(zo_spec_judge_format(nullptr).problem, ZO_PROBLEM_NULL_FORMAT);
}

// A literal run longer than the short scan is walked whole at compile
// time and at run time alike.
TEST(FmtJudge, LongLiteralRunsAtBothTimes) {
    static_assert(zo_spec_judge_format("0123456789abcdefghijklmnop %#d").offset == 27);
    std::string format = std::string(100, 'a') + "{b" + std::string(40, 'c') + "%#d";
    EXPECT_EQ(zo_spec_judge_format(format.c_str()).offset, 142u);
}

} // namespace
