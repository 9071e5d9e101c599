#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make test-matrix: the suite in each configuration a user may build, one
# build folder per row under build-matrix/, kept between runs.
# Usage: scripts/matrix.sh [ROW...]   (default: every row; --rows lists them)
# JOBS sets the parallel jobs of each build and ctest run.
set -uo pipefail
cd "$(dirname "$0")/.."

top=$PWD
out=${MATRIX_BUILD:-$top/build-matrix}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

# One row per configuration: its name, the toolchain it builds with (a
# function below that writes the toolchain file), its build type, ZO_BENCH
# (the benchmarks are built where a compiler's warnings are new to them),
# and the tests it leaves out as a ctest -E expression. No row runs the tests whose
# outcome no configuration changes (the front door's package checks, the
# README's commands and the documentation's samples, the SPDX lines, the
# charts): make test has run them.
# The cross-compiled rows run the library, zo.hpp, the examples and the
# program tests under qemu-user; the installed tree is checked natively.
everywhere='make_names_|configure_finds_|bench_charts_|sources_carry_|readme_|docs_samples_'
native="^($everywhere)"
cross="^($everywhere|install_|zo_check)"
rows=(
    "clang     tc_clang   RelWithDebInfo AUTO $native"
    "libcxx    tc_libcxx  RelWithDebInfo AUTO $native"
    "m32       tc_m32     RelWithDebInfo OFF  $native"
    "debug     tc_plain   Debug          OFF  $native"
    "release   tc_gcc     Release        OFF  $native"
    "aarch64   tc_aarch64 RelWithDebInfo OFF  $cross"
    "s390x     tc_s390x   RelWithDebInfo OFF  $cross"
)

# Each toolchain file names its compilers and flags; the consumers of the
# installed tree and the second, shared build of the install check take it too.
tc_gcc() {
    printf 'set(CMAKE_C_COMPILER gcc)\nset(CMAKE_CXX_COMPILER g++)\n'
}

# GCC without its bit-scan builtins: the library's portable loops, as a
# compiler that has none builds them.
tc_plain() {
    tc_gcc
    printf 'set(CMAKE_CXX_FLAGS_INIT -DZO_BIT_BUILTINS=0)\n'
}

tc_clang() {
    printf 'set(CMAKE_C_COMPILER clang-14)\nset(CMAKE_CXX_COMPILER clang++-14)\n'
}

tc_libcxx() {
    tc_clang
    printf 'set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)\n'
    printf 'set(CMAKE_%s_LINKER_FLAGS_INIT -stdlib=libc++)\n' EXE SHARED MODULE
}

# Debian's 32-bit headers want <asm/...> where only the 64-bit one is: a
# folder of the build points asm at it.
tc_m32() {
    local asm=$out/m32-include
    mkdir -p "$asm"
    ln -sfn /usr/include/x86_64-linux-gnu/asm "$asm/asm"
    tc_gcc
    printf 'set(CMAKE_%s_FLAGS_INIT "-m32 -idirafter %s")\n' C "$asm" CXX "$asm"
    printf 'set(CMAKE_%s_LINKER_FLAGS_INIT -m32)\n' EXE SHARED MODULE
}

tc_cross() {
    local triple=$1 processor=$2
    printf 'set(CMAKE_SYSTEM_NAME Linux)\nset(CMAKE_SYSTEM_PROCESSOR %s)\n' "$processor"
    printf 'set(CMAKE_C_COMPILER %s-gcc)\nset(CMAKE_CXX_COMPILER %s-g++)\n' "$triple" "$triple"
    printf 'set(CMAKE_CROSSCOMPILING_EMULATOR qemu-%s -L /usr/%s)\n' "$processor" "$triple"
    printf 'set(CMAKE_FIND_ROOT_PATH /usr/%s %s)\n' "$triple" "$gtest_prefix"
    printf 'set(CMAKE_FIND_ROOT_PATH_MODE_%s NEVER)\n' PROGRAM
    printf 'set(CMAKE_FIND_ROOT_PATH_MODE_%s ONLY)\n' LIBRARY INCLUDE PACKAGE
}

tc_aarch64() {
    tc_cross aarch64-linux-gnu aarch64
}

tc_s390x() {
    tc_cross s390x-linux-gnu s390x
}

# GoogleTest from Debian's sources, built once for each toolchain that is
# not the system's own (libc++, -m32, another architecture).
build_gtest() {
    local dir=$1 toolchain=$2
    [ -f "$gtest_prefix/.built" ] && return 0
    "${cmake[@]}" -S /usr/src/googletest -B "$dir/gtest-build" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >"$dir/gtest.log" 2>&1 &&
        cmake --build "$dir/gtest-build" -j "$jobs" >>"$dir/gtest.log" 2>&1 &&
        cmake --install "$dir/gtest-build" >>"$dir/gtest.log" 2>&1 &&
        touch "$gtest_prefix/.built"
}

cmake=(cmake --log-level=WARNING)

# Configures, builds and tests one row; its logs stay in its folder.
run_row() {
    local name=$1 toolchain_of=$2 type=$3 bench=$4 exclude=$5
    local dir=$out/$name
    mkdir -p "$dir"
    gtest_prefix=$dir/gtest
    local toolchain=$dir/toolchain.cmake
    "$toolchain_of" >"$toolchain.new"
    # A toolchain's flags are read at a folder's first configure only: a
    # changed toolchain starts its build folder again.
    if ! cmp -s "$toolchain.new" "$toolchain"; then
        mv "$toolchain.new" "$toolchain"
        rm -rf "$dir/build" "$dir/gtest-build" "$gtest_prefix"
    fi
    rm -f "$toolchain.new"
    local prefix_path=()
    if [[ " tc_gcc tc_plain tc_clang " != *" $toolchain_of "* ]]; then
        build_gtest "$dir" "$toolchain" || {
            echo "$name: GoogleTest did not build: $(tail -n 5 "$dir/gtest.log")"
            return 1
        }
        prefix_path=(-DCMAKE_PREFIX_PATH="$gtest_prefix")
    fi
    "${cmake[@]}" -S "$top" -B "$dir/build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE="$type" -DZO_BENCH="$bench" "${prefix_path[@]}" >"$dir/configure.log" 2>&1 || {
        echo "$name: configure failed: $(tail -n 20 "$dir/configure.log")"
        return 1
    }
    cmake --build "$dir/build" -j "$jobs" >"$dir/build.log" 2>&1 || {
        echo "$name: build failed: $(grep -m 5 -E 'error|Error' "$dir/build.log")"
        return 1
    }
    local warnings
    warnings=$(grep -E 'warning:' "$dir/build.log" | sort -u)
    if [ -n "$warnings" ]; then
        echo "$name: the build warned:"
        echo "$warnings" | head -n 20
        # Built all the same: the next run builds the row anew, so that the
        # warnings come again until they are mended.
        rm -rf "$dir/build"
        return 1
    fi
    ctest --test-dir "$dir/build" --output-on-failure --no-tests=error -j "$jobs" --timeout 300 \
        -E "$exclude" >"$dir/test.log" 2>&1
    local status=$?
    # The tally, each test of ctest's closing list of failures, each skip.
    grep -E '^[0-9]+% tests passed|^\s+[0-9]+ - |\*\*\*Skipped' "$dir/test.log" | sed "s/^/$name: /"
    return $status
}

if [ "${1:-}" = --rows ]; then
    for row in "${rows[@]}"; do
        echo "${row%% *}"
    done
    exit 0
fi
mkdir -p "$out"
wanted=" $* "
failed=()
for row in "${rows[@]}"; do
    read -r name toolchain_of type bench exclude <<<"$row"
    [ $# -eq 0 ] || [[ "$wanted" == *" $name "* ]] || continue
    start=$SECONDS
    echo "== $name ($toolchain_of, $type)"
    if run_row "$name" "$toolchain_of" "$type" "$bench" "$exclude"; then
        echo "$name: ok in $((SECONDS - start)) s"
    else
        echo "$name: FAILED after $((SECONDS - start)) s (logs in $out/$name)"
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "make test-matrix: failed rows: ${failed[*]}"
    exit 1
fi
echo "make test-matrix: every row passed"
