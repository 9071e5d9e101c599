# SPDX-License-Identifier: MIT
# Sourced by fuzz/run.sh and fuzz/count.sh: the repository root, the build
# folder FUZZ_BUILD (build-fuzz) and its configuration with clang.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"

fuzz_configure() {
    local generator=""
    command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
    cmake -S "$root/fuzz" -B "$build" $generator -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ >/dev/null
}
