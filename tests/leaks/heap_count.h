/* SPDX-License-Identifier: MIT */
// Live heap of the leak tests: the binary links with --wrap for malloc,
// calloc, realloc and free, so every block the library takes is counted.
#ifndef ZO_TEST_HEAP_COUNT_H
#define ZO_TEST_HEAP_COUNT_H

#include <cstddef>

struct t_heap {
    long blocks; // allocated and not yet freed
    long bytes;  // their usable sizes
};

t_heap heap_now();

#endif
