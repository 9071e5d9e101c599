#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The names an archive exports: every defined symbol that is not local must
# be a zo_* function, g_convs or g_colors, a C++ name in namespace zo, or an
# inline member of one of the engine's records.
# Anything else would clash with a caller's own global of the same name,
# whatever its visibility. Prints "ok" or each offending symbol.
# Usage: check_exports.sh ARCHIVE [NM]
set -euo pipefail

archive=$1
nm=${2:-nm}
symbols=$("$nm" -g --defined-only -P "$archive") || exit 2
found=""
while read -r name type _; do
    shown=$name
    [[ $name == _Z* ]] && shown=$(c++filt "$name")
    # AddressSanitizer's indicator of an exported global bears its name.
    [[ $shown == __odr_asan.* ]] && shown=${shown#__odr_asan.}
    # GCC's 32-bit position-independent code reads its address through these
    # thunks: one copy in a comdat group shared with every other unit.
    [[ $shown == __x86.get_pc_thunk.* ]] && continue
    case $type in
    T | W | i) [[ $shown == zo_* || $shown == zo::* ]] && continue ;;&
    # The inline members of the engine's records (s_judge::spec), a weak
    # copy where the compiler did not inline them: only a caller that also
    # defines those records, an error already, could meet them.
    W) [[ $shown == s_*::* ]] && continue ;;
    D | R | B | V) [[ $shown == g_convs || $shown == g_colors || $shown == zo::* ]] && continue ;;
    u) [[ $shown == zo::* ]] && continue ;;
    esac
    found+="exported: $type $shown"$'\n'
done < <(grep -v -e '^$' -e ':$' <<<"$symbols")
if [ -n "$found" ]; then
    printf '%s' "$found" | sort -u
    exit 1
fi
echo ok
