#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make uninstall: removes what make install put under DESTDIR/PREFIX, as the
# manifest that install left there lists it (share/zo/install_manifest.txt):
# every file, then each folder that install made, once empty. Whatever was
# installed elsewhere since does not matter; folders shared with others stay.
# Usage: [DESTDIR=...] scripts/uninstall.sh PREFIX [DATADIR]
set -euo pipefail

prefix=${1:?usage: scripts/uninstall.sh PREFIX [DATADIR]}
root=${DESTDIR:-}$prefix
manifest=$root/${2:-share}/zo/install_manifest.txt
if [ ! -f "$manifest" ]; then
    echo "make uninstall: nothing of zo's under $root (no $manifest; make install writes it)" >&2
    exit 1
fi

files=()
dirs=()
while read -r kind path; do
    case "$kind" in
    file) files+=("$path") ;;
    dir) dirs+=("$path") ;;
    esac
done <"$manifest"

removed=0
for path in "${files[@]}"; do
    target=$root/$path
    if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f -- "$target"
        echo "removed $target"
        removed=$((removed + 1))
    fi
done

# Deepest first, so that a parent is tried once its children are gone.
folders=0
while IFS= read -r path; do
    [ -n "$path" ] || continue
    if [ -d "$root/$path" ] && rmdir -- "$root/$path" 2>/dev/null; then
        echo "removed $root/$path/"
        folders=$((folders + 1))
    fi
done < <(printf '%s\n' "${dirs[@]}" | awk -F/ '{ print NF "\t" $0 }' | sort -rn | cut -f2-)
echo "removed $removed of ${#files[@]} installed files and $folders folders"
