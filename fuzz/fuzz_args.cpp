// SPDX-License-Identifier: MIT
/* The value pools of the fuzz targets' arguments: signs, extremes, zero, and
 * strings that look like formats or escape sequences. */
#include "fuzz_args.h"

#include <limits.h>

static const int g_ints[] = {0, 1, -1, 42, -42, 255, 321, INT_MAX, INT_MIN, 7};
/* '*' values stay small: a gigabyte field is slow, not interesting. */
static const int g_counts[] = {0, 1, -1, 5, 12, -30, INT_MIN, 64, 3};
static const unsigned g_uints[] = {0, 1, 8, 255, 298, 0x80000000u, 0xffffffffu};
static const unsigned long long g_u64s[] = {
    0, 1, 4294967296ull, 4294967297ull, 0x8000000000000000ull, ~0ull};
static const char g_long_text[] = "a long argument that is longer than most fields, so that "
                                  "widths and precisions cut or pad it in every way";
static const char *const g_strs[] = {"",   "hello", "%d{red}%",  "-ab",     "+",
                                     " y", 0,       g_long_text, "\033[31m"};

#define PICK(pool, seed, i) (pool[((seed) + (unsigned)(i)*7u) % (sizeof pool / sizeof pool[0])])

int fuzz_arg_int(unsigned seed, int i) {
    return PICK(g_ints, seed, i);
}

int fuzz_arg_count(unsigned seed, int i) {
    return PICK(g_counts, seed, i);
}

unsigned fuzz_arg_uint(unsigned seed, int i) {
    return PICK(g_uints, seed, i);
}

unsigned long long fuzz_arg_u64(unsigned seed, int i) {
    return PICK(g_u64s, seed, i);
}

const char *fuzz_arg_str(unsigned seed, int i) {
    return PICK(g_strs, seed, i);
}
