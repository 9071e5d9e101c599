#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What zo-check costs: each unit checked against clang-14 -fsyntax-only of
# the same unit with the same flags (server/ one unit after another, and a
# generated unit of 500 calls); the launcher on units that cannot reach a
# family name against the compiler alone (<limits.h>, <stdlib.h>, and
# bench/loadgen.c, a real unit), in turn on one core; and -p over a database of 240 units with
# -j 1, 2, 4, 8 and one per core. Each figure is the median of RUNS runs
# (the -j figures of JRUNS), so that a machine shared with other work moves
# it little.
# Usage: bench/check_speed.sh [build dir]   (RUNS, JRUNS may be set)
set -euo pipefail

build=${1:-build}
runs=${RUNS:-21}
jruns=${JRUNS:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
zo_check=$build/bin/zo-check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$zo_check" ] || { echo "check_speed: $zo_check is not built" >&2; exit 1; }
command -v clang-14 >/dev/null || { echo "check_speed: clang-14 is not installed" >&2; exit 1; }

# Milliseconds (to a tenth) of the median of n runs of a command.
median_ms() {
    local n=$1 start end
    shift
    for _ in $(seq "$n"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        echo $((end - start))
    done | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1e6 }'
}

# Runs each command of a list of units in turn: the tool and its flags,
# "--units", the units; @UNIT@ stands for each.
each_unit() {
    local tool=() unit
    while [ "$1" != --units ]; do tool+=("$1"); shift; done
    shift
    for unit in "$@"; do
        "${tool[@]//@UNIT@/$unit}"
    done
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# Five hundred calls of the family, as a C caller writes them.
{
    echo '#include <zo.h>'
    echo 'void calls(int n, unsigned u, long l, const char *s, void *p, char *buf) {'
    for i in $(seq 100); do
        echo "    zo_printf(\"%d %s {red}%-8x{eoc}\\n\", n + $i, s, u);"
        echo "    zo_dprintf(2, \"[%5.2s] %lu %lp\\n\", s, (unsigned long)l, p);"
        echo "    zo_snprintf(buf, 64, \"%*d|%-*s|%#o\", 4, n, 6, s, u);"
        echo "    zo_printf(\"{ran}%c%c %d\\n\", n, n, 'x', n);"
        echo "    zo_usage(\"%s <port> %u\", s, u);"
    done
    echo '}'
} >"$work/calls500.c"
# The figures are those of a clean unit: a report would be timed too.
"$zo_check" "$work/calls500.c" -- -std=c11 -I"$src/util" ||
    { echo "check_speed: the generated unit is not clean" >&2; exit 1; }

flags_c=(-std=c11 -I"$src/util")
flags_cxx=(-x c++ -std=c++17 -fno-exceptions -fno-rtti -I"$src/util")
server_units=("$src"/server/*.cpp)

printf 'checking, median of %s runs (ms)\n' "$runs"
printf '%-24s %9s %9s %7s\n' unit zo-check clang /clang
check_row() {
    local name=$1 check=$2 clang=$3
    printf '%-24s %9s %9s %7s\n' "$name" "$check" "$clang" "$(ratio "$check" "$clang")"
}
check_row "calls500.c" \
    "$(median_ms "$runs" "$zo_check" "$work/calls500.c" -- "${flags_c[@]}")" \
    "$(median_ms "$runs" clang-14 -fsyntax-only -w "${flags_c[@]}" "$work/calls500.c")"
check_row "server/ (${#server_units[@]} units)" \
    "$(median_ms "$runs" each_unit "$zo_check" @UNIT@ -- "${flags_cxx[@]}" --units "${server_units[@]}")" \
    "$(median_ms "$runs" each_unit clang-14 -fsyntax-only -w "${flags_cxx[@]}" @UNIT@ --units "${server_units[@]}")"

# The launcher's shortcut: units that cannot reach a family name are only
# read, never parsed.
printf '#include <limits.h>\nint main(void) { return CHAR_BIT - 8; }\n' >"$work/limits.c"
printf '#include <stdlib.h>\nint main(void) { return abs(0); }\n' >"$work/stdlib.c"
cp "$src/bench/loadgen.c" "$work/loadgen.c"
# The compiler alone and through the launcher, one run of each in turn on
# one core, so that what else the machine runs weighs on both alike.
core=$(taskset -pc $$ 2>/dev/null | sed 's/.*[:,-] *//')
pin=()
[ -n "$core" ] && command -v taskset >/dev/null && pin=(taskset -c "$core")
echo
printf 'launcher on units without a family name, on core %s, median of %s runs each (ms)\n' \
    "${core:-any}" "$runs"
printf '%-24s %9s %9s %7s\n' unit "gcc -c" launched /gcc
for unit in limits.c stdlib.c loadgen.c; do
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "${pin[@]}" gcc -O0 -c "$work/$unit" -o "$work/out.o"
        middle=$(date +%s%N)
        "${pin[@]}" "$zo_check" --launch gcc -O0 -c "$work/$unit" -o "$work/out.o"
        end=$(date +%s%N)
        echo "$((middle - start)) $((end - middle))"
    done >"$work/pairs"
    alone=$(awk '{ print $1 }' "$work/pairs" | sort -n |
        awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1e6 }')
    launched=$(awk '{ print $2 }' "$work/pairs" | sort -n |
        awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1e6 }')
    printf '%-24s %9s %9s %7s\n' "$unit" "$alone" "$launched" "$(ratio "$launched" "$alone")"
done

# 240 units of a database, each the generated calls and the C library's
# common headers.
mkdir -p "$work/db"
{
    echo '['
    for i in $(seq 240); do
        { echo '#include <stdio.h>'; echo '#include <stdlib.h>'; echo '#include <string.h>'
          sed "s/void calls(/void calls$i(/" "$work/calls500.c"; } >"$work/db/u$i.c"
        sep=,
        [ "$i" = 240 ] && sep=
        echo "  {\"directory\": \"$work/db\", \"command\": \"cc -std=c11 -I$src/util -c u$i.c\", \"file\": \"u$i.c\"}$sep"
    done
    echo ']'
} >"$work/db/compile_commands.json"
echo
cores=$(nproc)
printf -- '-p over 240 units, median of %s runs (s)\n' "$jruns"
printf '%-8s %9s %9s\n' jobs seconds speedup
one=""
for jobs in 1 2 4 8 "$cores"; do
    ms=$(median_ms "$jruns" "$zo_check" -j "$jobs" -p "$work/db")
    [ -n "$one" ] || one=$ms
    printf '%-8s %9s %9s\n' "$jobs" "$(awk -v a="$ms" 'BEGIN { printf "%.2f", a / 1000 }')" \
        "$(ratio "$one" "$ms")"
done
