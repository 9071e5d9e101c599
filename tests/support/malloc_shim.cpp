// Wrapped malloc for the unit tests; see malloc_shim.h. It forwards to the
// real allocator unless a test is watching or has asked for failure.
#include "malloc_shim.h"

#include <cerrno>

extern "C" void *__real_malloc(size_t n);

namespace {
bool g_watching = false;
bool g_failing = false;
int g_fail_errno = 0;
t_malloc_watch g_watch;
} // namespace

extern "C" void *__wrap_malloc(size_t n) {
    if (g_failing) {
        errno = g_fail_errno;
        return nullptr;
    }
    if (g_watching) {
        if (g_watch.calls < k_malloc_watch_max)
            g_watch.sizes[g_watch.calls] = n;
        g_watch.calls++;
    }
    return __real_malloc(n);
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
