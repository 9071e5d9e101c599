#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each installed C++ header of util/ compiles on its own (C++17, zo.hpp C++20),
# so each includes what it uses; zo_spec.h read by a C compiler stops with an
# error that names zo_spec.hpp. Prints "ok" or what failed.
# Usage: check_headers.sh SOURCE_DIR CXX CC
set -uo pipefail

util=$1/util
cxx=$2
cc=$3
failed=""
for header in "$util"/*.hpp; do
    name=${header##*/}
    std=c++17
    [ "$name" = zo.hpp ] && std=c++20
    if ! said=$(echo "#include \"$name\"" |
        "$cxx" -std=$std -Wall -Wextra -Werror -fsyntax-only -x c++ -I"$util" - 2>&1); then
        failed+="$name does not compile alone: $said"$'\n'
    fi
done
# A checked call compiles where null checks of addresses are kept, as under
# -fsanitize=null: the walk never compares a table's address with null.
call='#include "zo.hpp"
int main() { return zo::print("%lu %-5s %#x %lp %5.2d{red}%%\\n", 1ul, "s", 2u, (void *)0, 3); }'
for flags in -fno-delete-null-pointer-checks -fsanitize=null; do
    if ! said=$(echo "$call" | "$cxx" -std=c++20 $flags -fsyntax-only -x c++ -I"$util" - 2>&1); then
        failed+="a zo.hpp call does not compile with $flags: $said"$'\n'
    fi
done
if said=$(echo '#include "zo_spec.h"' | "$cc" -fsyntax-only -x c -I"$util" - 2>&1) ||
    [[ $said != *"C++17 header zo_spec.hpp"* ]]; then
    failed+="zo_spec.h under a C compiler did not name zo_spec.hpp: $said"$'\n'
fi
if [ -n "$failed" ]; then
    printf '%s' "$failed"
    exit 1
fi
echo ok
