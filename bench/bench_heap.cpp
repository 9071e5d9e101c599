// SPDX-License-Identifier: MIT
// zo_heap: the most heap that one zo call holds at once, per workload, beside
// the length of the text it makes. The binary links with --wrap=malloc,calloc,
// realloc,free, so every allocation that libzo makes passes the counter here;
// zo_bench has no such wrapper, which would slow libzo's calls alone.
#include "bench.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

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

static void heap_track_start(void) {
    g_heap.live = 0;
    g_heap.peak = 0;
    g_heap.on = true;
}

static size_t heap_track_stop(void) {
    g_heap.on = false;
    return (size_t)g_heap.peak;
}

// Limit on the peak: about three times the text, and a small fixed part that
// only short texts notice.
static const double k_heap_per_byte = 3.0;
static const size_t k_heap_fixed = 512;

// Measured on the row's first argument set; keeps the largest peak over
// text seen in *worst.
static bool print_peak(const t_row &row, double *worst) {
    std::string text;
    row.call[LIB_ZO](&row, 0, &text);
    heap_track_start();
    row.call[LIB_ZO](&row, 0, nullptr);
    size_t peak = heap_track_stop();
    double n = (double)text.size();
    bool met = (double)peak <= k_heap_per_byte * n + (double)k_heap_fixed;
    if (n >= 1024 && (double)peak / n > *worst)
        *worst = (double)peak / n;
    printf("%-18s | %12zu | %12zu | %7.2f | %s\n", row.name.c_str(), text.size(), peak,
           n > 0 ? (double)peak / n : 0.0, met ? "met" : "MISSED");
    return met;
}

int main(void) {
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull < 0) {
        perror("zo_heap: /dev/null");
        return 1;
    }
    std::vector<t_row> rows = bench_workloads(devnull);
    printf("Peak heap of one zo call (limit 3 x text + %zu bytes)\n", k_heap_fixed);
    printf("%-18s | %12s | %12s | %7s |\n", "workload", "text bytes", "peak bytes", "ratio");
    bool all = true;
    double worst = 0;
    for (t_row &row : rows) {
        bench_check(&row);
        all = print_peak(row, &worst) && all;
    }
    printf("target: peak heap of one zo call at most 3 x text + %zu bytes on every workload "
           "(worst %.2f x text of 1 KB or more): %s\n",
           k_heap_fixed, worst, all ? "met" : "MISSED");
    close(devnull);
    return all ? 0 : 1;
}
