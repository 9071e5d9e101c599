/* SPDX-License-Identifier: MIT */
/* The differential check of one input, shared by the libFuzzer target and
 * the counted run: the library's engine against the frozen one. */
#ifndef FUZZ_DIFF_H
#define FUZZ_DIFF_H

#include <stddef.h>
#include <stdint.h>

/* argv: to start the process again when its environment would make the
 * engines differ. */
void fuzz_diff_init(char **argv);
/* 1 when the input was compared (every entry point agreed; any difference
 * aborts with a report on descriptor 2), 0 when it was skipped as too slow. */
int fuzz_diff_one(const uint8_t *data, size_t size);

#endif
