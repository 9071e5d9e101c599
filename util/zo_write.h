/* SPDX-License-Identifier: MIT */
/* The library's one write loop, shared by the descriptor writers and the
 * zo_printf family; not part of the installed interface. */
#ifndef ZO_WRITE_H
#define ZO_WRITE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes all len bytes to fd (one write in the normal case, also for 0
 * bytes): 0 with errno as it was, or -1 with errno from the write that
 * failed. */
int zo_write_all(int fd, const char *data, size_t len);

#ifdef __cplusplus
}
#endif

#endif
