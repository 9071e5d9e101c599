/* SPDX-License-Identifier: MIT */
// Malloc shim for unit tests: the unit binary links with --wrap=malloc and
// --wrap=calloc, so the library's allocations can be watched or made to fail.
#ifndef ZO_TEST_MALLOC_SHIM_H
#define ZO_TEST_MALLOC_SHIM_H

#include <cstddef>

constexpr int k_malloc_watch_max = 32;

struct t_malloc_watch {
    int calls;                        // every call while watching, even past the record
    size_t sizes[k_malloc_watch_max]; // sizes asked for, in order
};

void malloc_watch_start();
t_malloc_watch malloc_watch_stop();

// From now on in this process every malloc fails, leaving errno at err (0 allowed).
void malloc_fail_all(int err);

#endif
