#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long each make command takes from a fresh clone on two cores, as
# docs/building.md shows it: a clone of HEAD in a scratch folder, each
# command in turn under taskset -c 0,1 with JOBS=2, and one table row each.
# Usage: scripts/timings.sh [COMMAND...]   (default: the commands .ci/run runs)
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$top" "$work/zo" || exit 1
cd "$work/zo" || exit 1

commands=("$@")
[ ${#commands[@]} -gt 0 ] || commands=(test test-matrix test-sanitize "fuzz FUZZ_SECONDS=60")
total=0
echo "| Command | Time |"
echo "|---|---:|"
for command in "${commands[@]}"; do
    start=$SECONDS
    # shellcheck disable=SC2086 # a command and its variables, as words
    if ! taskset -c 0,1 make $command JOBS=2 >"$work/${command%% *}.log" 2>&1; then
        echo "make $command failed: $(tail -n 5 "$work/${command%% *}.log")" >&2
        exit 1
    fi
    took=$((SECONDS - start))
    total=$((total + took))
    printf '| `make %s` | %d min %02d s (%d s) |\n' "$command" $((took / 60)) $((took % 60)) "$took"
done
printf '| all of them | %d min %02d s (%d s) |\n' $((total / 60)) $((total % 60)) "$total"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
