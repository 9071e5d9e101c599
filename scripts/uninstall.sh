#!/usr/bin/env bash
# make uninstall: removes every file the last install listed in its manifest
# (cmake --install writes one into the build folder), then the folders of zo's
# own (lib/cmake/zo) that this leaves empty. Shared folders stay.
# Usage: scripts/uninstall.sh MANIFEST
set -euo pipefail

manifest=${1:?usage: scripts/uninstall.sh MANIFEST}
if [ ! -f "$manifest" ]; then
    echo "make uninstall: nothing to remove, no $manifest (make install writes it)" >&2
    exit 1
fi

removed=0
# CMake ends the manifest's last line without a newline.
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file"
        removed=$((removed + 1))
    fi
    dir=$(dirname -- "$file")
    if [ "$(basename -- "$dir")" = zo ]; then
        rmdir -- "$dir" 2>/dev/null || true
    fi
done <"$manifest"
echo "removed $removed of $(grep -c . "$manifest") installed files"
