#!/bin/sh
# SPDX-License-Identifier: MIT
# The cost of checked calls to a caller: 200 zo::format calls of varied
# formats and arguments in one file, compiled with util/zo.hpp and with the
# zo.hpp from before calls were replayed from a plan (taken from git), and
# the object code (.text + .rodata + .data) and compile time of each.
# Usage: bench/callsites.sh [compiler]   (run from the top of the tree)
set -eu
CXX=${1:-g++}
BEFORE=${ZO_BEFORE_PLAN:-5ad1998}
top=$(pwd)
work=$(mktemp -d)
[ -n "${ZO_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

mkdir -p "$work/before"
git -C "$top" show "$BEFORE:util/zo.hpp" >"$work/before/zo.hpp"
git -C "$top" show "$BEFORE:util/zo.h" >"$work/before/zo.h"
git -C "$top" show "$BEFORE:format/zo_spec.h" >"$work/before/zo_spec.h"

{
    echo '#include <zo.hpp>'
    echo '#include <string>'
    echo '// Defined elsewhere, so the caller holds only the calls and their results.'
    echo 'void keep(const std::string &text);'
    echo 'void calls(int i, unsigned u, const char *s, long l, const std::string &t) {'
    n=0
    while [ $n -lt 200 ]; do
        case $((n % 5)) in
        0) printf '    keep(zo::format("call %d: %%d [%%s]\\n", i, s));\n' $n ;;
        1) echo "    keep(zo::format(\"%5u|%-8s|%x call $n\", u, t, u));" ;;
        2) echo "    keep(zo::format(\"{red}call $n{eoc} %lu %s %d\", l, s, i));" ;;
        3) echo "    keep(zo::format(\"call $n %.*s\", i, s));" ;;
        4) echo "    keep(zo::format(\"%s=%08d call $n\", t, i));" ;;
        esac
        n=$((n + 1))
    done
    echo '}'
} >"$work/calls.cpp"

# Object bytes and seconds of one compile with the headers of include_dir.
measure() {
    start=$(date +%s.%N)
    "$CXX" -std=c++20 -O2 -c -I"$1" "$work/calls.cpp" -o "$work/calls.o"
    end=$(date +%s.%N)
    bytes=$(size -A "$work/calls.o" | awk '$1 ~ /^\.(text|rodata|data)/ { n += $2 } END { print n }')
    echo "$bytes $(echo "$end - $start" | bc)"
}

set -- $(measure "$work/before")
before_bytes=$1 before_time=$2
set -- $(measure "$top/util")
now_bytes=$1 now_time=$2
echo "200 checked zo::format calls, $CXX -O2:"
echo "  before the plan: $before_bytes bytes, ${before_time} s"
echo "  now:             $now_bytes bytes, ${now_time} s"
echo "  ratio:           $(echo "scale=2; $now_bytes / $before_bytes" | bc)x"
