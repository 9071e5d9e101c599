// SPDX-License-Identifier: MIT
/* Fuzz target: the library's engine against the frozen one on arbitrary
 * formats (first byte: the argument seed). */
#include "fuzz_diff.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
    fuzz_diff_init(*argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_diff_one(data, size);
    return 0;
}
