#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sample outputs of the documentation, made again from real runs: each
# indented block after a line "<!-- sample NAME -->" in docs/*.md is what
# the function sample_NAME below prints. With --check nothing is written and
# any block that differs is named (status 1), for make test.
# Usage: scripts/doc_samples.sh [--check] BUILD_DIR
set -euo pipefail

check=no
if [ "${1:-}" = --check ]; then
    check=yes
    shift
fi
build=$(cd "${1:?usage: scripts/doc_samples.sh [--check] BUILD_DIR}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# The headers as an install lays them out, and the three lines of cxx.md.
refusal_unit() {
    mkdir -p "$work/include"
    cp "$top"/util/zo.h "$top"/util/zo_text.h "$top"/util/*.hpp "$work/include/"
    cat >"$work/report.cpp" <<'CPP'
#include <vector>
#include <zo.hpp>
void report(const std::vector<int> &v) { zo::print("%zu items\n", v.size()); }
CPP
}

sample_gcc_refusal() {
    refusal_unit
    (cd "$work" && g++-12 -std=c++20 -fdiagnostics-color=never -fsyntax-only -Iinclude report.cpp 2>&1) ||
        true
}

sample_clang_refusal() {
    refusal_unit
    (cd "$work" && clang++-14 -std=c++20 -fno-color-diagnostics -fsyntax-only -Iinclude report.cpp 2>&1) ||
        true
}

# make uninstall of a staged install of the build, as install.md shows it:
# its first line and its last two.
sample_uninstall() {
    DESTDIR=$work/stage cmake --install "$build" --prefix /opt/zo >/dev/null
    local said
    said=$(DESTDIR=$work/stage bash "$top/scripts/uninstall.sh" /opt/zo | sed "s|$work/stage||")
    head -n 1 <<<"$said"
    echo "..."
    tail -n 2 <<<"$said"
}

stale=()
for doc in "$top"/docs/*.md; do
    grep -q '^<!-- sample [a-z_]* -->$' "$doc" || continue
    out=$work/doc.md
    : >"$out"
    name=""
    while IFS= read -r line || [ -n "$line" ]; do
        if [ -n "$name" ]; then
            # The old block: blank or indented lines after the marker.
            if [ -z "$line" ] || [[ "$line" == "    "* ]]; then
                continue
            fi
            name=""
        fi
        printf '%s\n' "$line" >>"$out"
        if [[ "$line" =~ ^\<!--\ sample\ ([a-z_]+)\ --\>$ ]]; then
            name=${BASH_REMATCH[1]}
            { echo; "sample_$name" | sed 's/^/    /; s/ *$//'; echo; } >>"$out"
        fi
    done <"$doc"
    if ! cmp -s "$out" "$doc"; then
        stale+=("${doc#"$top"/}")
        [ "$check" = yes ] || cp "$out" "$doc"
    fi
done
if [ "$check" = yes ] && [ ${#stale[@]} -gt 0 ]; then
    echo "stale samples in ${stale[*]}: run scripts/doc_samples.sh $build"
    exit 1
fi
[ "$check" = yes ] && echo "ok" || echo "samples written: ${stale[*]:-none changed}"
