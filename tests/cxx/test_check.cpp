// SPDX-License-Identifier: MIT
// The check of zo.hpp run at run time against the engine itself, over
// generated formats: what the check lets through draws no warning from
// zo_asprintf, and what it refuses for a warning draws that warning first.
#include "format_quiet.h"
#include "zo.hpp"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Pieces of formats: every flag, widths and precisions (one past INT_MAX),
// modifiers, every letter, '%', unsupported letters, tags and broken tags.
const char *const k_pieces[] = {
    "%", "%",  "%",  "#",     "0",     "-",     " ",   "+",     "*",          ".", "5", "12",
    "l", "ll", "h",  "hh",    "j",     "z",     "d",   "i",     "u",          "o", "x", "X",
    "b", "s",  "c",  "p",     "D",     "O",     "U",   "C",     "S",          "f", "Q", "{",
    "}", "a",  "\n", "{red}", "{ran}", "{eoc}", "{re", "{RED}", "2147483648",
};

// A small deterministic generator: the same formats on every run.
struct t_lcg {
    std::uint64_t state;
    std::uint32_t next(std::uint32_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33) % below;
    }
};

std::string generated(t_lcg *rng) {
    std::string format;
    std::uint32_t n = 1 + rng->next(8);
    for (std::uint32_t i = 0; i < n; i++)
        format += k_pieces[rng->next(sizeof k_pieces / sizeof k_pieces[0])];
    return format;
}

// Sixteen 64-bit zeros: enough for any generated format, and harmless as an
// int, a 64-bit value or a null string alike.
t_c_call run_engine(const std::string &format) {
    return c_call(format.c_str(), 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
}

// How the engine's line for a warning begins.
std::string warning_start(const t_fmt_warning &w) {
    switch (w.kind) {
    case ZO_WARN_CONV:
        return std::string("Warning: invalid or unsupported conversion specifier '") + w.against;
    case ZO_WARN_MOD_CONV:
        return std::string("warning: length modifier '") + w.what + "' results in";
    case ZO_WARN_FLAG_CONV:
        return std::string("warning: flag '") + w.what[0] +
               "' results in undefined behaviour with '" + w.against;
    default:
        return std::string("warning: flag '") + w.what[0] + "' is ignored when flag '" + w.against;
    }
}

// The format alone: the judge's walk without arguments, which stops at the
// format's first problem.
t_verdict judge_format(const std::string &format) {
    return zo_spec_judge_format(format.c_str());
}

void expect_agreement(const std::string &format, const t_verdict &v, const t_c_call &run) {
    switch (v.problem) {
    case ZO_PROBLEM_NONE:
    case ZO_PROBLEM_ENDS_INSIDE:
        EXPECT_EQ(said(run), "") << "passed, but the engine warns";
        EXPECT_GE(run.len, 0);
        break;
    case ZO_PROBLEM_WARNING:
        EXPECT_EQ(said(run).rfind(warning_start(v.warning), 0), 0u)
            << "refused for " << warning_start(v.warning) << ", the engine said " << said(run);
        break;
    case ZO_PROBLEM_OVERFLOW:
        EXPECT_EQ(said(run), "");
        EXPECT_EQ(run.len, -1);
        EXPECT_EQ(run.err, EOVERFLOW);
        break;
    default:
        EXPECT_EQ(v.problem, ZO_PROBLEM_P_32_BITS);
        EXPECT_NE(format.find('p'), std::string::npos);
        break;
    }
}

TEST(CheckAgainstEngine, GeneratedFormats) {
    t_lcg rng{20261222};
    std::map<int, int> seen;
    for (int i = 0; i < 200000; i++) {
        std::string format = generated(&rng);
        t_verdict v = judge_format(format);
        seen[v.problem]++;
        SCOPED_TRACE("format \"" + format + "\"");
        expect_agreement(format, v, run_engine(format));
        if (::testing::Test::HasFailure())
            break;
    }
    // Every kind of verdict is met often enough to mean something.
    for (int problem : {ZO_PROBLEM_NONE, ZO_PROBLEM_WARNING, ZO_PROBLEM_ENDS_INSIDE,
                        ZO_PROBLEM_OVERFLOW, ZO_PROBLEM_P_32_BITS})
        EXPECT_GT(seen[problem], 500) << "verdict " << problem;
}

} // namespace
