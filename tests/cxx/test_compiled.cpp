// SPDX-License-Identifier: MIT
// ZO_COMPILE against the default form and the C road: a table of calls, each
// run through every function of zo.hpp in both forms and through the C
// functions, compared byte for byte with their results and errno.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "format_quiet.h"
#include "writes.h"
#include "zo.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An argument as the C functions take it: text for a std::string, a
// terminated copy (held until the end of the call) for a view.
inline const char *c_arg(const std::string &s) {
    return s.c_str();
}

// The hold default lives until the end of the full expression that calls this, so the pointer is
// good only inside that expression: passed straight to c_forms it lasts, kept in a variable it
// would dangle. Assigning by size copies what the view covers and adds the terminator that the
// view itself lacks.
inline const char *c_arg(std::string_view v, std::string &&hold = std::string()) {
    hold.assign(v.data(), v.size());
    return hold.c_str();
}

template <class T> T c_arg(const T &v) {
    return v;
}

// Everything one form of a call gave, as lines a failed comparison shows.
struct t_seen {
    // Kept as one string so that a single EXPECT_EQ compares a whole form and prints the differing
    // entry with its result, errno and bytes.
    std::string all;

    // An entry reads like "format = 5 errno 0 [owned]". The " = " after the name is what lines_of
    // matches on, so the two must change together.
    void add(const char *what, long result, int err, const std::string &bytes) {
        all += std::string(what) + " = " + std::to_string(result) + " errno " +
               std::to_string(err) + " [" + bytes + "]\n";
    }
};

// The room of the char-pointer forms: bounded calls take at most its size,
// and format_to into it is only given calls whose text fits or fails early.
constexpr std::size_t g_room = 512;
// The sizes of the bounded forms: none, short, enough.
constexpr std::ptrdiff_t g_sizes[] = {0, 3, 200};

// Every function of zo.hpp for the format FMT (a literal or ZO_COMPILE of
// it) and the arguments after it.
#define ALL_FORMS(FMT, ...)                                                                        \
    [&] {                                                                                          \
        t_seen s;                                                                                  \
        capture_start();                                                                           \
        errno = 0;                                                                                 \
        int printed = zo::print(FMT __VA_OPT__(, ) __VA_ARGS__);                                   \
        int err = errno;                                                                           \
        s.add("print", printed, err, listed(capture_stop()));                                      \
        capture_start();                                                                           \
        errno = 0;                                                                                 \
        printed = zo::dprint(7, FMT __VA_OPT__(, ) __VA_ARGS__);                                   \
        err = errno;                                                                               \
        s.add("dprint", printed, err, listed(capture_stop()));                                     \
        errno = 0;                                                                                 \
        std::string text = zo::format(FMT __VA_OPT__(, ) __VA_ARGS__);                             \
        s.add("format", (long)text.size(), errno, text);                                           \
        char buf[g_room];                                                                          \
        std::memset(buf, '~', sizeof buf);                                                         \
        errno = 0;                                                                                 \
        char *end = zo::format_to(buf, FMT __VA_OPT__(, ) __VA_ARGS__);                            \
        s.add("format_to char*", end - buf, errno, std::string(buf, 40));                          \
        std::string back;                                                                          \
        errno = 0;                                                                                 \
        zo::format_to(std::back_inserter(back), FMT __VA_OPT__(, ) __VA_ARGS__);                   \
        s.add("format_to back_inserter", (long)back.size(), errno, back);                          \
        for (std::ptrdiff_t n : g_sizes) {                                                         \
            std::memset(buf, '~', sizeof buf);                                                     \
            errno = 0;                                                                             \
            auto r = zo::format_to_n(buf, n, FMT __VA_OPT__(, ) __VA_ARGS__);                      \
            s.add("format_to_n", r.size, errno,                                                    \
                  std::to_string(r.out - buf) + ":" + std::string(buf, (std::size_t)n + 1));       \
            back.clear();                                                                          \
            errno = 0;                                                                             \
            auto b = zo::format_to_n(std::back_inserter(back), n, FMT __VA_OPT__(, ) __VA_ARGS__); \
            (void)b;                                                                               \
            s.add("format_to_n back_inserter", (long)back.size(), errno, back);                    \
            std::memset(buf, '~', sizeof buf);                                                     \
            errno = 0;                                                                             \
            int len = zo::format_to_buffer(n ? buf : nullptr, (std::size_t)n,                      \
                                           FMT __VA_OPT__(, ) __VA_ARGS__);                        \
            s.add("format_to_buffer", len, errno, std::string(buf, (std::size_t)n + 1));           \
        }                                                                                          \
        errno = 0;                                                                                 \
        std::size_t size = zo::formatted_size(FMT __VA_OPT__(, ) __VA_ARGS__);                     \
        s.add("formatted_size", (long)size, errno, "");                                            \
        return s;                                                                                  \
    }()

// The same through the C functions, where they say the same things.
template <class... A> t_seen c_forms(const char *format, const A &...a) {
    // Entries are added in the order ALL_FORMS adds the same kinds (print, format, the
    // format_to_buffer sizes, formatted_size), because lines_of keeps order and the results are
    // compared as plain strings.
    t_seen s;
    capture_start();
    // Cleared before the call, since a call that succeeds need not reset errno and an older value
    // would be recorded as this one's.
    errno = 0;
    int printed = zo_printf(format, a...);
    // Saved before capture_stop and the string building, either of which could change errno.
    int err = errno;
    s.add("print", printed, err, listed(capture_stop()));
    t_c_call call = c_call(format, a...);
    // A failed call has a negative length here, while zo::format returns an empty string whose
    // size is 0. Recording 0 lets the two entries match, and errno still tells failure from an
    // empty text.
    s.add("format", call.len < 0 ? 0 : call.len, call.err, call.text);
    for (std::ptrdiff_t n : g_sizes) {
        char buf[g_room];
        std::memset(buf, '~', sizeof buf);
        errno = 0;
        // Size 0 goes with a null buffer, as in ALL_FORMS, so the call that only measures is
        // covered too.
        int len = zo_snprintf(n ? buf : nullptr, (std::size_t)n, format, a...);
        // One byte more than the size is recorded: for n = 3 that is the room's three bytes and
        // the next one, which must still be '~'. For n = 0 it is the untouched first byte.
        s.add("format_to_buffer", len, errno, std::string(buf, (std::size_t)n + 1));
    }
    // No separate C call measures a text, so the length comes from the same c_call as the "format"
    // entry.
    s.add("formatted_size", call.len < 0 ? 0 : call.len, call.err, "");
    return s;
}

// The lines of the kinds a C function also gives.
std::string lines_of(const t_seen &s, const std::vector<std::string> &kinds) {
    std::string out;
    std::size_t at = 0;
    while (at < s.all.size()) {
        std::size_t nl = s.all.find('\n', at);
        // The newline stays in the piece, so the chosen lines join again unchanged. Each entry
        // ends with one, so the search finds it.
        std::string line = s.all.substr(at, nl - at + 1);
        // The three extra characters compared are " = ". Without them "format" would also pick up
        // "format_to_buffer" and "formatted_size".
        for (const std::string &kind : kinds)
            if (line.compare(0, kind.size() + 3, kind + " = ") == 0)
                out += line;
        at = nl + 1;
    }
    return out;
}

// The three results are computed while the case is built, so the calls have all run before the
// test compares anything; name only labels a failure.
struct t_case {
    const char *name;
    t_seen c, plain, compiled;
};

// F must be a literal, as it is pasted into ZO_COMPILE too. The arguments are pasted into many
// calls and evaluated again in each, so they must have no side effects.
#define CASE(NAME, F, ...)                                                                         \
    t_case {                                                                                       \
        NAME, c_forms(F __VA_OPT__(, ) __VA_ARGS__), ALL_FORMS(F __VA_OPT__(, ) __VA_ARGS__),      \
            ALL_FORMS(ZO_COMPILE(F) __VA_OPT__(, ) __VA_ARGS__)                                    \
    }

// The local strings may die on return, since each t_seen holds copies of the bytes and no pointers
// to them.
std::vector<t_case> all_cases() {
    const std::string owned = "owned";
    // Covers "a view" only, with ", cut here" following in memory, so a form that read on to the
    // terminator would show it.
    const std::string_view view = std::string_view("a view, cut here", 6);
    // Longer than the largest bounded size, 200, so each bounded call must cut it; with "|end" it
    // makes 304 bytes, which still fit g_room for format_to.
    const std::string long_text(300, 'L');
    std::vector<t_case> cases;
    cases.push_back(CASE("literal", "plain text, no argument\n"));
    cases.push_back(CASE("empty", ""));
    cases.push_back(CASE("log line", "==%i== received %i bytes: [%s]\n", 4242, 17, "GET /"));
    cases.push_back(CASE("numbers", "%d %u %x %X %o %#x %-10d|%010d|%+d % d", -7, 7u, 255u, 255u,
                         8u, 255u, -3, 42, 5, 6));
    cases.push_back(CASE("64 bits", "%lu %lx %lp %c", 18000000000ULL, std::uint64_t{0xabcdef},
                         (void *)0x1234, 'z'));
    // The cast makes the last argument a null text pointer; a bare nullptr has a type of its own.
    cases.push_back(CASE("strings", "%s %-20s|%.5s|%8s|%s", "short", "left", "precision cut",
                         "right", (const char *)nullptr));
    cases.push_back(CASE("stars", "[%*d][%-*d][%.*s][%*.*d]", 6, 1, 4, 2, 3, "abcdef", 8, 5, 77));
    // In standard printf a negative star width means left-justified and a negative precision
    // counts as none given.
    cases.push_back(
        CASE("negative stars", "[%*d][%*s][%.*d][%.*s]", -6, 1, -4, "ab", -1, 5, -2, "whole"));
    // The stars of a '%' conversion take arguments too: 5, then "abc" for %s, then 3, then 1 and
    // 2, then 9 for %d. A form that skipped one would shift what follows.
    cases.push_back(CASE("emitted with stars", "[%*%][%s][%.*%][%*.*%][%d]", 5, "abc", 3, 1, 2, 9));
    cases.push_back(CASE("percent", "100%% %5% done"));
    cases.push_back(CASE("tags", "{red}red{eoc} {bld}{grn}green{eoc} {ran}x{eoc}", 3));
    // Each {ran} takes one int of its own, here zero, a negative and a large one.
    cases.push_back(CASE("random tags", "{ran}a{ran}b{ran}c{eoc}", 0, -1, 12345));
    cases.push_back(CASE("long text", "%s|%s", long_text.c_str(), "end"));
    cases.push_back(CASE("wide field", "[%300d]", 5));
    // Three bytes plus a field of INT_MAX pass the limit, after "abc" has already been produced.
    cases.push_back(CASE("past INT_MAX", "%s%2147483647d", "abc", 1));
    // Two bytes plus INT_MAX - 1 is one past the limit, with the width known only from the
    // argument.
    cases.push_back(CASE("past INT_MAX from a star", "ab%*d", INT_MAX - 1, 1));
    // "12" plus 2147483646 is again one past, so the call fails before it reaches "after".
    cases.push_back(CASE("past INT_MAX later", "%d%2147483646d|%s", 12, 1, "after"));
    // Written out because CASE gives both sides the same arguments, while the C functions need
    // c_arg's pointers in place of the string and the view.
    cases.push_back(t_case{"views and strings",
                           c_forms("[%s|%s|%.3s]", c_arg(owned), c_arg(view), c_arg(owned)),
                           ALL_FORMS("[%s|%s|%.3s]", owned, view, owned),
                           ALL_FORMS(ZO_COMPILE("[%s|%s|%.3s]"), owned, view, owned)});
    return cases;
}

// What the C functions say of a call, its two forms say alike.
const std::vector<std::string> g_c_kinds = {"print", "format", "formatted_size",
                                            "format_to_buffer"};

TEST(Compiled, EveryFunctionAgreesWithTheDefaultFormAndTheCRoad) {
    for (const t_case &c : all_cases()) {
        // Covers every entry, including dprint, format_to and format_to_n, which c_forms does not
        // record; the next comparison narrows to the shared kinds.
        EXPECT_EQ(c.compiled.all, c.plain.all) << c.name;
        EXPECT_EQ(lines_of(c.compiled, g_c_kinds), lines_of(c.c, g_c_kinds)) << c.name;
    }
}

// A text that fails past INT_MAX: every function says EOVERFLOW, and the
// iterators stand past what was stored, in the unrolled form too.
TEST(Compiled, PastIntMaxFailsWithEoverflowAndTrueIterators) {
    char buf[16];
    std::memset(buf, '~', sizeof buf);
    errno = 0;
    char *end = zo::format_to(buf, ZO_COMPILE("%s%2147483647d"), "abc", 1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(end - buf, 3);
    // The fourth byte is still '~': format_to adds no terminator, and nothing of the failing field
    // was stored.
    EXPECT_EQ(std::string(buf, 4), "abc~");
    errno = 0;
    auto r = zo::format_to_n(buf, 2, ZO_COMPILE("%s%2147483647d"), "abc", 1);
    EXPECT_EQ(errno, EOVERFLOW);
    // The size is 0 for the failed text, yet out stands at 2, past the "ab" that fitted.
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.out - buf, 2);
    errno = 0;
    // Either width fits an int alone; only the sum, 2147483650, passes INT_MAX, so the running
    // total has to be checked.
    EXPECT_EQ(zo::format(ZO_COMPILE("%2147483640d%10d"), 1, 2), "");
    EXPECT_EQ(errno, EOVERFLOW);
    errno = 0;
    EXPECT_EQ(zo::formatted_size(ZO_COMPILE("%2147483640d%10d"), 1, 2), 0u);
    EXPECT_EQ(errno, EOVERFLOW);
}

// A null buffer with a size is refused as zo_snprintf refuses it.
TEST(Compiled, NullBufferWithASizeIsEinval) {
    // Only a nonzero size makes the null an error; size 0 with null is the measuring call in
    // ALL_FORMS.
    errno = 0;
    EXPECT_EQ(zo::format_to_buffer(nullptr, 4, ZO_COMPILE("%d"), 1), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zo::format_to_buffer(nullptr, 4, "%d", 1), -1);
    EXPECT_EQ(errno, EINVAL);
}

// A failed write is the C function's failure, errno and all.
TEST(Compiled, FailedWriteIsMinusOneWithItsErrno) {
    t_write_script script;
    script.fail_errno = EPIPE;
    // One capture with one script serves both calls, so errno is saved after the first and cleared
    // before the second.
    capture_start(script);
    errno = 0;
    int compiled = zo::dprint(9, ZO_COMPILE("%s\n"), "lost");
    int compiled_err = errno;
    errno = 0;
    int plain = zo::dprint(9, "%s\n", "lost");
    int plain_err = errno;
    // Stopped before the first EXPECT, so a failure is reported with the capture already over.
    capture_stop();
    EXPECT_EQ(compiled, -1);
    EXPECT_EQ(compiled_err, EPIPE);
    EXPECT_EQ(plain, -1);
    EXPECT_EQ(plain_err, EPIPE);
}

} // namespace
