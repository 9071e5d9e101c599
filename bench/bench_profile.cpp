// SPDX-License-Identifier: MIT
// zo_profile: one workload of zo_bench run a given number of times by one
// library, for a profiler; callgrind counts the instructions of each call:
//   valgrind --tool=callgrind build/bin/zo_profile int_mix zo 100000
// Libraries: zo libc fmt stb zo.hpp zo.comp fmt.comp, or zo_snprintf snprintf
// format_to_n stbsp_snprintf zo::format_to_n zo.comp_to_n fmt.comp_to for the
// bounded calls.
// The workload is checked first, as in zo_bench. `zo_profile --check` checks
// every workload and exits (make test runs it).
#include "bench.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The row's call for the library name, or null.
static t_call call_named(const t_row &row, const char *name) {
    for (int lib = 0; lib < LIB_COUNT; lib++) {
        if (strcmp(g_lib_names[lib], name) == 0)
            return row.call[lib];
        if (strcmp(g_bounded_names[lib], name) == 0)
            return row.bounded[lib];
    }
    return nullptr;
}

// Stops the process at the first workload whose texts differ.
static int check_all(const std::vector<t_row> &rows) {
    for (t_row row : rows)
        bench_check(&row);
    printf("all %zu workloads give the same text in every library and way\n", rows.size());
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "--check") == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        return check_all(bench_workloads(devnull));
    }
    if (argc != 4) {
        fprintf(stderr, "usage: %s <workload> <library> <calls>\n", argv[0]);
        return 2;
    }
    int devnull = open("/dev/null", O_WRONLY);
    std::vector<t_row> rows = bench_workloads(devnull);
    long calls = atol(argv[3]);
    for (t_row &row : rows) {
        t_call call = call_named(row, argv[2]);
        if (row.name != argv[1] || !call)
            continue;
        bench_check(&row);
        int variant = 0;
        for (long i = 0; i < calls; i++) {
            call(&row, variant, nullptr);
            if (++variant == row.variants)
                variant = 0;
        }
        return 0;
    }
    fprintf(stderr, "%s: no workload %s for library %s\n", argv[0], argv[1], argv[2]);
    return 2;
}
