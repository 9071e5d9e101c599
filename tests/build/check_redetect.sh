#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A tree configured while GoogleTest and Google Benchmark were out of sight
# picks them up at its next configure: nothing of the first search is kept.
# Usage: check_redetect.sh SOURCE_DIR WORK_DIR CMAKE
set -euo pipefail

src=$1
work=$2
cmake_cmd=$3
rm -rf "$work"

configure() {
    "$cmake_cmd" -S "$src" -B "$work" "$@" >"$work.log" 2>&1 || {
        cat "$work.log" >&2
        exit 1
    }
}

configure -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
[ ! -e "$work/tests" ] || { echo "FAIL: tests configured without GoogleTest" >&2; exit 1; }
[ ! -e "$work/bench" ] || { echo "FAIL: benchmarks configured without Google Benchmark" >&2; exit 1; }
grep -q '^ZO_BENCH:STRING=AUTO$' "$work/CMakeCache.txt" ||
    { echo "FAIL: the first configure fixed ZO_BENCH" >&2; exit 1; }

configure -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF
[ -e "$work/tests/CTestTestfile.cmake" ] ||
    { echo "FAIL: GoogleTest not found at the second configure" >&2; exit 1; }
if bash "$src/scripts/needs.sh" bench 2>/dev/null; then
    [ -e "$work/bench" ] || { echo "FAIL: benchmarks not found at the second configure" >&2; exit 1; }
    echo "ok: tests and benchmarks found at the second configure"
else
    echo "ok: tests found at the second configure (benchmark peers not installed here)"
fi
rm -rf "$work" "$work.log"
