// SPDX-License-Identifier: MIT
// Memory helpers: block sizes asked of malloc, the fatal failure path of
// zo_malloc, zeroing, the ascending copy, freeing and regrowing.
#include "capture.h"
#include "malloc_shim.h"
#include "zo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Exactly the ascending byte-by-byte copy the library must match.
void reference_copy(unsigned char *d, const unsigned char *s, size_t n) {
    for (size_t i = 0; i < n; i++)
        d[i] = s[i];
}

TEST(ZoMalloc, ZeroBytesGivesARealBlock) {
    void *p = zo_malloc(0);
    ASSERT_NE(p, nullptr);
    zo_memdel(&p);
    EXPECT_EQ(p, nullptr);
}

TEST(ZoMalloc, AsksForTheRequestedSize) {
    malloc_watch_start();
    void *p = zo_malloc(37);
    void *q = zo_memalloc(5);
    t_malloc_watch w = malloc_watch_stop();
    ASSERT_EQ(w.calls, 2);
    EXPECT_EQ(w.sizes[0], 37u);
    EXPECT_EQ(w.sizes[1], 5u);
    zo_memdel(&p);
    zo_memdel(&q);
}

TEST(ZoMemalloc, BlockIsZeroed) {
    // Dirty a block first so a reused chunk would show stale bytes.
    const size_t n = 4096;
    unsigned char *dirty = static_cast<unsigned char *>(zo_malloc(n));
    memset(dirty, 0xAB, n);
    free(dirty);
    unsigned char *p = static_cast<unsigned char *>(zo_memalloc(n));
    for (size_t i = 0; i < n; i++)
        ASSERT_EQ(p[i], 0) << "byte " << i;
    zo_memdel(reinterpret_cast<void **>(&p));
}

// What the dying child saw: written to the real stderr from an exit handler
// because the capture keeps zo_malloc's own write from reaching it.
void report_captured_writes() {
    std::vector<t_write> writes = capture_stop();
    std::string report = "writes=" + std::to_string(writes.size());
    for (const t_write &w : writes)
        report += " fd=" + std::to_string(w.fd) + " [" + w.bytes + "]";
    fputs(report.c_str(), stderr);
}

void allocate_while_failing(int err, const t_write_script &script) {
    capture_start(script);
    atexit(report_captured_writes);
    malloc_fail_all(err);
    zo_malloc(16);
    fputs("zo_malloc returned", stderr);
    _exit(100);
}

struct t_failure_case {
    const char *name;
    int err;           // errno the failing allocator leaves
    int fail_write;    // errno the message's write fails with, 0: it succeeds
    int interrupted;   // EINTRs before that write
    int exit_status;   // expected
    const char *shown; // expected report of the captured writes
};

// A write retried after EINTR delivers the message: the status is still the
// allocator's error, not the EINTR met on the way.
const t_failure_case g_failure_cases[] = {
    {"enomem",                       ENOMEM, 0,     0, ENOMEM, "writes=1 fd=2 [Cannot allocate memory]"},
    {"other_errno_is_kept",          EAGAIN, 0,     0, EAGAIN,
     "writes=1 fd=2 [Resource temporarily unavailable]"                                                },
    {"errno_zero_means_enomem",      0,      0,     0, ENOMEM, "writes=1 fd=2 [Cannot allocate memory]"},
    {"failed_write_gives_its_errno", ENOMEM, EBADF, 0, EBADF,  "writes=1 fd=2 []"                      },
    {"errno_zero_then_failed_write", 0,      EPIPE, 0, EPIPE,  "writes=1 fd=2 []"                      },
    {"interrupted_write_delivers",   ENOMEM, 0,     2, ENOMEM,
     "writes=3 fd=2 [] fd=2 [] fd=2 [Cannot allocate memory]"                                          },
};

void PrintTo(const t_failure_case &c, std::ostream *os) {
    *os << c.name;
}

class ZoMallocFailure : public ::testing::TestWithParam<t_failure_case> {};

// One write of the message on descriptor 2, then the exit status.
TEST_P(ZoMallocFailure, WritesOnceAndExits) {
    const t_failure_case &c = GetParam();
    t_write_script script;
    script.fail_errno = c.fail_write;
    script.eintr_first = c.interrupted;
    std::string shown = std::string("^") + c.shown + "$";
    for (size_t at = shown.find_first_of("[]"); at != std::string::npos;
         at = shown.find_first_of("[]", at + 2))
        shown.insert(at, "\\");
    EXPECT_EXIT(allocate_while_failing(c.err, script), ::testing::ExitedWithCode(c.exit_status),
                shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoMallocFailure, ::testing::ValuesIn(g_failure_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Through the real write: with descriptor 2 closed the message cannot be
// written, and the status says why.
void allocate_with_stderr_closed(int err) {
    close(2);
    malloc_fail_all(err);
    zo_malloc(16);
    _exit(100);
}

TEST(ZoMallocFailure, StatusIsEbadfWithStandardErrorClosed) {
    EXPECT_EXIT(allocate_with_stderr_closed(ENOMEM), ::testing::ExitedWithCode(EBADF), "");
    EXPECT_EXIT(allocate_with_stderr_closed(0), ::testing::ExitedWithCode(EBADF), "");
}

TEST(ZoBzero, ZeroesExactlyTheRange) {
    struct t_case {
        size_t at, n;
    } cases[] = {
        {0, 0 },
        {3, 1 },
        {1, 17},
        {0, 64},
        {5, 40}
    };
    for (const t_case &c : cases) {
        unsigned char buf[64];
        memset(buf, 'x', sizeof buf);
        zo_bzero(buf + c.at, c.n);
        for (size_t i = 0; i < sizeof buf; i++) {
            bool inside = i >= c.at && i < c.at + c.n;
            ASSERT_EQ(buf[i], inside ? 0 : 'x') << "at " << c.at << " n " << c.n << " byte " << i;
        }
    }
    zo_bzero(nullptr, 0);
}

struct t_copy_case {
    size_t dst, src, n; // offsets into one shared buffer
};

// Disjoint ranges (block copies allowed), overlap both ways (byte order
// visible), equal pointers and empty copies.
const t_copy_case g_copy_cases[] = {
    {0,   200, 0  },
    {100, 100, 50 },
    {0,   64,  64 },
    {3,   133, 77 },
    {1,   0,   4  },
    {1,   0,   40 },
    {17,  0,   100},
    {0,   1,   40 },
    {0,   17,  100},
    {16,  0,   64 },
    {5,   4,   150},
    {64,  0,   64 },
    {200, 0,   33 },
    {0,   100, 101},
    {2,   1,   1  },
    {100, 90,  31 },
};

TEST(ZoMemcpy, EqualsAscendingByteCopy) {
    for (const t_copy_case &c : g_copy_cases) {
        unsigned char got[256], want[256];
        for (size_t i = 0; i < sizeof got; i++)
            got[i] = want[i] = static_cast<unsigned char>(i * 7 + 1);
        void *r = zo_memcpy(got + c.dst, got + c.src, c.n);
        reference_copy(want + c.dst, want + c.src, c.n);
        EXPECT_EQ(r, got + c.dst);
        EXPECT_EQ(memcmp(got, want, sizeof got), 0)
            << "dst " << c.dst << " src " << c.src << " n " << c.n;
    }
}

TEST(ZoMemcpy, OverlapAboveRepeatsLeadingBytes) {
    char buf[] = "abcdefgh";
    zo_memcpy(buf + 1, buf, 4);
    EXPECT_STREQ(buf, "aaaaafgh");
}

TEST(ZoMemcpy, NullPointersWithNothingToCopy) {
    char buf[4] = "abc";
    EXPECT_EQ(zo_memcpy(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(zo_memcpy(buf, nullptr, 0), buf);
    EXPECT_EQ(zo_memcpy(buf, buf, 3), buf);
    EXPECT_STREQ(buf, "abc");
}

TEST(ZoMemdel, NullAddressAndNullVariableAreIgnored) {
    zo_memdel(nullptr);
    void *p = nullptr;
    zo_memdel(&p);
    EXPECT_EQ(p, nullptr);
    char *s = zo_strdup("x");
    zo_strdel(&s);
    EXPECT_EQ(s, nullptr);
    zo_strdel(nullptr);
}

struct t_realloc_case {
    const char *text; // null: no old block
    int n;
    size_t block;     // bytes asked of malloc
    const char *kept; // text in the new block
};

// n <= length keeps the first n - 1 bytes; n <= 0 gives a 1-byte empty block.
const t_realloc_case g_realloc_cases[] = {
    {nullptr,  8,  8,  ""     },
    {"",       1,  1,  ""     },
    {"abc",    6,  6,  "abc"  },
    {"abc",    4,  4,  "abc"  },
    {"abc",    3,  3,  "ab"   },
    {"abcdef", 2,  2,  "a"    },
    {"abc",    1,  1,  ""     },
    {"abc",    0,  1,  ""     },
    {"abc",    -5, 1,  ""     },
    {nullptr,  0,  1,  ""     },
    {"hello",  40, 40, "hello"},
};

TEST(ZoRealloc, NewZeroedBlockHoldsTheText) {
    for (const t_realloc_case &c : g_realloc_cases) {
        char *old = c.text ? zo_strdup(c.text) : nullptr;
        malloc_watch_start();
        char *s = zo_realloc(old, c.n);
        t_malloc_watch w = malloc_watch_stop();
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " n=" + std::to_string(c.n));
        ASSERT_EQ(w.calls, 1);
        EXPECT_EQ(w.sizes[0], c.block);
        size_t kept = strlen(c.kept);
        EXPECT_EQ(memcmp(s, c.kept, kept), 0);
        for (size_t i = kept; i < c.block; i++)
            EXPECT_EQ(s[i], 0) << "byte " << i;
        zo_strdel(&s);
    }
}

} // namespace
