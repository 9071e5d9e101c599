// SPDX-License-Identifier: MIT
// NO_COLOR, as the library reads it when a program starts: every function of
// the family with the variable unset, empty and set, in a probe program.
#include "program_harness.h"

#include <string>

namespace {

// What tests/support/color_probe.c prints for one state of the variable: per
// function its text and returned length, for zo_printf_color its result, the
// cursor's move and the argument after {ran}'s; then all of it once more.
std::string probe_output(bool colour) {
    std::string text = colour ? "\033[31ma\033[34mb\033[0m7" : "ab7";
    std::string once;
    for (const char *name : {"printf", "dprintf", "vdprintf", "vprintf", "asprintf", "vasprintf",
                             "snprintf", "vsnprintf"})
        once += std::string(name) + "|" + text + "|" + std::to_string(text.size()) + "\n";
    once += "snprintf 3|" + text.substr(0, 2) + "|" + std::to_string(text.size()) + "\n";
    once += std::string("printf_color|x") + (colour ? "\033[34m" : "") + "|5 7\n";
    return once + "flipped\n" + once;
}

struct t_no_color_case {
    const char *name;
    const char *change; // to the test's own environment
    bool colour;
};

const t_no_color_case k_cases[] = {
    {"Unset",     "NO_COLOR",            true },
    {"Empty",     "NO_COLOR=",           true },
    {"One",       "NO_COLOR=1",          false},
    {"AnyWord",   "NO_COLOR=0",          false},
    {"LongValue", "NO_COLOR=yes please", false},
};

void PrintTo(const t_no_color_case &c, std::ostream *os) {
    *os << c.change;
}

class NoColor : public ::testing::TestWithParam<t_no_color_case> {};

// The probe flips the variable halfway: the second half must not change.
TEST_P(NoColor, TagsFollowTheVariableAsTheProgramStarted) {
    t_spawn how;
    how.argv = {"zo_color_probe"};
    how.env = {GetParam().change};
    t_run run = run_program(how);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, probe_output(GetParam().colour));
}

// What tests/support/color_probe_cxx.cpp prints: zo.hpp's calls, whose
// tags are steps of a plan made while compiling, in both forms.
std::string probe_cxx_output(bool colour) {
    std::string text = colour ? "\033[31ma\033[34mb\033[0m7" : "ab7";
    std::string len = std::to_string(text.size());
    std::string once = "print|" + text + "|" + len + "\n";
    for (const char *name : {"format", "format_to_buffer", "format_to"})
        once += std::string(name) + "|" + text + "|" + len + "\n";
    once += "formatted_size|" + len + "\n";
    return once + once + "flipped\n" + once + once;
}

TEST_P(NoColor, PlannedTagsFollowTheVariableAsTheProgramStarted) {
    t_spawn how;
    how.argv = {"zo_color_probe_cxx"};
    how.env = {GetParam().change};
    t_run run = run_program(how);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, probe_cxx_output(GetParam().colour));
}

INSTANTIATE_TEST_SUITE_P(Environment, NoColor, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<t_no_color_case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
