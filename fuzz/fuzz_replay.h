/* SPDX-License-Identifier: MIT */
/* The differential of the replay, shared by the libFuzzer target and the
 * counted run: a format planned at run time, and as zo.hpp plans it while
 * compiling, replayed over an array of its arguments, against the C road's
 * zo_vasprintf and zo_vsnprintf. */
#ifndef FUZZ_REPLAY_H
#define FUZZ_REPLAY_H

#include <stddef.h>
#include <stdint.h>

enum { PROBLEMS = 16 }; /* room for every ZO_PROBLEM_* */

/* What became of the plans of one kind. refused: by the plan's problem
 * (ZO_PROBLEM_*), each a refusal the C road confirmed. */
typedef struct s_plan_tally {
    unsigned long long agreed;
    unsigned long long refused[PROBLEMS];
} t_plan_tally;

/* What became of the inputs of a run: planned[1] at run time, planned[0]
 * as while compiling. */
typedef struct s_tally {
    t_plan_tally planned[2];
    unsigned long long skipped; /* too slow to run */
} t_tally;

void fuzz_replay_init(void);
/* Any difference aborts with a report on descriptor 2. */
void fuzz_replay_one(const uint8_t *data, size_t size, t_tally *tally);
/* The tally as lines on descriptor 2, each opening with label. */
void fuzz_replay_report(const char *label, const t_tally *tally);

#endif
