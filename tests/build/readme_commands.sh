#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's quick start as a new user runs it: every "$ " line of its
# console blocks, in order, in one shell, from the top of a copy of the
# source tree, with HOME a scratch folder (the install goes under it). Each
# command must succeed with every stage of its pipes, and a command followed
# by output lines must print exactly those.
# The copy's build folder is set beforehand to leave zo-check, the tests and
# the benchmarks out: the quick start does not need them.
# Usage: readme_commands.sh SOURCE_DIR WORK_DIR
set -euo pipefail

src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home" "$work/tree"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tracked files, as a fresh clone has them; the tree itself elsewhere.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$src" ls-files -z | (cd "$src" && xargs -0 tar -cf - --no-recursion) |
        tar -xf - -C "$work/tree"
else
    tar -C "$src" --exclude='./build*' -cf - . | tar -xf - -C "$work/tree"
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$work/tree" -B "$work/tree/build" "${generator[@]}" -DZO_CHECK=OFF -DZO_TESTS=OFF -DZO_BENCH=OFF \
    >"$work/configure.log" 2>&1 || fail "configure: $(tail -n 20 "$work/configure.log")"

# The console blocks: a script of the commands, each one's output in a file
# of its own, and beside each the output the README shows for it.
awk -v work="$work" '
    /^```console$/ { inside = 1; next }
    /^```/ { inside = 0; next }
    !inside { next }
    /^\$ / {
        n++
        command = substr($0, 3)
        print command > (work "/command." n)
        printf "{ %s\n} >\"%s/out.%d\" 2>\"%s/err.%d\" || exit %d\n", command, work, n, work, n, n \
            > (work "/script.sh")
        printf "" > (work "/want." n)
        next
    }
    n { print > (work "/want." n) }
' "$src/README.md"
[ -s "$work/script.sh" ] || fail "README.md has no console block"

status=0
(cd "$work/tree" && HOME=$work/home JOBS=${JOBS:-2} bash -o pipefail "$work/script.sh") || status=$?
if [ "$status" != 0 ]; then
    fail "README command failed: $(cat "$work/command.$status")
$(tail -n 20 "$work/err.$status")"
fi

count=0
for want in "$work"/want.*; do
    n=${want##*.}
    count=$((count + 1))
    [ -s "$want" ] || continue
    if ! cmp -s "$want" "$work/out.$n"; then
        fail "README command: $(cat "$work/command.$n")
  README shows: $(cat "$want")
  it printed:   $(cat -v "$work/out.$n")"
    fi
done
echo "ok: $count commands of README.md as written"
