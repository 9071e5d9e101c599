// SPDX-License-Identifier: MIT
/* The differential check on a counted number of generated inputs, outside
 * libFuzzer: the same seed gives the same cases.
 *   fuzz_diff_count [cases] [seed]   (default: 100000 cases, seed 1)
 * Prints how many cases agreed and how many were skipped as too slow; any
 * disagreement aborts with a report. */
#include "fuzz_diff.h"
#include "fuzz_gen.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    unsigned long long cases = argc > 1 ? strtoull(argv[1], 0, 10) : 100000;
    unsigned long long seed = argc > 2 ? strtoull(argv[2], 0, 10) : 1;
    fuzz_diff_init(argv);
    uint64_t state = seed;
    unsigned long long agreed = 0, skipped = 0;
    uint8_t input[FUZZ_GEN_MAX];
    while (agreed < cases) {
        size_t size = fuzz_gen_input(&state, input);
        if (fuzz_diff_one(input, size + 1))
            agreed++;
        else
            skipped++;
    }
    fprintf(stderr, "fuzz_diff_count: seed %llu: %llu cases agreed, %llu skipped\n", seed, agreed,
            skipped);
    return 0;
}
