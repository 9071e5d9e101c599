// SPDX-License-Identifier: MIT
// The driver and its entry points: one write of the whole text, warnings on
// descriptor 1 before it, ownership of zo_asprintf's string, argument order,
// the int-length limit (EOVERFLOW) and zo_fmtcalc's own contract.
#include "capture.h"
#include "format_quiet.h"
#include "malloc_shim.h"
#include "zo_format.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// zo_printf or zo_dprintf: their result and writes, no text of their own.
template <typename... A> t_c_call run_dprintf(int fd, const char *format, A... args) {
    return c_run(
        [&] { return fd == 1 ? zo_printf(format, args...) : zo_dprintf(fd, format, args...); });
}

size_t count_lines(const std::string &text) {
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

const char *k_q_warning = "Warning: invalid or unsupported conversion specifier 'Q'\n";

struct t_literal_case {
    const char *format;
    const char *text;
};

// Formats whose text is plain; each also checked against snprintf where the
// C library agrees (every row here does).
const t_literal_case k_literals[] = {
    {"",                  ""                 },
    {"plain text",        "plain text"       },
    {"100%%\n",           "100%\n"           },
    {"%%%%",              "%%"               },
    {"a%%b%%c",           "a%b%c"            },
    {"tab\tand\nnewline", "tab\tand\nnewline"},
};

TEST(FmtDriver, LiteralFormats) {
    for (const t_literal_case &c : k_literals) {
        t_c_call run = c_call(c.format);
        EXPECT_TRUE(run.stored) << c.format;
        EXPECT_EQ(run.text, c.text) << c.format;
        EXPECT_EQ(run.len, (int)strlen(c.text)) << c.format;
        EXPECT_TRUE(run.writes.empty()) << c.format;
        char oracle[64];
        // The case's format is C's input too: a table's text, not a literal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
        snprintf(oracle, sizeof oracle, c.format);
#pragma GCC diagnostic pop
        EXPECT_EQ(run.text, oracle) << c.format;
    }
}

// Long runs of text between stray braces, tags and '%%', in every mix the
// literal scan meets: a '%' far behind many '{', none left, a brace or a '%'
// right past the short run, the run ending at the terminator. Each format is
// checked against the text it must give, built piece by piece.
TEST(FmtDriver, LongRunsAmongBracesTagsAndPercents) {
    struct t_piece {
        const char *format;
        const char *text;
    };
    const t_piece pieces[] = {
        {"{",     "{"       },
        {"%%",    "%"       },
        {"{red}", "\033[31m"},
        {"{x}",   "{x}"     },
        {"}",     "}"       },
    };
    unsigned seed = 17;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 2000; round++) {
        std::string format, want;
        for (unsigned n = next() % 12; n > 0; n--) {
            std::string run(next() % 40, 'a' + (char)(next() % 26));
            format += run;
            want += run;
            const t_piece &p = pieces[next() % 5];
            format += p.format;
            want += p.text;
        }
        std::string tail(next() % 70, 't');
        format += tail;
        want += tail;
        t_c_call call = c_call(format.c_str());
        ASSERT_EQ(call.len, (int)want.size()) << format;
        EXPECT_EQ(call.text, want) << format;
    }
}

// Our language differs from the C library here: fields on a '%' are ignored.
TEST(FmtDriver, LiteralPercentIgnoresItsFields) {
    EXPECT_EQ(c_call("[%5%]").text, "[%]");
    EXPECT_EQ(c_call("[%-08.3%]").text, "[%]");
    t_c_call star = c_call("[%*%]%d", 9, 42);
    EXPECT_EQ(star.text, "[%]42") << "the '*' still takes its argument";
}

TEST(FmtDriver, EmptyFormatMakesOneWriteOfZeroBytes) {
    t_c_call run = run_dprintf(1, "");
    EXPECT_EQ(run.len, 0);
    ASSERT_EQ(run.writes.size(), 1u);
    EXPECT_EQ(run.writes[0].fd, 1);
    EXPECT_EQ(run.writes[0].bytes, "");
}

TEST(FmtDriver, WholeTextInOneWrite) {
    std::string big(300000, 'z');
    t_c_call run = run_dprintf(5, "==%i== received %i bytes: [%s]\n", 512, 8, big.c_str());
    std::string expected = "==512== received 8 bytes: [" + big + "]\n";
    EXPECT_EQ(run.len, (int)expected.size());
    ASSERT_EQ(run.writes.size(), 1u);
    EXPECT_EQ(run.writes[0].fd, 5);
    EXPECT_EQ(run.writes[0].bytes, expected);
}

TEST(FmtDriver, WarningComesBeforeTheTextOnDescriptorOne) {
    t_c_call run = run_dprintf(1, "a%Qb");
    EXPECT_EQ(run.len, 3);
    ASSERT_GE(run.writes.size(), 2u);
    EXPECT_EQ(run.writes.back().bytes, "aQb");
    run.writes.pop_back();
    EXPECT_EQ(bytes_on(run.writes, 1), k_q_warning);
}

TEST(FmtDriver, WarningGoesToDescriptorOneWhateverTheDestination) {
    t_c_call to_two = run_dprintf(2, "a%Qb");
    EXPECT_EQ(bytes_on(to_two.writes, 1), k_q_warning);
    ASSERT_FALSE(to_two.writes.empty());
    EXPECT_EQ(to_two.writes.back().fd, 2);
    EXPECT_EQ(to_two.writes.back().bytes, "aQb");

    t_c_call to_string = c_call("a%Qb");
    EXPECT_EQ(to_string.text, "aQb");
    EXPECT_EQ(bytes_on(to_string.writes, 1), k_q_warning);
    EXPECT_EQ(bytes_on(to_string.writes, 2), "");
}

TEST(FmtDriver, ArgumentTextIsNeverReadAgain) {
    t_c_call run = c_call("<%s>", "50% {red} %d");
    EXPECT_EQ(run.text, "<50% {red} %d>");
    EXPECT_TRUE(run.writes.empty());
}

TEST(FmtDriver, LengthCountsEscapeSequences) {
    t_c_call run = c_call("{red}x");
    EXPECT_EQ(run.text, "\033[31mx");
    EXPECT_EQ(run.len, 6);
}

TEST(FmtDriver, ArgumentsTakenInFormatOrder) {
    t_c_call run = c_call("%*.*s|{ran}%-*d|%c", 6, 2, "hello", 2, 4, 7, 'z');
    EXPECT_EQ(run.text, "    he|\033[33m7   |z");
}

TEST(FmtDriver, LongLiteralAndWideFieldAreWhole) {
    std::string literal(1 << 20, 'a');
    for (size_t i = 0; i < literal.size(); i += 1000)
        literal[i] = 'b';
    EXPECT_EQ(c_call(literal.c_str()).text, literal);

    t_c_call wide = c_call("%1000000d|%-1000000d|", -7, 8);
    ASSERT_EQ(wide.len, 2000002);
    EXPECT_EQ(wide.text, std::string(999998, ' ') + "-7|8" + std::string(999999, ' ') + "|");
}

// zo_vasprintf must copy the list it is given: the caller's list is intact.
int format_twice(std::string *a, std::string *b, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    char *first = nullptr;
    char *second = nullptr;
    int n = zo_vasprintf(&first, format, ap);
    zo_vasprintf(&second, format, ap);
    va_end(ap);
    *a = first;
    *b = second;
    zo_strdel(&first);
    zo_strdel(&second);
    return n;
}

TEST(FmtDriver, CallersArgumentListIsNotConsumed) {
    std::string a, b;
    EXPECT_EQ(format_twice(&a, &b, "%d-%s-%d", 1, "two", 3), 7);
    EXPECT_EQ(a, "1-two-3");
    EXPECT_EQ(b, "1-two-3");
}

TEST(FmtDriver, FailedWriteReturnsMinusOneWithItsErrno) {
    t_write_script failing;
    failing.fail_errno = EBADF;
    capture_start(failing);
    errno = 0;
    int n = zo_dprintf(9, "abc%d", 12);
    int err = errno;
    capture_stop();
    EXPECT_EQ(n, -1);
    EXPECT_EQ(err, EBADF);
}

// A specification cut short by the end of the format adds nothing and
// draws no warning; the C library has no defined result to compare with.
TEST(FmtDriver, CutShortSpecificationAddsNothing) {
    const char *formats[] = {"abc%", "abc%-5", "abc%l", "abc%#0 +", "abc%.3", "abc%hh"};
    for (const char *format : formats) {
        t_c_call run = c_call(format);
        EXPECT_EQ(run.text, "abc") << format;
        EXPECT_EQ(run.len, 3) << format;
        EXPECT_TRUE(run.writes.empty()) << format;
    }
    t_c_call star = c_call("abc%*", 5);
    EXPECT_EQ(star.text, "abc");
}

struct t_overflow_case {
    const char *format;
    int star;
};

// Each fails before any field is built: none of these allocates its width.
const t_overflow_case k_overflows[] = {
    {"%99999999999d",       0      },
    {"%2147483648d",        0      },
    {"%.2147483648s",       0      },
    {"ab%.99999999999999d", 0      },
    {"x%2147483647d",       0      },
    {"xy%2147483646c",      0      },
    {"x%*d",                INT_MAX},
    {"%#0-+ 99999999999x",  0      },
};

TEST(FmtDriver, TooLongFailsWithEoverflowAndStoresNothing) {
    for (const t_overflow_case &c : k_overflows) {
        t_c_call run = c_call(c.format, c.star, 1);
        EXPECT_EQ(run.len, -1) << c.format;
        EXPECT_EQ(run.err, EOVERFLOW) << c.format;
        EXPECT_FALSE(run.stored) << c.format;
    }
}

TEST(FmtDriver, TooLongWritesNothing) {
    t_c_call printed = run_dprintf(1, "x%99999999999d", 1);
    EXPECT_EQ(printed.len, -1);
    EXPECT_EQ(printed.err, EOVERFLOW);
    EXPECT_TRUE(printed.writes.empty());
    t_c_call to_fd = run_dprintf(4, "x%2147483647d", 1);
    EXPECT_EQ(to_fd.len, -1);
    EXPECT_TRUE(to_fd.writes.empty());
}

// Address-space limits would break the sanitizers' shadow memory.
#if defined(__SANITIZE_ADDRESS__)
#define ZO_NO_RLIMIT_TESTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZO_NO_RLIMIT_TESTS 1
#endif
#endif

#ifndef ZO_NO_RLIMIT_TESTS
// In a child whose address space cannot hold a second gigabyte: the second
// field must be refused before it is allocated, else zo_malloc ends the child.
void format_two_gigabyte_fields() {
    struct rlimit limit = {(rlim_t)1536 << 20, (rlim_t)1536 << 20};
    setrlimit(RLIMIT_AS, &limit);
    char *s = nullptr;
    errno = 0;
    int n = zo_asprintf(&s, "x%1073741825d%1073741825d", 1, 2);
    _exit(n == -1 && errno == EOVERFLOW && s == nullptr ? 0 : 1);
}

#endif

TEST(FmtDriver, OverflowIsDetectedBeforeTheFieldIsAllocated) {
#ifdef ZO_NO_RLIMIT_TESTS
    GTEST_SKIP() << "address-space limit not usable under AddressSanitizer";
#else
    EXPECT_EXIT(format_two_gigabyte_fields(), testing::ExitedWithCode(0), "");
#endif
}

struct t_total_case {
    const char *format;
    t_c_call (*run)(); // the call with that format and its arguments
    bool fits;         // the whole text fits an int, so its block is asked for
    size_t warnings;   // warning lines said before the call fails
};

// Texts past INT_MAX whose first field alone would fit. The field is not
// allocated: the least the rest of the format adds is counted first. The
// walk still runs to the failing field, saying the same warnings on the
// way. A total that fits an int is still built, up to INT_MAX itself; a
// precision only cuts, so it counts for nothing. Each row names its format,
// then the arguments of its call. (clang-format 14 crashes aligning it.)
// clang-format off
#define ZO_TOTAL(format, ...) format, [] { return c_call(format, __VA_ARGS__); }
const t_total_case k_totals[] = {
    {ZO_TOTAL("%2000000000d%2000000000d", 1, 2),                   false, 0},
    {ZO_TOTAL("x%1073741825d%1073741825d", 1, 2),                  false, 0},
    {ZO_TOTAL("%-1500000000s|%700000000x", "s", 2u),               false, 0},
    {ZO_TOTAL("%*d%1073741824d", 1073741824, 1, 2),                false, 0},
    {ZO_TOTAL("%2000000000d%hhs%99999999999d", 1, "s"),            false, 1},
    {ZO_TOTAL("%2000000000d{red}%Q%147483647c", 1, 'c'),           false, 1},
    {ZO_TOTAL("%1073741824d%1073741823d", 1, 2),                   true,  0},
    {ZO_TOTAL("%2147483647d", 1),                                  true,  0},
    {ZO_TOTAL("%2000000000d%*d%.2000000000s", 1, 5, 2, "s"),       true,  0},
};
#undef ZO_TOTAL
// clang-format on

// In a child whose every malloc fails: 0 when the call failed with
// EOVERFLOW, stored nothing and said its warnings, having asked for no
// block; a call that asks for one ends the child with ENOMEM.
void format_total(const t_total_case &c) {
    malloc_fail_all(ENOMEM);
    t_c_call run = c.run();
    bool warned = count_lines(bytes_on(run.writes, 1)) == c.warnings;
    _exit(run.len == -1 && run.err == EOVERFLOW && !run.stored && warned ? 0 : 1);
}

TEST(FmtDriver, TotalPastIntMaxFailsWithoutABlockForItsFields) {
    for (const t_total_case &c : k_totals) {
        int status = c.fits ? ENOMEM : 0;
        EXPECT_EXIT(format_total(c), testing::ExitedWithCode(status), "") << c.format;
    }
}

// The same through zo_dprintf: nothing allocated, nothing written.
TEST(FmtDriver, TotalPastIntMaxWritesNothing) {
    malloc_watch_start();
    t_c_call printed = run_dprintf(4, "%2000000000d%2000000000d", 1, 2);
    t_malloc_watch watch = malloc_watch_stop();
    EXPECT_EQ(printed.len, -1);
    EXPECT_EQ(printed.err, EOVERFLOW);
    EXPECT_TRUE(printed.writes.empty());
    EXPECT_EQ(watch.calls, 0);
}

TEST(FmtUsage, WritesOneLineOnDescriptorTwoAndExits255) {
    EXPECT_EXIT(zo_usage("%s <addr> <port>", "client"), testing::ExitedWithCode(255),
                "^usage: client <addr> <port>\n$");
}

TEST(FmtUsage, SynopsisTextIsNotReadTwice) {
    EXPECT_EXIT(zo_usage("%s <port>", "50%d{red}"), testing::ExitedWithCode(255),
                "^usage: 50%d\\{red\\} <port>\n$");
}

// Runs zo_fmtcalc on cursor with the given arguments.
int fmtcalc(char **result, const char **cursor, ...) {
    va_list ap;
    va_start(ap, cursor);
    int n = zo_fmtcalc(result, cursor, &ap);
    va_end(ap);
    return n;
}

TEST(FmtCalc, ReplacesTheResultAndLeavesTheOldOneToTheCaller) {
    char *old = zo_strdup("ab");
    char *result = old;
    const char *format = "%5dtail";
    const char *cursor = format;
    EXPECT_EQ(fmtcalc(&result, &cursor, 42), 0);
    EXPECT_NE(result, old);
    EXPECT_STREQ(result, "ab   42");
    EXPECT_STREQ(old, "ab") << "the old text is the caller's, intact";
    EXPECT_EQ(cursor, format + 3);
    zo_strdel(&old);
    zo_strdel(&result);
}

TEST(FmtCalc, LiteralAndCutShortSpecifications) {
    struct {
        const char *format;
        const char *text;
        size_t moved;
    } cases[] = {
        {"%%x", "ab%", 2},
        {"%5%", "ab%", 3},
        {"%",   "ab",  1},
        {"%-3", "ab",  3},
    };
    for (auto &c : cases) {
        char *old = zo_strdup("ab");
        char *result = old;
        const char *cursor = c.format;
        EXPECT_EQ(fmtcalc(&result, &cursor), 0) << c.format;
        EXPECT_STREQ(result, c.text) << c.format;
        EXPECT_EQ(cursor, c.format + c.moved) << c.format;
        EXPECT_NE(result, old) << c.format;
        zo_strdel(&old);
        zo_strdel(&result);
    }
}

// A whole format by zo_fmtcalc steps over one argument list, the text
// between them copied as it stands.
std::string fmtcalc_all(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    char *text = zo_strdup("");
    const char *cursor = format;
    while (*cursor) {
        char *old = text;
        if (*cursor == '%') {
            if (zo_fmtcalc(&text, &cursor, &ap) != 0)
                break;
        } else {
            const char piece[2] = {*cursor++, '\0'};
            text = zo_strjoin(text, piece);
        }
        if (text != old)
            zo_strdel(&old);
    }
    va_end(ap);
    std::string out = text;
    zo_strdel(&text);
    return out;
}

// A 'p' is read as a pointer, as the walk reads it, so the int after it is
// read from its own place: wherever a pointer and an unsigned int are read
// differently, an unsigned read would take the wrong bytes for both.
TEST(FmtCalc, PointersAreReadAsTheWalkReadsThem) {
    const uintptr_t wide = (uintptr_t)0x89abcdef | ((uintptr_t)0x1234567 << 16 << 16);
    void *pointer = (void *)wide;
    const char *formats[] = {"%p|%d", "%lp|%d", "%12p|%d", "%-#24lp|%d", "%018lp|%d"};
    for (const char *format : formats) {
        capture_start();
        std::string stepped = fmtcalc_all(format, pointer, -42);
        capture_stop();
        EXPECT_EQ(stepped, c_call(format, pointer, -42).text) << format;
        EXPECT_EQ(stepped.substr(stepped.size() - 4), "|-42") << format;
    }
    capture_start();
    std::string starred = fmtcalc_all("%*p|%d", 20, pointer, -42);
    capture_stop();
    EXPECT_EQ(starred, c_call("%*p|%d", 20, pointer, -42).text);
}

TEST(FmtCalc, NoRecordReturnsOneAndKeepsTheResult) {
    char *result = zo_strdup("ab");
    char *before = result;
    const char *cursor = "%99999999999d";
    errno = 0;
    EXPECT_EQ(fmtcalc(&result, &cursor, 1), 1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(result, before);
    zo_strdel(&result);
}

} // namespace
