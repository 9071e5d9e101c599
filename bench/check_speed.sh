#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What zo-check costs beside the parse it stands on: each unit checked, set
# against clang-14 -fsyntax-only and gcc -O0 -c of the same unit with the
# same flags, for server/ (its units one after another) and for a generated
# unit of 500 calls; then the launcher on a unit that names nothing zo_,
# against the compiler alone. Each figure is the best of RUNS runs.
# Usage: bench/check_speed.sh [build dir]   (RUNS may be set)
set -euo pipefail

build=${1:-build}
runs=${RUNS:-7}
src=$(cd "$(dirname "$0")/.." && pwd)
zo_check=$build/bin/zo-check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$zo_check" ] || { echo "check_speed: $zo_check is not built" >&2; exit 1; }
command -v clang-14 >/dev/null || { echo "check_speed: clang-14 is not installed" >&2; exit 1; }

# Milliseconds of the fastest of $runs runs of a command.
best_ms() {
    local best="" start end ms
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

# Runs each command of a list of units in turn: $1 the tool, then flags,
# "--units", the units.
each_unit() {
    local tool=() unit
    while [ "$1" != --units ]; do tool+=("$1"); shift; done
    shift
    for unit in "$@"; do
        "${tool[@]//@UNIT@/$unit}"
    done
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

row() {
    local name=$1 check=$2 clang=$3 gcc=$4
    printf '%-22s %8s %8s %8s   %5s %5s\n' "$name" "$check" "$clang" "$gcc" \
        "$(awk -v a="$check" -v b="$clang" 'BEGIN { printf "%.2f", a / b }')" \
        "$(awk -v a="$check" -v b="$gcc" 'BEGIN { printf "%.2f", a / b }')"
}

printf '%-22s %8s %8s %8s   %5s %5s\n' "unit (ms, best of $runs)" zo-check clang gcc "/clang" "/gcc"
row "calls500.c" \
    "$(best_ms "$zo_check" "$work/calls500.c" -- "${flags_c[@]}")" \
    "$(best_ms clang-14 -fsyntax-only -w "${flags_c[@]}" "$work/calls500.c")" \
    "$(best_ms gcc -O0 -w -c "${flags_c[@]}" "$work/calls500.c" -o "$work/out.o")"
row "server/ (${#server_units[@]} units)" \
    "$(best_ms each_unit "$zo_check" @UNIT@ -- "${flags_cxx[@]}" --units "${server_units[@]}")" \
    "$(best_ms each_unit clang-14 -fsyntax-only -w "${flags_cxx[@]}" @UNIT@ --units "${server_units[@]}")" \
    "$(best_ms each_unit g++ -O0 -w -c "${flags_cxx[@]}" @UNIT@ -o "$work/out.o" --units "${server_units[@]}")"

# The launcher's shortcut: a unit with no zo_ name is only preprocessed.
printf '#include <stdio.h>\n#include <string.h>\nint main(void) { puts("x"); return (int)strlen("y"); }\n' \
    >"$work/plain.c"
alone=$(best_ms gcc -O0 -c "$work/plain.c" -o "$work/plain.o")
launched=$(best_ms "$zo_check" --launch gcc -O0 -c "$work/plain.c" -o "$work/plain.o")
echo
echo "launcher on a unit without zo_: gcc -O0 -c alone ${alone} ms, through zo-check --launch ${launched} ms"
