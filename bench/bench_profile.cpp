// zo_profile: one workload of zo_bench run a given number of times by one
// library, for a profiler; callgrind counts the instructions of each call:
//   valgrind --tool=callgrind build/bin/zo_profile int_mix zo 100000
// Libraries: zo libc fmt stb. The workload is checked first, as in zo_bench.
#include "bench.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int lib_named(const char *name) {
    for (int lib = 0; lib < LIB_COUNT; lib++)
        if (strcmp(g_lib_names[lib], name) == 0)
            return lib;
    return -1;
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <workload> <library> <calls>\n", argv[0]);
        return 2;
    }
    int devnull = open("/dev/null", O_WRONLY);
    std::vector<t_row> rows = bench_workloads(devnull);
    int lib = lib_named(argv[2]);
    long calls = atol(argv[3]);
    for (t_row &row : rows) {
        if (row.name != argv[1] || lib < 0 || !row.call[lib])
            continue;
        bench_check(&row);
        int variant = 0;
        for (long i = 0; i < calls; i++) {
            row.call[lib](&row, variant, nullptr);
            if (++variant == row.variants)
                variant = 0;
        }
        return 0;
    }
    fprintf(stderr, "%s: no workload %s for library %s\n", argv[0], argv[1], argv[2]);
    return 2;
}
