#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the differential check on a counted number of generated cases, split
# over parallel processes with seeds 1..jobs, and prints the total that
# agreed. Fails on the first difference (its report is in the log).
#   fuzz/count.sh [cases] [jobs]   (default: 1000000 cases, 4 jobs)
# Builds in FUZZ_BUILD (build-fuzz), as fuzz/run.sh does.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
cases="${1:-1000000}"
jobs="${2:-4}"

fuzz_configure
cmake --build "$build" -j "${JOBS:-2}" --target fuzz_diff_count

pids=()
for seed in $(seq 1 "$jobs"); do
    share=$((cases / jobs + (seed <= cases % jobs ? 1 : 0)))
    "$build/fuzz_diff_count" "$share" "$seed" 2>"$build/fuzz_diff_count.$seed.log" &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
done
agreed=0
for seed in $(seq 1 "$jobs"); do
    log="$build/fuzz_diff_count.$seed.log"
    if grep -q "cases agreed" "$log"; then
        agreed=$((agreed + $(sed -n 's/.*: \([0-9]*\) cases agreed.*/\1/p' "$log")))
    else
        echo "seed $seed: DIFFERENCE (log: $log)"
        head -n 20 "$log"
    fi
done
echo "fuzz_diff_count: $agreed cases agreed over seeds 1..$jobs"
exit $status
