/* SPDX-License-Identifier: MIT */
/* A seedable generator of fuzz inputs for the differential target, so that a
 * counted run outside libFuzzer sees the same cases for the same seed. */
#ifndef FUZZ_GEN_H
#define FUZZ_GEN_H

#include <stddef.h>
#include <stdint.h>

/* Longest input fuzz_gen_input writes, its terminator included. */
#define FUZZ_GEN_MAX 512

/* One input as the target reads it: an argument seed byte, then a format of
 * literal runs, specifications and colour tags, some of them broken. Returns
 * its length (without the terminator it also writes). */
size_t fuzz_gen_input(uint64_t *state, uint8_t *out);

#endif
