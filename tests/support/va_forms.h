/* SPDX-License-Identifier: MIT */
// The argument-list forms of the zo_printf family called like the variadic
// ones, so that a table of cases can run each entry point the same way.
#ifndef ZO_TEST_VA_FORMS_H
#define ZO_TEST_VA_FORMS_H

#include "zo.h"

#include <cstdarg>

inline int via_vdprintf(int fd, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vdprintf(fd, format, ap);
    va_end(ap);
    return n;
}

inline int via_vasprintf(char **ret, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vasprintf(ret, format, ap);
    va_end(ap);
    return n;
}

#endif
