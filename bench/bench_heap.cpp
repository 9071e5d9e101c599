// Heap counter for the benchmark: zo_bench links with --wrap=malloc,calloc,
// realloc,free, so every allocation made by libzo and by this binary's own
// code passes here (those inside shared libraries do not).
#include "bench.h"

#include <malloc.h>
#include <stdlib.h>

extern "C" {
void *__real_malloc(size_t n);
void *__real_calloc(size_t count, size_t n);
void *__real_realloc(void *p, size_t n);
void __real_free(void *p);
}

struct t_heap_count {
    bool on;
    long live; // may dip below zero when blocks from before start are freed
    long peak;
};

// Benchmark-only state: the counter the wrappers share.
static t_heap_count g_heap;

static void heap_add(void *p) {
    if (!g_heap.on || !p)
        return;
    g_heap.live += (long)malloc_usable_size(p);
    if (g_heap.live > g_heap.peak)
        g_heap.peak = g_heap.live;
}

static void heap_sub(void *p) {
    if (g_heap.on && p)
        g_heap.live -= (long)malloc_usable_size(p);
}

extern "C" void *__wrap_malloc(size_t n) {
    void *p = __real_malloc(n);
    heap_add(p);
    return p;
}

extern "C" void *__wrap_calloc(size_t count, size_t n) {
    void *p = __real_calloc(count, n);
    heap_add(p);
    return p;
}

// A block that moves is held twice while it is copied; one that grows in
// place is not.
extern "C" void *__wrap_realloc(void *p, size_t n) {
    long before = p && g_heap.on ? (long)malloc_usable_size(p) : 0;
    void *q = __real_realloc(p, n);
    if (!q || !g_heap.on)
        return q;
    if (q == p)
        g_heap.live -= before;
    heap_add(q);
    if (q != p)
        g_heap.live -= before;
    return q;
}

extern "C" void __wrap_free(void *p) {
    heap_sub(p);
    __real_free(p);
}

void heap_track_start(void) {
    g_heap.live = 0;
    g_heap.peak = 0;
    g_heap.on = true;
}

size_t heap_track_stop(void) {
    g_heap.on = false;
    return (size_t)g_heap.peak;
}
