/* SPDX-License-Identifier: MIT */
/* The format's reader under the name it was installed by at first: the
 * header itself is zo_spec.hpp (C++17). */
#ifndef ZO_SPEC_H
#define ZO_SPEC_H

#include "zo_spec.hpp"

#endif
