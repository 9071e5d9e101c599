// SPDX-License-Identifier: MIT
// Counting wrappers around the C allocator; see heap_count.h. Sizes are the
// usable sizes, so a block is counted the same when taken and when freed.
#include "heap_count.h"

#include <malloc.h>

extern "C" void *__real_malloc(size_t n);
extern "C" void *__real_calloc(size_t count, size_t n);
extern "C" void *__real_realloc(void *p, size_t n);
extern "C" void __real_free(void *p);

namespace {
t_heap g_heap;
}

static void *counted(void *p) {
    if (p) {
        g_heap.blocks++;
        g_heap.bytes += (long)malloc_usable_size(p);
    }
    return p;
}

static void uncounted(void *p) {
    if (p) {
        g_heap.blocks--;
        g_heap.bytes -= (long)malloc_usable_size(p);
    }
}

extern "C" void *__wrap_malloc(size_t n) {
    return counted(__real_malloc(n));
}

extern "C" void *__wrap_calloc(size_t count, size_t n) {
    return counted(__real_calloc(count, n));
}

// A failed realloc keeps the old block; a successful one may move it.
extern "C" void *__wrap_realloc(void *p, size_t n) {
    long old_bytes = p ? (long)malloc_usable_size(p) : 0;
    void *q = __real_realloc(p, n);
    if (!q && n != 0)
        return q;
    g_heap.blocks += (q != nullptr) - (p != nullptr);
    g_heap.bytes += (q ? (long)malloc_usable_size(q) : 0) - old_bytes;
    return q;
}

extern "C" void __wrap_free(void *p) {
    uncounted(p);
    __real_free(p);
}

t_heap heap_now() {
    return g_heap;
}
