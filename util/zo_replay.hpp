// SPDX-License-Identifier: MIT
/* The replays of a plan, defined in the library (format/plan.cpp) and
 * called from zo.hpp. */
#ifndef ZO_REPLAY_HPP
#define ZO_REPLAY_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_plan.hpp"

/* The replays, in the library: the steps of a clean plan of format over
 * args, which holds one value for each argument the format takes, in order.
 * Each returns the text's length, or -1 with errno as its C function does. */
#ifdef __cplusplus
extern "C" {
#endif
/* Built with the library's hidden visibility, yet called from zo.hpp. */
#pragma GCC visibility push(default)
/* At most size - 1 bytes and a terminator into buf, as zo_snprintf. */
int zo_plan_snprintf(char *buf, size_t size, const char *format, const t_plan_step *steps,
                     uint32_t count, const t_fmt_arg *args);
/* At most size bytes into buf and no terminator (std::format_to_n). */
int zo_plan_store(char *buf, size_t size, const char *format, const t_plan_step *steps,
                  uint32_t count, const t_fmt_arg *args);
/* One write of the whole text, as zo_dprintf. */
int zo_plan_dprintf(int fd, const char *format, const t_plan_step *steps, uint32_t count,
                    const t_fmt_arg *args);
#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
