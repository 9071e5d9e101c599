#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zo inside another project, by add_subdirectory: the parent's build makes
# the library and nothing else of zo (no programs, no zo-check, no Clang
# looked for), takes the parent's C++ standard, and links zo::zo and
# zo::zo_static.
# Usage: check_subproject.sh SOURCE_DIR WORK_DIR [CMAKE]
set -euo pipefail

src=$1
work=$2
cmake_cmd=${3:-cmake}
rm -rf "$work"
mkdir -p "$work/parent"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cat >"$work/parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(parent LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
add_subdirectory("$src" zo)
add_executable(app app.c)
target_link_libraries(app PRIVATE zo::zo)
set_target_properties(app PROPERTIES LINKER_LANGUAGE C)
add_executable(app_static app.c)
target_link_libraries(app_static PRIVATE zo::zo_static)
set_target_properties(app_static PROPERTIES LINKER_LANGUAGE C)
CMAKE
cat >"$work/parent/app.c" <<'C'
#include <zo.h>
int main(void) { return zo_printf("app %d\n", 42) != 7; }
C

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
"$cmake_cmd" -S "$work/parent" -B "$work/build" "${generator[@]}" >"$work/configure.log" 2>&1 ||
    fail "configure: $(tail -n 20 "$work/configure.log")"
"$cmake_cmd" --build "$work/build" -j 2 >"$work/build.log" 2>&1 ||
    fail "build: $(tail -n 20 "$work/build.log")"

grep -q '^Clang_DIR:' "$work/build/CMakeCache.txt" && fail "configure looked for Clang"
for program in server client zo-check; do
    [ -z "$(find "$work/build" -name "$program" -type f)" ] || fail "the parent's build made $program"
done
std=$(grep -o -- '-std=[a-z+0-9]*' "$work/build/compile_commands.json" | sort -u)
[ "$std" = "-std=c++20" ] || fail "the library is not built with the parent's standard: $std"
for app in app app_static; do
    [ "$("$work/build/$app")" = "app 42" ] || fail "$app did not run"
done
echo "ok"
