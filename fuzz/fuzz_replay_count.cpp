// SPDX-License-Identifier: MIT
/* The differential of the replay on a counted number of generated inputs,
 * outside libFuzzer: the same seed gives the same cases.
 *   fuzz_replay_count [cases] [seed]   (default: 100000 cases, seed 1)
 * Three inputs in four draw no warning, so that zo.hpp's planner while
 * compiling takes them too; the rest use the whole language. Runs until
 * cases inputs planned at run time agreed, then prints what became of every
 * input; any difference aborts with a report. */
#include "fuzz_gen.h"
#include "fuzz_replay.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    unsigned long long cases = argc > 1 ? strtoull(argv[1], 0, 10) : 100000;
    unsigned long long seed = argc > 2 ? strtoull(argv[2], 0, 10) : 1;
    fuzz_replay_init();
    t_draw draw = {seed, 0, 0};
    t_tally tally = {};
    uint8_t input[FUZZ_GEN_MAX];
    while (tally.planned[1].agreed < cases) {
        int mode = fuzz_draw(&draw, 4) < 3 ? FUZZ_GEN_CLEAN : FUZZ_GEN_ANY;
        size_t size = fuzz_gen_input(&draw, mode, input);
        fuzz_replay_one(input, size + 1, &tally);
    }
    char label[64];
    snprintf(label, sizeof label, "fuzz_replay_count: seed %llu", seed);
    fuzz_replay_report(label, &tally);
    return 0;
}
