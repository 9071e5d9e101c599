// SPDX-License-Identifier: MIT
// Wrapped malloc and calloc for the unit tests; see malloc_shim.h. It forwards to the
// real allocator unless a test is watching or has asked for failure.
#include "malloc_shim.h"

#include <cerrno>

extern "C" void *__real_malloc(size_t n);
extern "C" void *__real_calloc(size_t count, size_t n);

namespace {
bool g_watching = false;
bool g_failing = false;
int g_fail_errno = 0;
t_malloc_watch g_watch;
} // namespace

// True when the call should fail; records the size otherwise.
static bool malloc_shim_note(size_t n) {
    if (g_failing) {
        errno = g_fail_errno;
        return true;
    }
    if (g_watching) {
        if (g_watch.calls < k_malloc_watch_max)
            g_watch.sizes[g_watch.calls] = n;
        g_watch.calls++;
    }
    return false;
}

extern "C" void *__wrap_malloc(size_t n) {
    return malloc_shim_note(n) ? nullptr : __real_malloc(n);
}

// The compiler may merge malloc and a zeroing memset into calloc.
extern "C" void *__wrap_calloc(size_t count, size_t n) {
    return malloc_shim_note(count * n) ? nullptr : __real_calloc(count, n);
}

void malloc_watch_start() {
    g_watch = t_malloc_watch();
    g_watching = true;
}

t_malloc_watch malloc_watch_stop() {
    g_watching = false;
    return g_watch;
}

void malloc_fail_all(int err) {
    g_fail_errno = err;
    g_failing = true;
}
