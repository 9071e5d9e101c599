/* SPDX-License-Identifier: MIT */
/* The entry points of the frozen engine (fuzz/frozen/, the engine as it stood
 * before its rebuild) under their frozen_ names, for the differential target. */
#ifndef FUZZ_FROZEN_H
#define FUZZ_FROZEN_H

#include <stdarg.h>

extern "C" {
int frozen_zo_vasprintf(char **ret, const char *format, va_list ap);
int frozen_zo_vdprintf(int fd, const char *format, va_list ap);
}

#endif
