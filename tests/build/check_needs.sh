#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/needs.sh and the Makefile's use of it, against fake tool folders:
# a missing package is named in one line, in the order of the table, and
# nothing is configured or built.
# Usage: check_needs.sh SOURCE_DIR WORK_DIR
set -euo pipefail

src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# A folder holding only the named tools: make and bash the real ones, c++ and
# clang++ finding every header but those listed in $FAKE_MISSING, the others
# stubs that only need to be there.
fake_path() {
    local dir=$work/$1
    shift
    mkdir -p "$dir"
    local tool
    for tool in "$@"; do
        case $tool in
        c++ | clang++)
            cat >"$dir/$tool" <<'FAKE'
#!/bin/bash
input=$(</dev/stdin)
for header in $FAKE_MISSING; do
    case $input in *"$header"*) exit 1 ;; esac
done
exit 0
FAKE
            chmod +x "$dir/$tool"
            ;;
        make | bash) ln -s "$(command -v "$tool")" "$dir/$tool" ;;
        *) printf '#!/bin/bash\nexit 0\n' >"$dir/$tool" && chmod +x "$dir/$tool" ;;
        esac
    done
    echo "$dir"
}

# Runs needs.sh with PATH set to $1; leaves its status and streams in globals.
needs() {
    local path=$1
    shift
    status=0
    PATH=$path FAKE_MISSING=${FAKE_MISSING:-} "$BASH" "$src/scripts/needs.sh" "$@" \
        >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

expect_needs() {
    local what=$1 want_status=$2 want_err=$3
    [ "$status" = "$want_status" ] || fail "$what: status $status, want $want_status ($err)"
    [ -z "$out" ] || fail "$what: wrote to standard output: $out"
    [ "$err" = "$want_err" ] || fail "$what: said
  $err
want
  $want_err"
}

line() {
    echo "$1: missing $2; install with: sudo apt-get install $2"
}

all=$(fake_path all cmake cc c++ pkg-config groff man tcc valgrind clang++ socat gnuplot)
none=$(fake_path none)

for command in build test test-sanitize fuzz bench bench-server; do
    needs "$all" "$command"
    expect_needs "everything installed, $command" 0 ""
done

needs "$none" test
expect_needs "nothing installed" 1 "$(line "make test" "cmake gcc g++ libgtest-dev pkgconf groff-base man-db tcc")"
needs "$none" build "make demo"
expect_needs "nothing installed, named" 1 "$(line "make demo" "cmake gcc g++")"

FAKE_MISSING=gtest/gtest.h needs "$all" test-sanitize
expect_needs "no GoogleTest" 1 "$(line "make test-sanitize" libgtest-dev)"
FAKE_MISSING=gtest/gtest.h needs "$all" build
expect_needs "make needs no GoogleTest" 0 ""
FAKE_MISSING="fmt/format.h stb/stb_sprintf.h" needs "$all" bench
expect_needs "no fmt, no stb" 1 "$(line "make bench" "libfmt-dev libstb-dev")"
needs "$(fake_path no-socat cmake cc c++)" bench-server
expect_needs "no socat" 1 "$(line "make bench-server" socat)"
needs "$(fake_path no-valgrind cmake cc c++ pkg-config groff man tcc)" test-sanitize
expect_needs "no valgrind" 1 "$(line "make test-sanitize" valgrind)"
# gnuplot only draws the charts: make bench says it goes on without it,
# and CI's list of packages leaves it out.
needs "$(fake_path no-gnuplot cmake cc c++ socat)" bench
expect_needs "no gnuplot" 0 \
    "make bench: optional gnuplot-nox is not installed (sudo apt-get install gnuplot-nox); going on without it"
needs "$(fake_path no-gnuplot-build cmake cc c++)" build
expect_needs "make needs no gnuplot" 0 ""
needs "$all" --packages
[[ $'\n'"$out"$'\n' != *$'\n'gnuplot-nox$'\n'* ]] || fail "--packages lists gnuplot-nox"
[[ $'\n'"$out"$'\n' == *$'\n'libstb-dev$'\n'* ]] || fail "--packages misses libstb-dev: $out"
FAKE_MISSING=LLVMFuzzerTestOneInput needs "$all" fuzz
expect_needs "no libFuzzer" 1 "$(line "make fuzz" libclang-rt-14-dev)"

# CI installs the optional packages too: zo-check's Clang libraries.
needs "$all" --packages
for package in libclang-14-dev libclang-cpp14-dev clang-14; do
    grep -qx "$package" <<<"$out" || fail "--packages does not list $package"
done

needs "$all" nonsense
[ "$status" = 2 ] || fail "an unknown command: status $status"

# Through the Makefile: the one line, and no build folder made.
make_path=$(fake_path make-only make bash cmake cc c++)
status=0
PATH=$make_path FAKE_MISSING=gtest/gtest.h make -s -C "$src" BUILD="$work/never-built" test \
    >"$work/out" 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "make test without GoogleTest succeeded"
first=$(head -n 1 "$work/err")
[ "$first" = "$(line "make test" "libgtest-dev pkgconf groff-base man-db tcc")" ] ||
    fail "make test said: $(cat "$work/err")"
[ ! -e "$work/never-built" ] || fail "make test configured although packages were missing"
grep -q CMake "$work/out" "$work/err" && fail "CMake output after a missing package"
echo "ok"
