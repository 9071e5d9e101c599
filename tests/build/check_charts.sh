#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/charts.sh on data shaped as zo_bench writes it: without gnuplot it
# says the charts were skipped and succeeds; with it, both SVG charts are
# drawn, a peer column more or a series that did not run included.
# Usage: check_charts.sh SOURCE_DIR WORK_DIR
set -euo pipefail

src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

printf 'workload libc fmt stb other\nlog_line 0.5 0.7 0.8 1.2\nlog_line/buffer 0.45 0.7 NaN 0.9\n' \
    >"$work/ratios.dat"
printf 'bytes zo libc fmt stb other\n1024 90 210 92 680 100\n4096 200 570 1600 2700 400\n' \
    >"$work/scaling_lit.dat"
printf 'bytes zo libc fmt stb other\n1000 NaN NaN NaN NaN NaN\n' >"$work/scaling_width.dat"

said=$(GNUPLOT=no-such-gnuplot bash "$src/bench/charts.sh" "$work") || fail "without gnuplot: status $?"
[[ "$said" == "charts skipped: gnuplot not found"* ]] || fail "without gnuplot it said: $said"
[ ! -e "$work/ratios.svg" ] || fail "a chart without gnuplot"

if ! command -v gnuplot >/dev/null 2>&1; then
    echo "ok (gnuplot not installed: only the skip was checked)"
    exit 0
fi
said=$(bash "$src/bench/charts.sh" "$work" 2>"$work/err") || fail "charts.sh: $(cat "$work/err")"
[ "$said" = "charts: $work/ratios.svg, $work/scaling.svg" ] || fail "charts.sh said: $said"
grep -q '<svg' "$work/ratios.svg" || fail "ratios.svg is no SVG"
grep -q 'other' "$work/ratios.svg" || fail "ratios.svg has no bar of the fourth peer"
grep -q 'a literal text' "$work/scaling.svg" || fail "scaling.svg has no panel of the literal series"
if grep -q 'field of that width' "$work/scaling.svg"; then
    fail "scaling.svg has a panel of a series that did not run"
fi
echo "ok"
