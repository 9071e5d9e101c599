// SPDX-License-Identifier: MIT
// A program that interposes malloc and realloc, but not calloc, sees every
// block the library takes and can make each one fail: the blocks that
// zeroing follows must not have been turned into calloc by the optimiser.
#include "zo.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

extern "C" void *__real_malloc(size_t n);
extern "C" void *__real_realloc(void *p, size_t n);
extern "C" void __real_free(void *p);

namespace {

constexpr int k_live_max = 1024;

// The blocks taken through the wrappers while a case runs.
struct t_seen {
    bool watching;
    int calls;     // malloc and realloc calls while watching
    int fail_from; // calls from this one on fail; -1: none fails
    int unseen;    // frees of blocks no wrapper handed out
    int live;
    void *blocks[k_live_max];
};

t_seen g_seen = {false, 0, -1, 0, 0, {}};

bool seen_fails_now() {
    int call = g_seen.calls++;
    return g_seen.fail_from >= 0 && call >= g_seen.fail_from;
}

void seen_add(void *p) {
    if (p && g_seen.live < k_live_max)
        g_seen.blocks[g_seen.live++] = p;
}

// False when p was never handed out while watching.
bool seen_remove(void *p) {
    for (int i = 0; i < g_seen.live; i++) {
        if (g_seen.blocks[i] == p) {
            g_seen.blocks[i] = g_seen.blocks[--g_seen.live];
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" void *__wrap_malloc(size_t n) {
    if (!g_seen.watching)
        return __real_malloc(n);
    if (seen_fails_now()) {
        errno = ENOMEM;
        return nullptr;
    }
    void *p = __real_malloc(n);
    seen_add(p);
    return p;
}

extern "C" void *__wrap_realloc(void *p, size_t n) {
    if (!g_seen.watching)
        return __real_realloc(p, n);
    if (seen_fails_now()) {
        errno = ENOMEM;
        return nullptr;
    }
    if (p && !seen_remove(p))
        g_seen.unseen++;
    void *q = __real_realloc(p, n);
    seen_add(q);
    return q;
}

extern "C" void __wrap_free(void *p) {
    if (g_seen.watching && p && !seen_remove(p))
        g_seen.unseen++;
    __real_free(p);
}

namespace {

void seen_start(int fail_from) {
    g_seen = t_seen{true, 0, fail_from, 0, 0, {}};
}

void seen_stop() {
    g_seen.watching = false;
}

int quiet_fd() {
    static int fd = open("/dev/null", O_WRONLY);
    return fd;
}

// Each case takes its blocks and gives them back within the call.
struct t_block_case {
    const char *name;
    std::function<void()> run;
};

void release(char *s) {
    zo_strdel(&s);
}

const std::string g_long(100000, 'L');

// One '%' step on a text of the caller's, which it releases as the driver does.
void fmtcalc_step(const char *spec, ...) {
    va_list ap;
    va_start(ap, spec);
    char *text = zo_strdup("x");
    char *before = text;
    const char *cursor = spec;
    zo_fmtcalc(&text, &cursor, &ap);
    if (text != before)
        zo_strdel(&before);
    zo_strdel(&text);
    va_end(ap);
}

const t_block_case g_block_cases[] = {
    {"strnew",         [] { release(zo_strnew(40)); }                                        },
    {"strjoin",        [] { release(zo_strjoin("ab", "cde")); }                              },
    {"strdup",         [] { release(zo_strdup("copy")); }                                    },
    {"memalloc",
     [] {
         void *p = zo_memalloc(300);
         zo_memdel(&p);
     }                                                                                       },
    {"realloc",        [] { release(zo_realloc(zo_strdup("grow"), 64)); }                    },
    {"lltoa_base",
     [] {
         t_fmt *r = zo_fmt_init();
         release(zo_lltoa_base(-123456, "0123456789", r));
         zo_memdel((void **)&r);
     }                                                                                       },
    {"ulltoa_base",    [] { release(zo_ulltoa_base(0xdeadbeefcafeULL, "0123456789abcdef")); }},
    {"uitoa_base",     [] { release(zo_uitoa_base(777, "01234567")); }                       },
    {"asprintf_short",
     [] {
         char *s = nullptr;
         zo_asprintf(&s, "%d %s %#x", 42, "short", 255);
         release(s);
     }                                                                                       },
    {"asprintf_long",
     [] {
         char *s = nullptr;
         zo_asprintf(&s, "%s|%s|%5000d", g_long.c_str(), g_long.c_str(), 7);
         release(s);
     }                                                                                       },
    {"dprintf_wide",   [] { zo_dprintf(quiet_fd(), "%300000d%s", 1, g_long.c_str()); }       },
    {"fmtcalc",        [] { fmtcalc_step("%-8d", 42); }                                      },
};

TEST(EveryBlock, WrappedMallocAndReallocSeeEveryBlock) {
    for (const t_block_case &c : g_block_cases) {
        seen_start(-1);
        c.run();
        t_seen seen = g_seen;
        seen_stop();
        EXPECT_GT(seen.calls, 0) << c.name;
        EXPECT_EQ(seen.unseen, 0) << c.name << ": a block came from elsewhere";
        EXPECT_EQ(seen.live, 0) << c.name;
    }
}

void run_failing_from(const t_block_case &c, int from) {
    seen_start(from);
    c.run();
    seen_stop();
    _exit(100);
}

// Failing from the k-th call on ends the process in zo_malloc's way for
// every k: no block escapes the wrappers, and none is taken unchecked.
TEST(EveryBlock, EachBlockCanBeMadeToFail) {
    for (const t_block_case &c : g_block_cases) {
        seen_start(-1);
        c.run();
        int calls = g_seen.calls;
        seen_stop();
        for (int from = 0; from < calls; from++)
            EXPECT_EXIT(run_failing_from(c, from), ::testing::ExitedWithCode(ENOMEM),
                        "^Cannot allocate memory$")
                << c.name << " failing from call " << from;
    }
}

} // namespace
