// SPDX-License-Identifier: MIT
/* The replays of a plan and the steps they are made of, defined in the
 * library (format/plan.cpp) and called from zo.hpp: the loop over a plan's
 * steps, and zo.hpp's unrolled plans, call the same step functions. */
#ifndef ZO_REPLAY_HPP
#define ZO_REPLAY_HPP

#include <stddef.h>
#include <stdint.h>

#include "zo_plan.hpp"
#include "zo_text.h"

/* Moves a text of len bytes at data into a block of at least cap bytes that
 * owner keeps, the piece stored after them, and returns the block
 * (zo_plan_call_grow); the text never writes its last byte, which may
 * be the owner's terminator. Null when owner cannot hold that many, and the
 * call then fails as one whose text would not fit an int. */
typedef t_text_grow t_plan_grow;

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

/* The steps, one call each: what a replay does for a literal (its run of
 * the format), a tag (pick: the int of {ran}), a bare specification (its
 * argument) and any other valid one (its '*' values, read when its how says
 * it takes them, and its argument). A skip reads nothing. */
void zo_plan_step_literal(t_text *t, const char *run, size_t len);
void zo_plan_step_tag(t_text *t, const t_plan_step *step, int32_t pick);
void zo_plan_step_bare(t_text *t, const t_plan_step *step, t_fmt_arg a);
/* zo_plan_step_bare of a step that takes a string, or an int. */
void zo_plan_step_bare_string(t_text *t, const char *s);
void zo_plan_step_bare_int(t_text *t, const t_plan_step *step, t_fmt_arg a);
void zo_plan_step_spec(t_text *t, const t_plan_step *step, int32_t width, int32_t precision,
                       t_fmt_arg a);
/* Whether tags add nothing (NO_COLOR): for a step that holds its tag's
 * sequence, as an unrolled plan's does. */
int zo_plan_colors_off(void);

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

/* Where a replay stands, for the text's look-ahead (t_text_ahead): the step
 * being written and the end of the plan. */
typedef struct s_plan_at {
    const t_plan_step *field;
    const t_plan_step *end;
} t_plan_at;

namespace zo {
/* The text's look-ahead over a t_plan_at: the least the steps after the
 * field add. One instance, in the library, of its own stamp: a program whose
 * headers hash otherwise (other rows, another text) fails to link. */
template <uint16_t Stamp> struct __attribute__((visibility("default"))) t_plan_linked {
    static size_t least(const void *at);
};
extern template struct t_plan_linked<ZO_PLAN_STAMP>;
} // namespace zo

#endif
