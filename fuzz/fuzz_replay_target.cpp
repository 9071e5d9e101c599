// SPDX-License-Identifier: MIT
/* Fuzz target: the replay of a plan made at run time against the C road, on
 * arbitrary formats (first byte: the argument seed). */
#include "fuzz_replay.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_replay_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_tally tally = {}; /* the run's figures are libFuzzer's */
    fuzz_replay_one(data, size, &tally);
    return 0;
}
