#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the replay's differential on a counted number of generated cases, split
# over parallel processes with seeds 1..jobs, and prints the total that
# agreed and the time it took. Fails on the first difference (its report is
# in the log).
#   fuzz/count.sh [cases] [jobs]   (default: 1000000 cases, 4 jobs)
# Builds in FUZZ_BUILD (build-fuzz), as fuzz/run.sh does.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
cases="${1:-1000000}"
jobs="${2:-4}"

fuzz_configure
cmake --build "$build" -j "${JOBS:-2}" --target fuzz_replay_count

start=$(date +%s)
pids=()
for seed in $(seq 1 "$jobs"); do
    share=$((cases / jobs + (seed <= cases % jobs ? 1 : 0)))
    "$build/fuzz_replay_count" "$share" "$seed" 2>"$build/fuzz_replay_count.$seed.log" &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
done
for seed in $(seq 1 "$jobs"); do
    log="$build/fuzz_replay_count.$seed.log"
    if ! grep -q "cases agreed" "$log"; then
        echo "seed $seed: DIFFERENCE (log: $log)"
        head -n 20 "$log"
    fi
done
# Each line of a log is "...: seed S: N what": the N of each what summed.
cat "$build"/fuzz_replay_count.*.log | awk -v jobs="$jobs" -v took="$(($(date +%s) - start))" '
    /^fuzz_replay_count: seed [0-9]+: [0-9]+ / {
        n = $4; what = $0; sub(/^[^:]*: [^:]*: [0-9]+ /, "", what)
        if (!(what in sum)) order[++kinds] = what
        sum[what] += n
    }
    END {
        for (k = 1; k <= kinds; k++) printf "fuzz_replay_count: %d %s\n", sum[order[k]], order[k]
        printf "fuzz_replay_count: seeds 1..%d in %d s\n", jobs, took
    }'
exit $status
