// SPDX-License-Identifier: MIT
/* The value pools of the fuzz targets' arguments: signs, extremes, zero, and
 * strings that look like formats or escape sequences. */
#include "fuzz_args.h"

#include <limits.h>
#include <stdint.h>

// Turns a scan's list of argument types into concrete values. fuzz_arg_values walks the list and
// arg_value picks from the constant pool matching each type. Nothing is stored between calls, so
// the same scan and seed give the same values again.
static const int g_ints[] = {0, 1, -1, 42, -42, 255, 321, INT_MAX, INT_MIN, 7};
/* '*' values stay small: a gigabyte field is slow, not interesting. */
static const int g_counts[] = {0, 1, -1, 5, 12, -30, INT_MIN, 64, 3};
static const unsigned g_uints[] = {0, 1, 8, 255, 298, 0x80000000u, 0xffffffffu};
// 4294967296 and 4294967297 have low halves 0 and 1, so a read cut to 32 bits shows up as a wrong
// number.
static const unsigned long long g_u64s[] = {
    0, 1, 4294967296ull, 4294967297ull, 0x8000000000000000ull, ~0ull};
static const uintptr_t g_pointers[] = {0,           1,           0xff,
                                       0x80000000u, UINTPTR_MAX, (uintptr_t)0x123456789abcdefull};
static const char g_long_text[] = "a long argument that is longer than most fields, so that "
                                  "widths and precisions cut or pad it in every way";
static const char *const g_strs[] = {"",   "hello", "%d{red}%",  "-ab",     "+",
                                     " y", 0,       g_long_text, "\033[31m"};

// Pool must be a real array, since sizeof counts its entries. Unsigned arithmetic keeps the index
// in range even on wraparound: seed 5, position 2 in g_ints gives 19 % 10 = 9, the value 7.
#define PICK(pool, seed, i) (pool[((seed) + (unsigned)(i)*7u) % (sizeof pool / sizeof pool[0])])

static t_arg_value arg_value(t_arg type, unsigned seed, int i) {
    t_arg_value v = {};
    switch (type) {
    case ARG_INT:
        v.i = PICK(g_ints, seed, i);
        break;
    case ARG_COUNT:
        v.i = PICK(g_counts, seed, i);
        break;
    case ARG_UINT:
        v.u = PICK(g_uints, seed, i);
        break;
    case ARG_U64:
        v.u64 = PICK(g_u64s, seed, i);
        break;
    case ARG_STR:
        v.s = PICK(g_strs, seed, i);
        break;
    case ARG_PTR:
        v.p = (const void *)PICK(g_pointers, seed, i);
        break;
    case ARG_NONE:
        break;
    }
    return v;
}

// The caller provides room for scan->count values.
void fuzz_arg_values(const t_scan *scan, unsigned seed, t_arg_value *values) {
    for (int i = 0; i < scan->count; i++)
        values[i] = arg_value(scan->types[i], seed, i);
}
