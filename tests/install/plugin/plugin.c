/* SPDX-License-Identifier: MIT */
/* A user's own shared object with libzo.a linked into it, which links only
 * when the archive's code is position-independent. */
#include <stddef.h>
#include <zo.h>

int plugin_describe(char *buf, size_t size, int value) {
    return zo_snprintf(buf, size, "plugin %d %#x {gre}ok{eoc}", value, value);
}
