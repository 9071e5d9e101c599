/* SPDX-License-Identifier: MIT */
/* The differential of the replay, shared by the libFuzzer target and the
 * counted run: a format planned at run time and replayed over an array of
 * its arguments, against the C road's zo_vasprintf and zo_vsnprintf. */
#ifndef FUZZ_REPLAY_H
#define FUZZ_REPLAY_H

#include <stddef.h>
#include <stdint.h>

/* The known faults, each a kind of format that is held back unless the
 * environment holds FUZZ_CHECK_KNOWN=1. */
enum { FUZZ_KNOWN_EMITTED_STAR, FUZZ_KNOWN_COUNT };

enum { PROBLEMS = 16 }; /* room for every ZO_PROBLEM_* */

/* What became of the inputs of a run. refused: by the plan's problem
 * (ZO_PROBLEM_*, a refusal the C road confirmed). */
typedef struct s_tally {
    unsigned long long agreed;
    unsigned long long skipped; /* too slow to run */
    unsigned long long refused[PROBLEMS];
    unsigned long long held[FUZZ_KNOWN_COUNT];
    uint8_t at_run_time; /* the plans were made as the C functions take a call */
} t_tally;

void fuzz_replay_init(void);
/* Any difference aborts with a report on descriptor 2. */
void fuzz_replay_one(const uint8_t *data, size_t size, t_tally *tally);
/* The tally as lines on descriptor 2, each opening with label. */
void fuzz_replay_report(const char *label, const t_tally *tally);

#endif
