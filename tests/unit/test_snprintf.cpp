// SPDX-License-Identifier: MIT
// zo_snprintf and zo_vsnprintf: C99's bounded buffer (what is stored, the
// terminator, the whole length returned), no heap whatever the length, the
// failures, warnings on descriptor 1, and a call from a signal handler.
#include "capture.h"
#include "format_quiet.h"
#include "malloc_shim.h"
#include "zo_format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const char k_canary = '@';

struct t_bounded {
    int len;
    int err;
    std::string stored;   // up to the terminator
    bool terminated;      // a terminator within the size
    bool beyond_intact;   // nothing written past size bytes
    int allocations;      // malloc and calloc calls during the call
    std::string warnings; // on descriptor 1
};

// Runs zo_snprintf into a buffer of size bytes inside a larger canary block.
template <typename... A> t_bounded bounded(size_t size, const char *format, A... args) {
    std::string block(size + 32, k_canary);
    t_bounded out{};
    capture_start();
    malloc_watch_start();
    errno = 0;
    out.len = zo_snprintf(size ? &block[0] : nullptr, size, format, args...);
    out.err = errno;
    out.allocations = malloc_watch_stop().calls;
    out.warnings = bytes_on(capture_stop(), 1);
    size_t end = block.find('\0');
    out.terminated = end != std::string::npos && end < size;
    out.stored = out.terminated ? block.substr(0, end) : "";
    out.beyond_intact = block.substr(size) == std::string(32, k_canary);
    return out;
}

const size_t k_sizes[] = {0, 1, 2, 5, 11, 12, 13, 256};

template <typename... A> void agrees_at_every_size(const char *format, A... args) {
    for (size_t size : k_sizes) {
        char oracle[300];
        int want = snprintf(size ? oracle : nullptr, size, format, args...);
        t_bounded got = bounded(size, format, args...);
        EXPECT_EQ(got.len, want) << format << " in " << size;
        EXPECT_TRUE(got.beyond_intact) << format << " in " << size;
        EXPECT_EQ(got.allocations, 0) << format << " in " << size;
        if (size == 0)
            continue;
        EXPECT_TRUE(got.terminated) << format << " in " << size;
        EXPECT_EQ(got.stored, std::string(oracle)) << format << " in " << size;
    }
}

// Where the language agrees with the C library, so does the bounded buffer.
TEST(ZoSnprintf, AgreesWithTheCLibraryAtEverySize) {
    agrees_at_every_size("", 0);
    agrees_at_every_size("plain text", 0);
    agrees_at_every_size("%d|%5d|%-5d|", 42, 7, -7);
    agrees_at_every_size("%s and %.2s", "text", "xyz");
    agrees_at_every_size("%#x %o %X %c", 255, 8, 255, 'q');
    agrees_at_every_size("%%%5s%%", "ab");
    agrees_at_every_size("==%i== received %i bytes: [%s]\n", 512, 8, "bonjour");
}

// The excess is counted, never stored or allocated, however long the text.
TEST(ZoSnprintf, LongTextsAreCountedWithoutHeap) {
    std::string big(1 << 20, 'b');
    t_bounded s = bounded(16, "<%s>", big.c_str());
    EXPECT_EQ(s.len, (1 << 20) + 2);
    EXPECT_EQ(s.stored, "<" + std::string(14, 'b'));
    EXPECT_EQ(s.allocations, 0);

    t_bounded wide = bounded(8, "%#0100000x|%-100000d|", 255, 3);
    EXPECT_EQ(wide.len, 200002);
    EXPECT_EQ(wide.stored, "0x00000");
    EXPECT_EQ(wide.allocations, 0);
    EXPECT_TRUE(wide.beyond_intact);

    t_bounded counted = bounded(0, "%1000000d{red}", 1);
    EXPECT_EQ(counted.len, 1000005);
    EXPECT_EQ(counted.allocations, 0);
}

// A field cut by the end of the buffer keeps its first characters in order.
TEST(ZoSnprintf, FieldsCutAtTheEndOfTheBuffer) {
    EXPECT_EQ(bounded(4, "%05d", -42).stored, "-00");
    EXPECT_EQ(bounded(3, "%#8x", 255).stored, "  ");
    EXPECT_EQ(bounded(6, "ab%-6sz", "cd").stored, "abcd ");
    EXPECT_EQ(bounded(6, "{red}x").stored, "\033[31m");
    EXPECT_EQ(bounded(6, "{red}x").len, 6);
}

// Number fields are written straight into their place when they fit and
// cut like any other text when they do not: every cut of each agrees with
// the C library.
TEST(ZoSnprintf, NumberFieldsAtEveryCut) {
    struct t_case {
        const char *format;
        long long value; // passed as an int unless the format says l
    };
    const t_case cases[] = {
        {"[%d]",    INT_MIN   },
        {"[%12d]",  -420      },
        {"[%-12d]", 420       },
        {"[%012d]", -420      },
        {"[%+d]",   9         },
        {"[% 6d]",  99        },
        {"[%u]",    4000000000},
        {"[%lu]",   -1        },
        {"[%-10x]", 0xbeef    },
        {"[%08X]",  255       },
        {"[%o]",    8         },
        {"[%20lo]", -1        },
    };
    for (const t_case &c : cases) {
        bool wide = strchr(c.format, 'l') != nullptr;
        auto both = [&](auto call) { return wide ? call(c.value) : call((int)c.value); };
        // C spells the 64-bit conversions ll, whatever the width of a long.
        std::string c_format = c.format;
        if (wide)
            c_format.insert(c_format.find('l'), "l");
        char full[64];
        int whole = both([&](auto v) { return snprintf(full, sizeof full, c_format.c_str(), v); });
        for (size_t size = 0; size <= (size_t)whole + 1; size++) {
            t_bounded got = both([&](auto v) { return bounded(size, c.format, v); });
            EXPECT_EQ(got.len, whole) << c.format << " in " << size;
            EXPECT_TRUE(got.beyond_intact) << c.format << " in " << size;
            size_t kept = size == 0 ? 0 : std::min(size - 1, (size_t)whole);
            if (size > 0) {
                EXPECT_EQ(got.stored, std::string(full, kept)) << c.format << " in " << size;
            }
        }
    }
}

TEST(ZoSnprintf, FailuresReturnMinusOne) {
    t_bounded width = bounded(16, "ab%2147483648d", 1);
    EXPECT_EQ(width.len, -1);
    EXPECT_EQ(width.err, EOVERFLOW);
    EXPECT_TRUE(width.terminated);
    EXPECT_EQ(width.stored, "") << "a failed call stores nothing";

    t_bounded text = bounded(16, "ab%2147483646d", 1);
    EXPECT_EQ(text.len, -1);
    EXPECT_EQ(text.err, EOVERFLOW);
    EXPECT_EQ(text.stored, "");
    EXPECT_EQ(text.allocations, 0);

    errno = 0;
    EXPECT_EQ(zo_snprintf(nullptr, 0, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zo_snprintf(nullptr, 4, "x"), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(ZoSnprintf, WarningsGoToDescriptorOne) {
    t_bounded got = bounded(8, "a%Qb%#d", 5);
    EXPECT_EQ(got.stored, "aQb5");
    EXPECT_EQ(got.warnings, "Warning: invalid or unsupported conversion specifier 'Q'\n"
                            "warning: flag '#' results in undefined behaviour with 'd' "
                            "conversion specifier\n");
}

int vsnprintf_twice(char *buf, size_t size, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    zo_vsnprintf(buf, size, format, ap);
    int n = zo_vsnprintf(buf, size, format, ap);
    va_end(ap);
    return n;
}

TEST(ZoSnprintf, VsnprintfLeavesTheCallersListIntact) {
    char buf[32];
    EXPECT_EQ(vsnprintf_twice(buf, sizeof buf, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buf, "12-ab");
}

// The whole formatting inside a handler: it allocates nothing, so it may
// interrupt anything, malloc included.
char g_in_handler[64];
int g_handler_len;

extern "C" void format_in_handler(int) {
    g_handler_len = zo_snprintf(g_in_handler, sizeof g_in_handler, "signal %d {eoc}%s", 10, "ok");
}

TEST(ZoSnprintf, UsableInASignalHandler) {
    struct sigaction act = {};
    struct sigaction old = {};
    act.sa_handler = format_in_handler;
    ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);
    malloc_watch_start();
    raise(SIGUSR1);
    t_malloc_watch w = malloc_watch_stop();
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(w.calls, 0);
    EXPECT_STREQ(g_in_handler, "signal 10 \033[0mok");
    EXPECT_EQ(g_handler_len, (int)strlen(g_in_handler));
}

int vprintf_of(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vprintf(format, ap);
    va_end(ap);
    return n;
}

TEST(ZoVprintf, OneWriteOnDescriptorOne) {
    t_c_call got = c_run([] { return vprintf_of("[%4d]", 7); });
    EXPECT_EQ(got.len, 6);
    ASSERT_EQ(got.writes.size(), 1u);
    EXPECT_EQ(got.writes[0].fd, 1);
    EXPECT_EQ(got.writes[0].bytes, "[   7]");
}

} // namespace
