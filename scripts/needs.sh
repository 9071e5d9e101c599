#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks before a make command that what it needs is installed; when something
# is missing, says so in one line naming the Debian packages, and fails.
# Usage: scripts/needs.sh COMMAND [NAME]
#   COMMAND: build, test, test-matrix, test-sanitize, fuzz, bench or bench-server;
#   NAME: the command as the message shows it (default "make COMMAND").
# scripts/needs.sh --packages lists every package of the table and the
# checker's (for .ci/run); --checker lists the checker's alone.
# CC, CXX and CLANGXX name the compilers, as CMake and fuzz/run.sh take them.
set -uo pipefail

cc=${CC:-cc}
cxx=${CXX:-c++}
clangxx=${CLANGXX:-clang++}

has_command() {
    command -v "$1" >/dev/null 2>&1
}

has_cc() {
    has_command "$cc"
}

has_cxx() {
    has_command "$cxx"
}

has_clangxx() {
    has_command "$clangxx"
}

has_file() {
    [ -e "$1" ]
}

# A header counts as installed when the C++ compiler finds it.
has_header() {
    has_cxx && printf '#include <%s>\n' "$1" | "$cxx" -x c++ -E - >/dev/null 2>&1
}

# libFuzzer comes with clang's runtime package, not with clang itself; the
# linker leaves a device such as /dev/null as it is.
has_libfuzzer() {
    has_clangxx &&
        printf 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }\n' |
        "$clangxx" -fsanitize=fuzzer -x c++ - -o /dev/null >/dev/null 2>&1
}

# libc++'s headers (with -E) or the whole of it, linked with its ABI library.
has_libcxx() {
    local step=()
    [ "$1" = - ] || step=("$1")
    printf '#include <vector>\nint main() { std::vector<int> v(1); return v[0]; }\n' |
        clang++-14 -stdlib=libc++ "${step[@]}" -x c++ - -o /dev/null >/dev/null 2>&1
}

# The 32-bit C++ runtime of Debian's multilib packages (gcc-multilib, the
# metapackage, conflicts with the cross compilers).
has_m32() {
    printf 'int main() { return 0; }\n' | g++ -m32 -x c++ - -o /dev/null >/dev/null 2>&1
}

# GoogleTest's sources, built by the matrix for each target.
has_gtest_src() {
    [ -f /usr/src/googletest/CMakeLists.txt ]
}

# One row per need: the make command that first needs it, the probe, its
# argument and the Debian package that provides it. A command needs its own
# rows and those of the commands it builds on.
rows=(
    "build         has_command   cmake                 cmake"
    "build         has_cc        -                     gcc"
    "build         has_cxx       -                     g++"
    "test          has_header    gtest/gtest.h         libgtest-dev"
    "test          has_command   pkg-config            pkgconf"
    "test          has_command   groff                 groff-base"
    "test          has_command   man                   man-db"
    "test          has_command   tcc                   tcc"
    "test          has_file      /etc/protocols        netbase"
    "test-matrix   has_command   clang-14              clang-14"
    "test-matrix   has_libcxx    -E                    libc++-14-dev"
    "test-matrix   has_libcxx    -                     libc++abi-14-dev"
    "test-matrix   has_m32       -                     g++-12-multilib"
    "test-matrix   has_command   aarch64-linux-gnu-g++ g++-aarch64-linux-gnu"
    "test-matrix   has_command   s390x-linux-gnu-g++   g++-s390x-linux-gnu"
    "test-matrix   has_command   qemu-aarch64          qemu-user"
    "test-matrix   has_gtest_src -                     googletest"
    "test-sanitize has_command   valgrind              valgrind"
    "fuzz          has_clangxx   -                     clang"
    "fuzz          has_libfuzzer -                     libclang-rt-14-dev"
    "bench         has_header    benchmark/benchmark.h libbenchmark-dev"
    "bench         has_header    fmt/format.h          libfmt-dev"
    "bench         has_header    stb/stb_sprintf.h     libstb-dev"
    "bench-server  has_command   socat                 socat"
)

# What the build uses where it is installed and does without elsewhere: the
# Clang libraries of zo-check. Never reported missing here; make test says
# when zo-check's tests did not run. Listed by --packages, so CI installs them.
checker=(clang-14 libclang-14-dev libclang-cpp14-dev llvm-14-dev)

# Wanted but not needed: the command runs without them and says what it
# skipped. Not part of --packages, so CI does not install them.
optional=(
    "bench         has_command   gnuplot               gnuplot-nox"
)

declare -A builds_on=(
    [build]="build"
    [test]="build test"
    [test-matrix]="build test test-matrix"
    [test-sanitize]="build test test-sanitize"
    [fuzz]="build fuzz"
    [bench]="build bench"
    [bench-server]="build bench bench-server"
)

command=${1:-}
if [ "$command" = --packages ]; then
    for row in "${rows[@]}"; do
        read -r _ _ _ package <<<"$row"
        echo "$package"
    done
    printf '%s\n' "${checker[@]}"
    exit 0
fi
if [ "$command" = --checker ]; then
    echo "${checker[*]}"
    exit 0
fi
if [ -z "$command" ] || [ -z "${builds_on[$command]+set}" ]; then
    echo "usage: scripts/needs.sh {build|test|test-matrix|test-sanitize|fuzz|bench|bench-server} [name]" >&2
    exit 2
fi
name=${2:-make $command}

missing=()
for row in "${rows[@]}"; do
    read -r needed_by probe argument package <<<"$row"
    case " ${builds_on[$command]} " in
    *" $needed_by "*) "$probe" "$argument" || missing+=("$package") ;;
    esac
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "$name: missing ${missing[*]}; install with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

# Optional rows are for their own command only, once nothing is missing.
for row in "${optional[@]}"; do
    read -r needed_by probe argument package <<<"$row"
    if [ "$command" = "$needed_by" ] && ! "$probe" "$argument"; then
        echo "$name: optional $package is not installed (sudo apt-get install $package); going on without it" >&2
    fi
done
