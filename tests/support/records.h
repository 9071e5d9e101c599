/* SPDX-License-Identifier: MIT */
// A record for the engine's public steps, built by hand: every field zero
// but the flags, the conversion and the modifier given.
#ifndef ZO_TEST_RECORDS_H
#define ZO_TEST_RECORDS_H

#include "zo_record.h"

#include <cstring>

inline t_fmt record_with(const char *flags, char conv = '\0', const char *modifier = "") {
    t_fmt r;
    memset(&r, 0, sizeof r);
    strncpy(r.flags, flags, sizeof r.flags - 1);
    r.conv = conv;
    strncpy(r.modifier, modifier, sizeof r.modifier - 1);
    return r;
}

#endif
