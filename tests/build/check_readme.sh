#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README tells the truth about its quick starts: each program is
# examples/hello.c or hello20.cpp as built and run by make test (from its
# first #include on), and its output is the expected one as cat -v shows it.
# No document names a commit: a figure says what it was measured on.
# Usage: check_readme.sh SOURCE_DIR
set -euo pipefail

top=${1:?usage: check_readme.sh SOURCE_DIR}
readme=$(cat "$top/README.md")
for example in hello.c hello20.cpp; do
    body=$(sed -n '/^#include/,$p' "$top/examples/$example")
    [[ "$readme" == *"$body"* ]] || {
        echo "README.md does not show examples/$example as it is"
        exit 1
    }
    output=$(cat -v "$top/examples/expected/${example%.*}.txt")
    [[ $'\n'"$readme"$'\n' == *$'\n'"$output"$'\n'* ]] || {
        echo "README.md does not show the output of examples/$example: $output"
        exit 1
    }
done

if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    for doc in "$top"/README.md "$top"/CHANGELOG.md "$top"/docs/*.md; do
        [ -f "$doc" ] || continue
        for word in $(grep -oE '\b[0-9a-f]{7,40}\b' "$doc" | grep '[a-f]' | grep '[0-9]' | sort -u); do
            if git -C "$top" rev-parse -q --verify "$word^{commit}" >/dev/null 2>&1; then
                echo "${doc#"$top"/} names commit $word; say what the figure was measured on"
                exit 1
            fi
        done
    done
fi
echo "ok"
