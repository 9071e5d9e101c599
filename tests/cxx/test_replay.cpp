// SPDX-License-Identifier: MIT
// The replay of a plan against the va_list road, byte for byte: random
// formats built at run time, judged and planned by the same constexpr code
// the consteval constructor runs, then replayed over an array of arguments
// and compared with zo_asprintf and zo_snprintf over the same values; and
// checked literals through zo::format, format_to, format_to_n and
// formatted_size.
// GCC 12 at -O3 takes the replaced operator delete's free for a mismatch,
// and sees an overlap in std::string's own appends that cannot happen.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "format_quiet.h"
#include "malloc_shim.h"
#include "zo.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <string>
#include <vector>

// Every operator new of this program is counted while g_counting is set, to
// see how many blocks a std::string result takes; its malloc is also seen by
// the malloc shim, which counts the library's blocks besides.
static bool g_counting;
static int g_news;

void *operator new(std::size_t size) {
    if (g_counting)
        g_news++;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept {
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Every call takes these seven values in this order; the format decides
// how each is converted.
struct t_values {
    int a;
    unsigned b;
    const char *c;
    unsigned long long d;
    int e;
    int f;
    const char *g;
};

const t_judge_arg g_kinds[] = {
    {ZO_ARGK_INT32,  0},
    {ZO_ARGK_INT32,  0},
    {ZO_ARGK_STRING, 1},
    {ZO_ARGK_INT64,  0},
    {ZO_ARGK_INT32,  0},
    {ZO_ARGK_INT32,  0},
    {ZO_ARGK_STRING, 1},
};

std::string pick(std::mt19937 &rng, const std::vector<std::string> &from) {
    return from[rng() % from.size()];
}

std::string flags(std::mt19937 &rng, const char *allowed) {
    std::string out;
    for (const char *f = allowed; *f; f++)
        if (rng() % 3 == 0)
            out += *f;
    return out;
}

std::string field(std::mt19937 &rng) {
    std::string out;
    if (rng() % 2)
        out += std::to_string(rng() % 30);
    if (rng() % 3 == 0)
        out += "." + std::to_string(rng() % 12);
    return out;
}

// Text between conversions: letters, stray braces, tags, '%%'.
std::string text(std::mt19937 &rng) {
    static const std::vector<std::string> bits = {
        "",      "ab",    " ",  "{",   "}",   "{red}",
        "{eoc}", "{RED}", "%%", "%5%", "{x}", "0123456789abcdefghij",
    };
    std::string out;
    for (unsigned n = rng() % 4; n > 0; n--)
        out += pick(rng, bits);
    return out;
}

// A format that takes the seven values; some draw a warning, and the judge
// refuses those, as the compiler would.
std::string make_format(std::mt19937 &rng) {
    std::string f = text(rng);
    f += (rng() % 4 == 0 ? "{ran}"
                         : "%" + flags(rng, "-0 +") + field(rng) + pick(rng, {"d", "i", "c"}));
    f += text(rng) + "%" + flags(rng, "#-0") + field(rng) +
         pick(rng, {"u", "x", "X", "o", "b", "hu", "hhx", "zo"});
    f += text(rng) + "%" + flags(rng, "-") + field(rng) + pick(rng, {"s", "ls", "S"});
    f += text(rng) + "%" + flags(rng, "#-0") + field(rng) +
         pick(rng, {"lu", "lx", "llX", "jo", "lb", "U", "O"});
    f += text(rng);
    if (rng() % 2)
        f += "%" + flags(rng, "-") + "*.*s";
    else
        f += "%" + flags(rng, "-0 +") + field(rng) + "d%" + field(rng) + "d%" + field(rng) + "s";
    return f + text(rng);
}

t_values make_values(std::mt19937 &rng) {
    static const char *const strings[] = {"", "bonjour", "-12", "a%d{red}", nullptr, "+x"};
    static const long long edges[] = {0,         1,         -1,  42,        -42,
                                      INT32_MIN, INT32_MAX, 255, 1LL << 40, -1LL};
    auto edge = [&] { return edges[rng() % (sizeof edges / sizeof edges[0])]; };
    return t_values{(int)edge(),
                    (unsigned)edge(),
                    strings[rng() % 6],
                    (unsigned long long)edge(),
                    (int)(rng() % 40) - 10,
                    (int)(rng() % 12) - 3,
                    strings[rng() % 6]};
}

TEST(PlanReplay, AgreesWithTheVaListRoadOnRandomFormats) {
    std::mt19937 rng(17);
    int planned = 0;
    for (int round = 0; round < 20000; round++) {
        std::string format = make_format(rng);
        t_plan_step steps[32];
        t_plan plan = zo_spec_plan(format.c_str(), g_kinds, 7, steps, 32);
        if (plan.verdict.problem != ZO_PROBLEM_NONE)
            continue;
        ASSERT_NE(plan.count, ZO_PLAN_TOO_LONG) << format;
        planned++;
        t_values v = make_values(rng);
        t_fmt_arg args[7];
        args[0].u = (uint64_t)(int64_t)v.a;
        args[1].u = v.b;
        args[2].s = v.c;
        args[3].u = v.d;
        args[4].u = (uint64_t)(int64_t)v.e;
        args[5].u = (uint64_t)(int64_t)v.f;
        args[6].s = v.g;
        char *want = nullptr;
        int want_len = zo_asprintf(&want, format.c_str(), v.a, v.b, v.c, v.d, v.e, v.f, v.g);
        ASSERT_GE(want_len, 0) << format;
        char got[512];
        int got_len = zo_plan_snprintf(got, sizeof got, format.c_str(), steps, plan.count, args);
        EXPECT_EQ(got_len, want_len) << format;
        EXPECT_EQ(std::string(got), std::string(want, want_len < 511 ? want_len : 511)) << format;
        char cut[7];
        zo_plan_snprintf(cut, sizeof cut, format.c_str(), steps, plan.count, args);
        EXPECT_EQ(std::string(cut), std::string(want, want_len < 6 ? want_len : 6)) << format;
        zo_strdel(&want);
    }
    EXPECT_GT(planned, 2000) << "the generator makes too few clean formats";
}

// A plan too long for its capacity records nothing and says so; the call
// is planned again when it runs.
TEST(PlanReplay, MoreStepsThanTheCapacityArePlannedWhenCalled) {
    t_plan_step steps[3];
    t_plan plan = zo_spec_plan("a%db%dc", g_kinds, 2, steps, 3);
    EXPECT_EQ(plan.verdict.problem, ZO_PROBLEM_NONE);
    EXPECT_EQ(plan.count, ZO_PLAN_TOO_LONG);
    EXPECT_EQ(zo::format("{red}{gre}{yel}{blu}{eoc}%d", 5),
              "\033[31m\033[32m\033[33m\033[34m\033[0m5");
}

// A plan made by other rows than the library's (another version's headers)
// is not replayed: its numbers name other rows, so the library plans the
// call again from its format. Here the steps are wrong on purpose.
TEST(PlanReplay, StepsOfOtherRowsArePlannedAgainFromTheFormat) {
    const zo::format_string<int, const char *, unsigned> fmt("[%5d|%-4s|%#x]{red}");
    t_plan_call call = fmt.call();
    ASSERT_NE(call.count, ZO_PLAN_TOO_LONG);
    std::vector<t_plan_step> scrambled(fmt.steps(), fmt.steps() + call.count);
    for (t_plan_step &step : scrambled)
        step.row = (uint8_t)(step.row + 1);
    call.stamp = (uint16_t)(ZO_PLAN_STAMP + 1);
    const t_fmt_arg args[] = {{(uint64_t)(uint32_t)-42}, {.s = "ab"}, {255}};
    char buf[64];
    int n = zo_plan_call_snprintf(buf, sizeof buf, &call, scrambled.data(), args);
    EXPECT_EQ(std::string(buf, n > 0 ? (size_t)n : 0),
              format_text("[%5d|%-4s|%#x]{red}", -42, "ab", 255u));
    call.stamp = ZO_PLAN_STAMP;
    n = zo_plan_call_snprintf(buf, sizeof buf, &call, scrambled.data(), args);
    EXPECT_NE(std::string(buf, n > 0 ? (size_t)n : 0),
              format_text("[%5d|%-4s|%#x]{red}", -42, "ab", 255u))
        << "the scrambled steps are replayed as they stand under the library's own stamp";
}

// Checked literals, planned while compiling, through every C++ shape.
TEST(PlanReplay, CheckedLiteralsThroughEveryShape) {
    std::string big(300, 'x');
    EXPECT_EQ(zo::format("==%i== received %i bytes: [%s]\n", 512, 8, "bonjour"),
              format_text("==%i== received %i bytes: [%s]\n", 512, 8, "bonjour"));
    EXPECT_EQ(zo::format("[%*.*s|%-6d|%#010x|%lp]", -7, 2, "hello", -3, 255u, (void *)&big),
              format_text("[%*.*s|%-6d|%#010x|%lp]", -7, 2, "hello", -3, 255u, (void *)&big));
    EXPECT_EQ(zo::format("%0*.*d", 8, 3, -5), format_text("%0*.*d", 8, 3, -5))
        << "a '*' precision drops '0'";
    EXPECT_EQ(zo::format("{ran}%s{eoc} 100%%", 13, big),
              format_text("{ran}%s{eoc} 100%%", 13, big.c_str()));
    EXPECT_EQ(zo::format("%s", std::string_view("abcdef", 3)), "abc");

    char out[8] = "-------";
    char *end = zo::format_to(out, "%d|%s", 42, "ab");
    EXPECT_EQ(end - out, 5);
    EXPECT_EQ(std::string(out), "42|ab--") << "no terminator";
    std::string s;
    zo::format_to(std::back_inserter(s), "%s-%u", big, 7u);
    EXPECT_EQ(s, big + "-7");

    char small[4] = {'.', '.', '.', '.'};
    auto r = zo::format_to_n(small, 3, "%05d", 42);
    EXPECT_EQ(r.size, 5);
    EXPECT_EQ(r.out - small, 3);
    EXPECT_EQ(std::string(small, 4), "000.");
    std::string t;
    auto q = zo::format_to_n(std::back_inserter(t), 2, "%s", "hello");
    EXPECT_EQ(q.size, 5);
    EXPECT_EQ(t, "he");
    EXPECT_EQ(zo::formatted_size("%d{red}%s", -1, big), 2 + 5 + big.size());
}

// zo::format of a checked format takes one block for its string, none when
// the string holds the text itself, whatever the length; no other block is
// taken on the way (the replay writes into the frame or the string).
TEST(PlanReplay, FormatTakesOneBlockForItsString) {
    const std::string lengths[] = {"", std::string(200, 'm'), std::string(1020, 'm'),
                                   std::string(5000, 'm')};
    for (const std::string &arg : lengths) {
        g_news = 0;
        g_counting = true;
        malloc_watch_start();
        std::string got = zo::format("[%s]%d", arg.c_str(), 7);
        t_malloc_watch library = malloc_watch_stop();
        g_counting = false;
        EXPECT_EQ(got, "[" + arg + "]7");
        EXPECT_EQ(g_news, got.size() > 15 ? 1 : 0) << got.size() << " bytes";
        EXPECT_EQ(library.calls - g_news, 0) << "the library's own, " << got.size() << " bytes";
    }
}

// A text past INT_MAX fails as the C functions fail, whatever steps follow.
TEST(PlanReplay, OverflowFailsAsTheCFunctionsDo) {
    char buf[16] = "untouched";
    errno = 0;
    EXPECT_EQ(zo::format_to_buffer(buf, sizeof buf, "ab%2147483647d%d{red}", 1, 2), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_STREQ(buf, "") << "a failed call stores the empty text";
    errno = 0;
    EXPECT_EQ(zo::formatted_size("%2147483647d%s", 1, "x"), 0u);
    EXPECT_EQ(errno, EOVERFLOW);
    errno = 0;
    EXPECT_EQ(zo::format("%2147483647d%d", 1, 2), "");
    EXPECT_EQ(errno, EOVERFLOW);
    char keep[4] = "xyz";
    auto r = zo::format_to_n(keep, 3, "ab%2147483647d", 1);
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.out, keep + 2) << "past what was stored";
    EXPECT_STREQ(keep, "abz") << "what came before stays, and no terminator is written";
    char out[8] = "-------";
    EXPECT_EQ(zo::format_to(out, "%s%2147483647d", "abc", 1), out + 3);
    EXPECT_EQ(std::string(out), "abc----");
}

// The emitted specifications with '*': their values are taken and skipped,
// as the C road takes them, planned while compiling and at run time.
struct t_star_case {
    const char *call;
    std::string (*checked)(); // null: refused while compiling
    std::string (*at_run_time)();
    std::string (*c)();
};

void PrintTo(const t_star_case &c, std::ostream *os) {
    *os << c.call;
}

#define STAR(text, ...)                                                                            \
    t_star_case {                                                                                  \
        text " <- " #__VA_ARGS__, [] { return zo::format(text, __VA_ARGS__); },                    \
            [] { return zo::format(zo::runtime(text), __VA_ARGS__); },                             \
            [] { return format_text(text, __VA_ARGS__); }                                          \
    }
#define STAR_AT_RUN_TIME(text, ...)                                                                \
    t_star_case {                                                                                  \
        text " <- " #__VA_ARGS__, nullptr,                                                         \
            [] { return zo::format(zo::runtime(text), __VA_ARGS__); },                             \
            [] { return format_text(text, __VA_ARGS__); }                                          \
    }

class EmittedStar : public ::testing::TestWithParam<t_star_case> {};

TEST_P(EmittedStar, TakesWhatTheCRoadTakes) {
    std::string want = GetParam().c();
    EXPECT_EQ(GetParam().at_run_time(), want);
    if (GetParam().checked) {
        EXPECT_EQ(GetParam().checked(), want);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, EmittedStar,
                         ::testing::Values(STAR("[%*%] [%s]", 5, "abc"), STAR("[%.*%] [%d]", 5, 7),
                                           STAR("[%*.*%] [%s]", 5, 6, "abc"),
                                           STAR("%-*%%0*%|%s", 1, 2, "x"),
                                           STAR("{ran}%*.*%{eoc}%d", 3, -1, -2, 4),
                                           STAR_AT_RUN_TIME("[%*y] [%s]", 5, "abc"),
                                           STAR_AT_RUN_TIME("[%.*y] [%d]", 5, 7),
                                           STAR_AT_RUN_TIME("[%*.*y] [%s]", 5, 6, "abc"),
                                           STAR_AT_RUN_TIME("[%-*.*Q%*f] [%d]", 5, 6, 7, 8),
                                           STAR_AT_RUN_TIME("[%*.*%|%#*y] [%s]", 1, 2, 3, "abc"),
                                           STAR_AT_RUN_TIME("%s %*", "abc", 5),
                                           STAR_AT_RUN_TIME("%s %*.*", "abc", 5, 6)));

} // namespace
