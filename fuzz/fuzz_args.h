/* SPDX-License-Identifier: MIT */
/* Argument lists for the fuzz targets: one typed value per entry of a scan,
 * chosen by a seed and the position, so every call of one input gets the
 * same values; or set one by one by a generator that picks its own. */
#ifndef FUZZ_ARGS_H
#define FUZZ_ARGS_H

#include "fuzz_scan.h"

typedef union u_arg_value {
    int i; /* ARG_INT, ARG_COUNT */
    unsigned u;
    unsigned long long u64;
    const char *s;
    const void *p;
} t_arg_value;

/* One value for each entry of scan, from the pools. */
void fuzz_arg_values(const t_scan *scan, unsigned seed, t_arg_value *values);

/* Calls leaf with the arguments the scan lists, one typed value at a time:
 * each instance has a fixed signature, so every va_arg in the engine reads
 * the type passed. leaf is a generic lambda taking (auto... args). */
template <typename L, typename... A>
__attribute__((noinline)) int fuzz_with_args(const t_scan *scan, const t_arg_value *values, int i,
                                             const L &leaf, A... args) {
    if constexpr (sizeof...(A) < FUZZ_MAX_ARGS) {
        if (i < scan->count) {
            const t_arg_value v = values[i];
            switch (scan->types[i]) {
            case ARG_INT:
            case ARG_COUNT:
                return fuzz_with_args(scan, values, i + 1, leaf, args..., v.i);
            case ARG_UINT:
                return fuzz_with_args(scan, values, i + 1, leaf, args..., v.u);
            case ARG_U64:
                return fuzz_with_args(scan, values, i + 1, leaf, args..., v.u64);
            // A string and a pointer travel as one type, a void pointer,
            // which va_arg may read as a pointer to char: a fifth type would
            // multiply the instances of every target by (5/4)^FUZZ_MAX_ARGS.
            case ARG_STR:
                return fuzz_with_args(scan, values, i + 1, leaf, args..., (const void *)v.s);
            case ARG_PTR:
                return fuzz_with_args(scan, values, i + 1, leaf, args..., v.p);
            case ARG_NONE:
                break;
            }
        }
    }
    return leaf(args...);
}

#endif
