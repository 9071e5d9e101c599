#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and runs each for a bounded time, all at
# once, then a fixed set of generated cases through the replay's differential
# and ZO_COMPILE's differential on cases written for this run (a new seed
# each time, or COMPILED_SEED; ZO_COMPILED_CASES of them, set when the build
# is configured). Fails when any finds a crash, a leak, a broken check or a
# difference.
#   fuzz/run.sh [seconds per target]   (default: $FUZZ_SECONDS or 180)
# FUZZ_BUILD (build-fuzz) holds the build, the working corpora and the logs;
# the seeds in fuzz/corpus/ are only read.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
seconds="${1:-${FUZZ_SECONDS:-180}}"

fuzz_configure
# A seed that changes writes ZO_COMPILE's cases again, and only then.
seed="${COMPILED_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
[ "$(cat "$build/compiled-seed" 2>/dev/null)" = "$seed" ] || echo "$seed" >"$build/compiled-seed"
cmake --build "$build" -j "${JOBS:-2}"

run_target() {
    local target="$1" seeds="$2" work="$build/corpus-$1"
    mkdir -p "$work" "$build/artifacts"
    # -timeout: one input taking seconds is a finding; -rss_limit_mb: so is a
    # runaway allocation.
    "$build/$target" "$work" "$root/fuzz/corpus/$seeds" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" >"$build/$target.log" 2>&1
}

status=0
pids=()
targets=(fuzz_format fuzz_parse fuzz_replay fuzz_libc)
run_target fuzz_format format & pids+=($!)
run_target fuzz_parse parse & pids+=($!)
# fuzz_replay reads the same input shape as fuzz_format: a seed byte, a format.
run_target fuzz_replay format & pids+=($!)
run_target fuzz_libc libc & pids+=($!)
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}"; then
        echo "$target: no finding in ${seconds}s"
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
    else
        status=1
        echo "$target: FINDING (log: $build/$target.log)"
        tail -n 60 "$build/$target.log"
    fi
done
# The generated cases of the replay's differential, the same on every run.
if ! "$build/fuzz_replay_count" "${REPLAY_CASES:-20000}" 1 2>"$build/fuzz_replay_count.log"; then
    status=1
    echo "fuzz_replay_count: FINDING"
fi
tail -n 40 "$build/fuzz_replay_count.log"
# ZO_COMPILE's cases, checked in a few milliseconds; building them took the time.
if ! "$build/fuzz_compiled" 2>"$build/fuzz_compiled.log"; then
    status=1
    echo "fuzz_compiled: FINDING (seed $seed: COMPILED_SEED=$seed fuzz/run.sh writes the same cases)"
fi
tail -n 40 "$build/fuzz_compiled.log"
exit $status
