/* SPDX-License-Identifier: MIT */
/* The format's reader under the name it was installed by at first. It is
 * C++17 (zo_spec.hpp); a C caller includes zo.h. */
#ifndef ZO_SPEC_H
#define ZO_SPEC_H

#ifndef __cplusplus
#error "zo_spec.h is the C++17 header zo_spec.hpp under its first name; C callers include zo.h"
#else
#include "zo_spec.hpp"
#endif

#endif
