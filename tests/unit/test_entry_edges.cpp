// SPDX-License-Identifier: MIT
// Edges of the entry points: a null format or a null place fails with
// EINVAL and touches nothing, and zo_asprintf's block has the room of a
// zo_strjoin result.
#include "capture.h"
#include "malloc_shim.h"
#include "va_forms.h"
#include "zo.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

namespace {

char g_untouched[] = "untouched";

struct t_null_case {
    const char *name;
    std::function<int(char **)> call; // may store through its argument
};

const char *k_no_format = nullptr;

const t_null_case g_null_cases[] = {
    {"printf_null_format",    [](char **) { return zo_printf(k_no_format, 1); }        },
    {"dprintf_null_format",   [](char **) { return zo_dprintf(2, k_no_format, 1); }    },
    {"vdprintf_null_format",  [](char **) { return via_vdprintf(1, k_no_format, 1); }  },
    {"asprintf_null_format",  [](char **s) { return zo_asprintf(s, k_no_format, 1); }  },
    {"vasprintf_null_format", [](char **s) { return via_vasprintf(s, k_no_format, 1); }},
    {"asprintf_null_place",   [](char **) { return zo_asprintf(nullptr, "%d", 1); }    },
    {"vasprintf_null_place",  [](char **) { return via_vasprintf(nullptr, "%d", 1); }  },
    {"asprintf_both_null",    [](char **) { return zo_asprintf(nullptr, k_no_format); }},
};

TEST(EntryEdges, NullFormatOrPlaceFailsWithEinvalAndTouchesNothing) {
    for (const t_null_case &c : g_null_cases) {
        char *s = g_untouched;
        capture_start();
        malloc_watch_start();
        errno = 0;
        int n = c.call(&s);
        int err = errno;
        t_malloc_watch heap = malloc_watch_stop();
        std::vector<t_write> writes = capture_stop();
        EXPECT_EQ(n, -1) << c.name;
        EXPECT_EQ(err, EINVAL) << c.name;
        EXPECT_TRUE(writes.empty()) << c.name;
        EXPECT_EQ(heap.calls, 0) << c.name;
        EXPECT_EQ(s, g_untouched) << c.name;
    }
}

void usage_without_synopsis() {
    zo_usage(nullptr);
}

TEST(EntryEdges, UsageWithNullSynopsisStillEndsWith255) {
    EXPECT_EXIT(usage_without_synopsis(), ::testing::ExitedWithCode(255), "^usage: ");
}

// Texts that stay in the call's own buffer, that just fill it, and that
// grew on the heap (where the block may have been sized to the text).
const size_t g_room_lengths[] = {0, 1, 3, 254, 255, 256, 511, 1000, 4096, 100000};

TEST(EntryEdges, AsprintfResultHasRoomForOneMoreCharacter) {
    for (size_t len : g_room_lengths) {
        std::string want(len, 'r');
        char *s = nullptr;
        ASSERT_EQ(zo_asprintf(&s, "%s", want.c_str()), (int)len);
        ASSERT_NE(s, nullptr);
        EXPECT_GE(malloc_usable_size(s), len + 2) << len;
        EXPECT_EQ(s[len], '\0') << len;
        EXPECT_EQ(s[len + 1], '\0') << len;
        s[len] = '+';
        EXPECT_EQ(std::string(s), want + "+") << len;
        zo_strdel(&s);
    }
}

// A text that outgrows the call's own buffer in one piece is in a block of
// the size class its length and the two bytes need: the slack never pushes
// it into the next class, as it did for 1,024 to 1,031 bytes (out of
// glibc's thread cache, which ends at 1,032 usable bytes). A text grown in
// many pieces doubles its block instead.
TEST(EntryEdges, TextGrownInOnePieceStaysInItsSizeClass) {
    for (size_t len = 1000; len <= 1040; len++) {
        std::string tail(len - 1, 'g');
        std::string literal(len, 'l');
        char *s = nullptr;
        ASSERT_EQ(zo_asprintf(&s, "x%s", tail.c_str()), (int)len);
        EXPECT_LT(malloc_usable_size(s), len + 2 + 16) << "a string, " << len;
        zo_strdel(&s);
        ASSERT_EQ(zo_asprintf(&s, literal.c_str()), (int)len);
        EXPECT_LT(malloc_usable_size(s), len + 2 + 16) << "a literal, " << len;
        zo_strdel(&s);
    }
}

// The block asked for is the strjoin size itself, not the allocator's rounding.
TEST(EntryEdges, ShortTextAsksForLengthPlusTwo) {
    const struct {
        const char *format;
        size_t size;
    } cases[] = {
        {"",    2},
        {"abc", 5},
        {"%d",  4},
    };
    for (const auto &c : cases) {
        char *s = nullptr;
        malloc_watch_start();
        zo_asprintf(&s, c.format, 42);
        t_malloc_watch heap = malloc_watch_stop();
        ASSERT_EQ(heap.calls, 1) << c.format;
        EXPECT_EQ(heap.sizes[0], c.size) << c.format;
        zo_strdel(&s);
    }
}

} // namespace
