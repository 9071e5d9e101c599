/* SPDX-License-Identifier: MIT */
/* Argument lists for the fuzz targets: one typed value per entry of a scan,
 * chosen by a seed and the position, so every call of one input gets the
 * same values. */
#ifndef FUZZ_ARGS_H
#define FUZZ_ARGS_H

#include "fuzz_scan.h"

int fuzz_arg_int(unsigned seed, int i);
int fuzz_arg_count(unsigned seed, int i); /* a '*' value: small, so fields stay quick */
unsigned fuzz_arg_uint(unsigned seed, int i);
unsigned long long fuzz_arg_u64(unsigned seed, int i);
const char *fuzz_arg_str(unsigned seed, int i);

/* Calls leaf with the arguments the scan lists, one typed value at a time:
 * each instance has a fixed signature, so every va_arg in the engine reads
 * the type passed. leaf is a generic lambda taking (auto... args). */
template <typename L, typename... A>
__attribute__((noinline)) int fuzz_with_args(const t_scan *scan, unsigned seed, int i,
                                             const L &leaf, A... args) {
    if constexpr (sizeof...(A) < FUZZ_MAX_ARGS) {
        if (i < scan->count) {
            switch (scan->types[i]) {
            case ARG_INT:
                return fuzz_with_args(scan, seed, i + 1, leaf, args..., fuzz_arg_int(seed, i));
            case ARG_COUNT:
                return fuzz_with_args(scan, seed, i + 1, leaf, args..., fuzz_arg_count(seed, i));
            case ARG_UINT:
                return fuzz_with_args(scan, seed, i + 1, leaf, args..., fuzz_arg_uint(seed, i));
            case ARG_U64:
                return fuzz_with_args(scan, seed, i + 1, leaf, args..., fuzz_arg_u64(seed, i));
            case ARG_STR:
                return fuzz_with_args(scan, seed, i + 1, leaf, args..., fuzz_arg_str(seed, i));
            case ARG_NONE:
                break;
            }
        }
    }
    return leaf(args...);
}

#endif
