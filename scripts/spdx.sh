#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence's SPDX line within the first three lines of every tracked
# source file, in that file's comment syntax; a file that has it is left alone.
# Usage: scripts/spdx.sh [--check] [SOURCE_DIR]
#   --check: change nothing, name every source file without the line, fail if any.
set -euo pipefail

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "spdx.sh: $top is not a git checkout, no list of tracked files" >&2
    exit 77
fi

tag="SPDX-License-Identifier: MIT"
# One row per kind of source file: a pattern for the file name (or, with a
# slash, for the path) and the line that carries the tag there.
rows=(
    "*.c            /* $tag */"
    "*.h            /* $tag */"
    "*.cpp          // $tag"
    "*.hpp          // $tag"
    "CMakeLists.txt # $tag"
    "*.cmake        # $tag"
    "*.cmake.in     # $tag"
    "*.pc.in        # $tag"
    "Makefile       # $tag"
    "*.sh           # $tag"
    "*.gp           # $tag"
    "*.[1-8]        .\\\" $tag"
)

# The tag line for a file, or nothing when it is no source file. A file that
# starts with "#!" is a script whatever its name.
line_for() {
    local path=$1 name row pattern text
    name=${path##*/}
    for row in "${rows[@]}"; do
        read -r pattern text <<<"$row"
        local subject=$name
        [[ $pattern == */* ]] && subject=$path
        # shellcheck disable=SC2254 # the pattern is meant to match
        case "$subject" in $pattern)
            echo "$text"
            return
            ;;
        esac
    done
    if [ "$(head -c 2 "$path" | tr -d '\0')" = "#!" ]; then
        echo "# $tag"
    fi
}

has_tag() {
    [[ "$(head -n 3 "$1" | tr -d '\0')" == *"$tag"* ]]
}

# After a "#!" line or a man page's preprocessor line, else at the top.
add_tag() {
    local path=$1 text=$2 first at=1
    first=$(head -n 1 "$path")
    case "$first" in
    '#!'* | "'\\\""*) at=2 ;;
    esac
    local tmp
    tmp=$(mktemp)
    {
        [ "$at" = 2 ] && printf '%s\n' "$first"
        printf '%s\n' "$text"
        tail -n +"$at" "$path"
    } >"$tmp"
    # Keeps the file's mode (scripts stay executable).
    cat "$tmp" >"$path"
    rm -f "$tmp"
}

missing=0
while IFS= read -r -d '' path; do
    [ -f "$path" ] && [ ! -L "$path" ] || continue
    text=$(line_for "$path")
    [ -n "$text" ] || continue
    has_tag "$path" && continue
    if [ "$check" = 1 ]; then
        echo "no SPDX line in the first three lines: $path"
        missing=$((missing + 1))
    else
        add_tag "$path" "$text"
        echo "added: $path"
    fi
done < <(git ls-files -z)

if [ "$check" = 1 ]; then
    if [ "$missing" -gt 0 ]; then
        echo "$missing source files lack \"$tag\" (scripts/spdx.sh adds it)"
        exit 1
    fi
    echo "ok: every tracked source file carries \"$tag\""
fi
