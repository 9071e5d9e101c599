#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of checked calls to a caller: 200 zo::format calls of varied
# formats and arguments in one file, compiled with util/zo.hpp and with the
# zo.hpp from before calls were replayed from a plan (taken from git); then
# the same 200 calls with ZO_COMPILE against 200 fmt::format calls with
# FMT_COMPILE. For each file, the object code (.text + .rodata + .data) and
# the compiler's CPU time (user + system, which a loaded machine moves less
# than the wall clock), then each target with its ratio.
# Usage: bench/callsites.sh [compiler]   (run from the top of the tree)
set -euo pipefail
CXX=${1:-g++}
BEFORE=${ZO_BEFORE_PLAN:-5ad1998}
top=$(pwd)
work=$(mktemp -d)
[ -n "${ZO_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

# Outside a clone that holds the commit, only the compiled forms are measured.
before=""
if git -C "$top" cat-file -e "$BEFORE^{commit}" 2>/dev/null; then
    before=$work/before
    mkdir -p "$before"
    git -C "$top" show "$BEFORE:util/zo.hpp" >"$before/zo.hpp"
    git -C "$top" show "$BEFORE:util/zo.h" >"$before/zo.h"
    git -C "$top" show "$BEFORE:format/zo_spec.h" >"$before/zo_spec.h"
fi

# The 200 calls, five kinds in turn, each format naming its call so that no
# two are the same: zo.hpp's default form, the same with ZO_COMPILE (style
# compiled), or {fmt}'s calls of the same kinds with FMT_COMPILE (style fmt).
write_calls() {
    local style=$1 n=0 open="" close=""
    if [ "$style" = compiled ]; then
        open="ZO_COMPILE("
        close=")"
    fi
    if [ "$style" = fmt ]; then
        echo '#include <fmt/compile.h>'
        echo '#include <fmt/format.h>'
    else
        echo '#include <zo.hpp>'
    fi
    echo '#include <string>'
    echo '// Defined elsewhere, so the caller holds only the calls and their results.'
    echo 'void keep(const std::string &text);'
    echo 'void calls(int i, unsigned u, const char *s, long l, const std::string &t) {'
    while [ $n -lt 200 ]; do
        case $style:$((n % 5)) in
        fmt:0) echo "    keep(fmt::format(FMT_COMPILE(\"call $n: {} [{}]\\n\"), i, s));" ;;
        fmt:1) echo "    keep(fmt::format(FMT_COMPILE(\"{:5}|{:<8}|{:x} call $n\"), u, t, u));" ;;
        fmt:2) echo "    keep(fmt::format(FMT_COMPILE(\"\\033[31mcall $n\\033[0m {} {} {}\"), l, s, i));" ;;
        fmt:3) echo "    keep(fmt::format(FMT_COMPILE(\"call $n {:.{}}\"), s, i));" ;;
        fmt:4) echo "    keep(fmt::format(FMT_COMPILE(\"{}={:08} call $n\"), t, i));" ;;
        *:0) echo "    keep(zo::format($open\"call $n: %d [%s]\\n\"$close, i, s));" ;;
        *:1) echo "    keep(zo::format($open\"%5u|%-8s|%x call $n\"$close, u, t, u));" ;;
        *:2) echo "    keep(zo::format($open\"{red}call $n{eoc} %lu %s %d\"$close, l, s, i));" ;;
        *:3) echo "    keep(zo::format($open\"call $n %.*s\"$close, i, s));" ;;
        *:4) echo "    keep(zo::format($open\"%s=%08d call $n\"$close, t, i));" ;;
        esac
        n=$((n + 1))
    done
    echo '}'
}

write_calls default >"$work/calls.cpp"
write_calls compiled >"$work/compiled.cpp"
write_calls fmt >"$work/fmt.cpp"

# Object bytes and CPU seconds of one compile of a source with the headers
# of include_dir.
measure() {
    local source=$1 include_dir=$2 seconds
    local TIMEFORMAT='%U %S'
    seconds=$({ time "$CXX" -std=c++20 -O2 -c -I"$include_dir" "$source" -o "$work/out.o" \
        2>"$work/errors"; } 2>&1) || {
        cat "$work/errors" >&2
        echo "bench/callsites.sh: $source did not compile" >&2
        exit 1
    }
    local bytes
    bytes=$(size -A "$work/out.o" | awk '$1 ~ /^\.(text|rodata|data)/ { n += $2 } END { print n }')
    echo "$bytes $(echo "$seconds" | awk '{ printf "%.2f", $1 + $2 }')"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# "target: what: ratio (limit L): met" as zo_bench writes its targets.
verdict() {
    awk -v what="$1" -v r="$2" -v limit="$3" \
        'BEGIN { printf "target: %s: %.2fx (limit %.2fx): %s\n", what, r, limit, r <= limit ? "met" : "MISSED" }'
}

# compare title name_a source_a include_a name_b source_b include_b limit:
# both compiles, their ratio, and a target line for bytes and for time.
compare() {
    local a b
    a=$(measure "$3" "$4")
    b=$(measure "$6" "$7")
    read -r a_bytes a_time <<<"$a"
    read -r b_bytes b_time <<<"$b"
    echo "$1, $CXX -O2 (object bytes, compiler CPU seconds):"
    printf '  %-16s %s bytes, %s s\n' "$2:" "$a_bytes" "$a_time" "$5:" "$b_bytes" "$b_time"
    printf '  %-16s %sx, %sx\n' "ratio:" "$(ratio "$a_bytes" "$b_bytes")" "$(ratio "$a_time" "$b_time")"
    verdict "$1, $2 over $5, object" "$(ratio "$a_bytes" "$b_bytes")" "$8"
    verdict "$1, $2 over $5, compile time" "$(ratio "$a_time" "$b_time")" "$8"
}

if [ -n "$before" ]; then
    compare "200 checked zo::format calls" now "$work/calls.cpp" "$top/util" \
        "before the plan" "$work/calls.cpp" "$before" 1.5
else
    echo "200 checked zo::format calls: not measured against the zo.hpp before the plan (no commit $BEFORE here)"
fi
compare "200 calls" ZO_COMPILE \
    "$work/compiled.cpp" "$top/util" FMT_COMPILE "$work/fmt.cpp" "$top/util" 0.333
