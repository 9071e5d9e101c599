// SPDX-License-Identifier: MIT
// Paired rounds: on a shared machine the load moves within seconds, so the
// ratio of two medians taken seconds apart moves with it. Each round here
// times one short batch of every library in turn, in an order that rotates,
// and takes the ratios within the round; the median over the rounds is kept.
#include "bench.h"

#include <algorithm>
#include <time.h>

enum { PAIRED_ROUNDS = 201 };

// About this long per batch: short enough for the load to stay put.
static const double g_batch_ns = 100e3;

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

// Mean ns per call over a batch, the row's argument sets cycled through.
static double batch_ns(const t_row *row, t_call call, long calls) {
    int variant = 0;
    double start = now_ns();
    for (long i = 0; i < calls; i++) {
        call(row, variant, nullptr);
        if (++variant == row->variants)
            variant = 0;
    }
    return (now_ns() - start) / (double)calls;
}

static long batch_calls(const t_row *row, t_call call) {
    long calls = 1;
    while (calls < (1L << 24) && batch_ns(row, call, calls) * (double)calls < g_batch_ns)
        calls *= 2;
    return calls;
}

static double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + (long)v.size() / 2, v.end());
    return v[v.size() / 2];
}

static std::string ratio_key(const t_row &row, const char *const *names, int a, int b) {
    return row.name + "/" + names[a] + "/" + names[b];
}

// Every ratio a/b of one row's calls (row.call or row.bounded, named by names)
// between the libraries that have one.
static void pair_calls(const t_row &row, const t_call *calls, const char *const *names,
                       t_ratios *out) {
    long count[LIB_COUNT];
    for (int lib = 0; lib < LIB_COUNT; lib++)
        count[lib] = calls[lib] ? batch_calls(&row, calls[lib]) : 0;
    std::vector<double> ratios[LIB_COUNT][LIB_COUNT];
    for (int round = 0; round < PAIRED_ROUNDS; round++) {
        double ns[LIB_COUNT];
        for (int i = 0; i < LIB_COUNT; i++) {
            int lib = (round + i) % LIB_COUNT;
            ns[lib] = calls[lib] ? batch_ns(&row, calls[lib], count[lib]) : -1;
        }
        for (int a = 0; a < LIB_COUNT; a++)
            for (int b = 0; b < LIB_COUNT; b++)
                if (ns[a] >= 0 && ns[b] > 0)
                    ratios[a][b].push_back(ns[a] / ns[b]);
    }
    for (int a = 0; a < LIB_COUNT; a++)
        for (int b = 0; b < LIB_COUNT; b++)
            if (!ratios[a][b].empty())
                (*out)[ratio_key(row, names, a, b)] = median(ratios[a][b]);
}

void paired_run(const std::vector<t_row> &rows, t_ratios *out) {
    for (const t_row &row : rows) {
        if (row.scaling)
            continue;
        pair_calls(row, row.call, g_lib_names, out);
        if (row.bounded[LIB_ZO])
            pair_calls(row, row.bounded, g_bounded_names, out);
    }
}

double paired_ratio(const t_ratios &ratios, const t_row &row, const char *const *names, int a,
                    int b) {
    auto it = ratios.find(ratio_key(row, names, a, b));
    return it == ratios.end() ? -1.0 : it->second;
}
