/* SPDX-License-Identifier: MIT */
/* A seedable generator of fuzz inputs for the differential targets, so that
 * a counted run outside libFuzzer sees the same cases for the same seed. */
#ifndef FUZZ_GEN_H
#define FUZZ_GEN_H

#include <stddef.h>
#include <stdint.h>

/* Longest input fuzz_gen_input writes, its terminator included. */
#define FUZZ_GEN_MAX 1024

/* Where the choices come from: a splitmix64 state, or, when bytes is set,
 * the bytes of a fuzzer's input in order (0 once they run out). */
typedef struct s_draw {
    uint64_t state;
    const uint8_t *bytes;
    size_t left;
} t_draw;

/* A number below n (n > 0). */
unsigned fuzz_draw(t_draw *d, unsigned n);

/* FUZZ_GEN_CLEAN: only what draws no warning (flags the row takes, no
 * conflicting pair, a modifier the letter takes, no letter without a row, no
 * specification cut short); FUZZ_GEN_ANY: the whole language and its
 * mistakes. */
enum { FUZZ_GEN_CLEAN, FUZZ_GEN_ANY };

/* One input as the targets read it: an argument seed byte, then a format of
 * literal runs, specifications and colour tags. Returns its length (without
 * the terminator it also writes). */
size_t fuzz_gen_input(t_draw *d, int mode, uint8_t *out);

#endif
