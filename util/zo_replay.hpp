// SPDX-License-Identifier: MIT
/* The replays of a plan, defined in the library (format/plan.cpp) and
 * called from zo.hpp. */
#ifndef ZO_REPLAY_HPP
#define ZO_REPLAY_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_plan.hpp"

/* Moves a text of len bytes at data into a block of at least cap bytes that
 * owner keeps, and returns the block (zo_plan_call_grow); null when owner
 * cannot hold that many, and the call then fails as one whose text would
 * not fit an int. */
typedef char *(*t_plan_grow)(void *owner, const char *data, size_t len, size_t cap);

/* The replays, in the library: the steps of a clean plan of format over
 * args, which holds one value for each argument the format takes, in order.
 * Each returns the text's length, or -1 with errno as its C function does;
 * a call planned at run time whose arguments do not match its format is
 * refused with EINVAL before anything is read, written or stored. */
#ifdef __cplusplus
extern "C" {
#endif
/* Built with the library's hidden visibility, yet called from zo.hpp. */
#pragma GCC visibility push(default)
/* At most size - 1 bytes and a terminator into buf, as zo_snprintf. */
int zo_plan_call_snprintf(char *buf, size_t size, const t_plan_call *call, const t_plan_step *steps,
                          const t_fmt_arg *args);
/* At most size bytes into buf and no terminator (std::format_to_n); *stored:
 * the bytes stored, also when the call fails with EOVERFLOW. */
int zo_plan_call_store(char *buf, size_t size, size_t *stored, const t_plan_call *call,
                       const t_plan_step *steps, const t_fmt_arg *args);
/* One write of the whole text, as zo_dprintf. */
int zo_plan_call_dprintf(int fd, const t_plan_call *call, const t_plan_step *steps,
                         const t_fmt_arg *args);
/* The whole text into frame (size bytes) while it fits, into a block of
 * owner's beyond, which grow makes and moves the text into; its length. */
int zo_plan_call_grow(t_plan_grow grow, void *owner, char *frame, size_t size,
                      const t_plan_call *call, const t_plan_step *steps, const t_fmt_arg *args);

/* The same over a plan given as its steps. */
int zo_plan_snprintf(char *buf, size_t size, const char *format, const t_plan_step *steps,
                     uint32_t count, const t_fmt_arg *args);
int zo_plan_store(char *buf, size_t size, const char *format, const t_plan_step *steps,
                  uint32_t count, const t_fmt_arg *args);
int zo_plan_dprintf(int fd, const char *format, const t_plan_step *steps, uint32_t count,
                    const t_fmt_arg *args);
#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
