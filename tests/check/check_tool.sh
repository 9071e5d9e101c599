#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zo-check run as a user would: as a compiler launcher (ccache chained, the
# shortcut for units that cannot call the family), over a compilation
# database, without its checker, over the project's own units (which must
# be clean), and over a corpus of sources and broken input that must never
# crash it.
# Usage: check_tool.sh CHECK ZO_CHECK SOURCE_DIR BUILD_DIR WORK_DIR
set -uo pipefail

check=$1
zo_check=$2
src=$3
build=$4
work=$5
cc=${CC:-cc}
# The nested function is GNU C: GCC compiles it whatever compiler CC names.
gnu_cc=${GNU_CC:-gcc}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs a command; leaves its status in $status and both streams in $said.
run() {
    status=0
    said=$("$@" 2>&1) || status=$?
}

expect_status() {
    local what=$1 want=$2
    [ "$status" = "$want" ] || fail "$what: status $status, want $want; said:
$said"
}

expect_said() {
    local what=$1 want=$2
    [[ "$said" == *"$want"* ]] || fail "$what: did not say '$want'; said:
$said"
}

units() {
    rm -rf "$work"
    mkdir -p "$work"
    cat >"$work/clean.c" <<'C'
#include <zo.h>
int main(void) { return zo_printf("%d\n", 1) < 0; }
C
    cat >"$work/faulty.c" <<'C'
#include <zo.h>
int main(void) { return zo_printf("%s\n", 1) < 0; }
C
    # GCC takes a nested function; Clang cannot parse it. With no zo_ name
    # the launcher never parses it.
    cat >"$work/nested.c" <<'C'
int main(void) { int inner(int a) { return a + 1; } return inner(-1); }
C
    { echo '#include <zo.h>'; cat "$work/nested.c"; } >"$work/nested_zo.c"
    # The C library's headers hold comments and macros that name no zo_.
    { printf '#include <limits.h>\n#include <stdlib.h>\n#include <math.h>\n'; cat "$work/nested.c"; } \
        >"$work/nested_libc.c"
    # A header's fault, reached by two units.
    printf 'static inline int say(void) { return zo_printf("%%s\\n", 1); }\n' >"$work/say.h"
    printf '#include <zo.h>\n#include "say.h"\nint one(void) { return say(); }\n' >"$work/one.c"
    printf '#include <zo.h>\n#include "say.h"\nint two(void) { return say(); }\n' >"$work/two.c"
    # zo.h reached only through a header of the unit's own, behind an #if,
    # and a call named through a -D: both must be parsed.
    mkdir -p "$work/inc"
    printf '#if 1 /* always */\n#  include <zo.h>\n#endif\n' >"$work/inc/own.h"
    printf '#include "own.h"\nint main(void) { return zo_printf("%%lu\\n", 1) < 0; }\n' \
        >"$work/through_header.c"
    printf 'int SAY(const char *, ...);\nint main(void) { return SAY("%%s\\n", 1) < 0; }\n' \
        >"$work/through_define.c"
    # Stands for ccache: notes that it ran, then runs the compiler it is given.
    cat >"$work/ccache" <<'SH'
#!/bin/sh
echo "ccache ran: $*" >>"$(dirname "$0")/ccache.log"
exec "$@"
SH
    chmod +x "$work/ccache"
}

launch() {
    local flags=(-I"$src/util" -c)
    cd "$work" || fail "no $work"
    run "$zo_check" --launch "$cc" "${flags[@]}" clean.c -o clean.o
    expect_status "a clean unit" 0
    [ -f clean.o ] || fail "a clean unit was not compiled"
    run "$zo_check" --launch "$cc" "${flags[@]}" faulty.c -o faulty.o
    expect_status "a fault" 1
    expect_said "a fault" "faulty.c:2:43: error: '%s' reads a string; the argument is not a string (int) [zo-format]"
    [ ! -e faulty.o ] || fail "the compiler ran after a fault"
    run "$zo_check" --warn --launch "$cc" "${flags[@]}" faulty.c -o faulty.o
    expect_status "a fault under --warn" 0
    expect_said "a fault under --warn" "faulty.c:2:43: warning: '%s' reads a string"
    [ -f faulty.o ] || fail "the compiler did not run under --warn"
    # The parse is skipped where nothing names zo_: Clang would refuse this.
    run "$zo_check" --launch "$gnu_cc" -c nested.c -o nested.o
    expect_status "a unit without zo_" 0
    [ -f nested.o ] || fail "a unit without zo_ was not compiled"
    run "$zo_check" --launch "$gnu_cc" -O2 -c nested_libc.c -o nested_libc.o
    expect_status "a unit of the C library's headers" 0
    [ -f nested_libc.o ] || fail "a unit of the C library's headers was not compiled"
    run "$zo_check" --launch "$cc" -I"$src/util" -Iinc -c through_header.c -o through_header.o
    expect_status "zo.h through a header" 1
    expect_said "zo.h through a header" "through_header.c:2:44: error: '%lu' reads 64 bits"
    run "$zo_check" --launch "$cc" -DSAY=zo_printf -c through_define.c -o through_define.o
    expect_status "a call through -D" 1
    expect_said "a call through -D" "through_define.c:2:37: error: '%s' reads a string"
    run "$zo_check" --launch "$gnu_cc" "${flags[@]}" nested_zo.c -o nested_zo.o
    expect_status "a unit that does not parse" 2
    expect_said "a unit that does not parse" "nested_zo.c: does not parse"
    [ ! -e nested_zo.o ] || fail "the compiler ran after a failed check"
    run "$zo_check" --warn --launch "$gnu_cc" "${flags[@]}" nested_zo.c -o nested_zo.o
    expect_status "a failed check under --warn" 0
    [ -f nested_zo.o ] || fail "a failed check blocked the compiler under --warn"
    # Response files, nested: the check reads their flags, the compiler gets
    # the command as it was written.
    mkdir -p inc2
    printf '#define SAY(n) zo_printf("%%s\\n", n)\n' >inc2/say2.h
    printf '#include <zo.h>\n#include "say2.h"\nint main(void) { return SAY(1) < 0; }\n' >through_rsp.c
    printf -- '-Iinc2 @rsp_inner\n' >rsp
    printf -- '"-I%s/util"\n' "$src" >rsp_inner
    run "$zo_check" --launch "$cc" @rsp -c through_rsp.c -o through_rsp.o
    expect_status "a fault through a response file" 1
    expect_said "a fault through a response file" "through_rsp.c:3:"
    [ ! -e through_rsp.o ] || fail "the compiler ran after a fault through a response file"
    run "$zo_check" --launch "$cc" @rsp_inner -c clean.c -o clean_rsp.o
    expect_status "zo.h through a response file" 0
    [ -f clean_rsp.o ] || fail "zo.h through a response file: not compiled"
    printf -- '-I"unterminated\n' >rsp_bad
    run "$zo_check" --launch "$cc" @rsp_bad -c clean.c -o bad_rsp.o
    expect_status "a malformed response file" 2
    expect_said "a malformed response file" "zo-check: the response file rsp_bad ends inside a quote"
    [ "$(echo "$said" | wc -l)" = 1 ] || fail "a malformed response file: more than one line: $said"
    [ ! -e bad_rsp.o ] || fail "the compiler ran after a malformed response file"
    run "$zo_check" --launch "$cc" @no_such_rsp -c clean.c -o bad_rsp.o
    expect_status "a missing response file" 2
    expect_said "a missing response file" "zo-check: cannot read the response file no_such_rsp"
    # ccache stays in the command that runs; the check reads the compiler's.
    run "$zo_check" --launch ./ccache "$cc" "${flags[@]}" clean.c -o clean2.o
    expect_status "through ccache" 0
    grep -q "ccache ran: $cc" ccache.log || fail "ccache was not run"
    run "$zo_check" --launch ./ccache "$cc" "${flags[@]}" faulty.c -o faulty2.o
    expect_status "a fault through ccache" 1
    [ "$(grep -c . ccache.log)" = 1 ] || fail "ccache ran after a fault"
    # A link step has no unit: only the compiler runs.
    run "$zo_check" --launch "$gnu_cc" nested.o -o nested
    expect_status "a link" 0
    [ -x nested ] || fail "the link did not run"
    run "$zo_check" --launch "$cc" -I"$src/util" -c clean.c faulty.c
    expect_status "two units, one faulty" 1
    run "$zo_check" --launch ./no-such-compiler -I"$src/util" -c clean.c
    expect_status "a compiler that does not exist" 2
    expect_said "a compiler that does not exist" "zo-check: cannot run ./no-such-compiler:"
}

# A zo-check whose checker (and Clang with it) cannot be loaded: one line
# and status 2; as a launcher under --warn the compiler still runs.
load() {
    cd "$work" || fail "no $work"
    mkdir -p lonely
    cp "$zo_check" lonely/zo-check
    run lonely/zo-check clean.c -- -I"$src/util"
    expect_status "no checker" 2
    expect_said "no checker" "zo-check: cannot load the checker: "
    [ "$(echo "$said" | wc -l)" = 1 ] || fail "no checker: more than one line: $said"
    run lonely/zo-check --launch "$cc" -I"$src/util" -c clean.c -o lonely.o
    expect_status "no checker, launching" 2
    [ ! -e lonely.o ] || fail "the compiler ran although the check failed"
    run lonely/zo-check --warn --launch "$cc" -I"$src/util" -c clean.c -o lonely.o
    expect_status "no checker, launching under --warn" 0
    [ -f lonely.o ] || fail "a checker that did not load blocked the compiler under --warn"
}

database() {
    cd "$work" || fail "no $work"
    mkdir -p db
    cat >db/compile_commands.json <<JSON
[
  {"directory": "$work", "command": "$cc -I$src/util -c clean.c -o clean.o", "file": "clean.c"},
  {"directory": "$work", "arguments": ["$cc", "-I$src/util", "-c", "faulty.c"], "file": "faulty.c"}
]
JSON
    run "$zo_check" -p db
    expect_status "every unit of the database" 1
    expect_said "every unit of the database" "faulty.c:2:43: error:"
    run "$zo_check" -j 2 -p db
    expect_status "every unit, two at a time" 1
    expect_said "every unit, two at a time" "faulty.c:2:43: error:"
    run "$zo_check" -j 0 -p db
    expect_status "no job at all" 2
    run "$zo_check" -p db clean.c
    expect_status "one clean unit of the database" 0
    [ -z "$said" ] || fail "a clean unit said: $said"
    run "$zo_check" --warn -p db faulty.c
    expect_status "a faulty unit under --warn" 0
    run "$zo_check" -p db nested.c
    expect_status "a unit the database lacks" 2
    expect_said "a unit the database lacks" "zo-check: nested.c: not in db/compile_commands.json"
    # A header's fault is told once a run, whichever unit meets it first.
    mkdir -p twice
    cat >twice/compile_commands.json <<JSON
[
  {"directory": "$work", "command": "$cc -I$src/util -c one.c", "file": "one.c"},
  {"directory": "$work", "command": "$cc -I$src/util -c two.c", "file": "two.c"}
]
JSON
    run "$zo_check" -p twice
    expect_status "a header's fault" 1
    [ "$(grep -c "say.h:1:.*error:" <<<"$said")" = 1 ] || fail "a header's fault not told once: $said"
    echo '[{"directory": "/", "file": "x.c"}]' >twice/compile_commands.json
    run "$zo_check" -p twice
    expect_status "an entry without a command" 2
    run "$zo_check" -p nowhere
    expect_status "no database" 2
    [ "$(echo "$said" | wc -l)" = 1 ] || fail "no database: more than one line: $said"
    mkdir -p broken
    echo '[{"directory": ' >broken/compile_commands.json
    run "$zo_check" -p broken
    expect_status "a broken database" 2
    expect_said "a broken database" "zo-check: broken/compile_commands.json: "
    [ "$(echo "$said" | wc -l)" = 1 ] || fail "a broken database: more than one line: $said"
    echo '[]' >broken/compile_commands.json
    run "$zo_check" -p broken
    expect_status "an empty database" 2
}

# The project's own callers of the family, with the flags of its build.
dogfood() {
    local units=() file
    for file in "$src"/server/*.cpp "$src"/client/*.cpp; do
        units+=("$file")
    done
    run "$zo_check" -p "$build" "${units[@]}"
    expect_status "server/ and client/" 0
    [ -z "$said" ] || fail "server/ and client/ said: $said"
    local c_units=("$src/tests/install/c_consumer/main.c" "$src/tests/c_link.c"
                   "$src/tests/support/color_probe.c")
    run "$zo_check" "${c_units[@]}" -- -std=c11 -I"$src/util"
    expect_status "the C consumers" 0
    [ -z "$said" ] || fail "the C consumers said: $said"
    # The examples with the flags they build with (some need POSIX names).
    local examples=()
    for file in "$src"/examples/*.c; do
        [ -f "$file" ] && examples+=("$file")
    done
    if [ ${#examples[@]} -gt 0 ]; then
        run "$zo_check" -p "$build" "${examples[@]}"
        expect_status "the examples" 0
        [ -z "$said" ] || fail "the examples said: $said"
    fi
}

# Whatever it reads, zo-check answers 0, 1 or 2 and never crashes.
expect_no_crash() {
    local what=$1
    [ "$status" -le 2 ] || fail "$what: status $status; said:
$said"
    [[ "$said" != *"Stack dump"* && "$said" != *"PLEASE submit"* ]] || fail "$what crashed: $said"
}

hostile_units() {
    mkdir -p "$work/corpus"
    cd "$work/corpus" || fail "no corpus folder"
    : >empty.c
    head -c 4096 /dev/urandom >noise.c
    printf '#include <zo.h>\nvoid f(void) { zo_printf("%%d\\n' >unterminated.c
    printf '#include <zo.h>\nvoid f(void) { zo_printf("a\\0%%s%%d", 1); }\n' >embedded_nul.c
    printf '#include <zo.h>\nvoid f(void) { zo_printf("\xff\xfe%%\xff"); }\n' >invalid_utf8.c
    printf '#include "nowhere.h"\nvoid f(void) { zo_printf("%%d"); }\n' >missing_header.c
    printf '#include <zo.h>\nvoid f(void) { zo_printf(); zo_dprintf(1); zo_snprintf(0); }\n' >too_short.c
    printf '#include <zo.h>\nint zo_printf(int);\nvoid f(void) { zo_printf(1); }\n' >redeclared.c
    printf '#include <zo.h>\nvoid g(const char *, ...) ZO_FORMAT(9, 10);\nvoid h(const char *, ...) ZO_FORMAT(x, -1);\nvoid f(void) { g("%%d"); h("%%d"); }\n' >bad_marks.c
    { echo '#include <zo.h>'; printf 'void f(void) { zo_printf("'; head -c 200000 /dev/zero | tr '\0' '%'; printf '%%d"); }\n'; } >long_format.c
    { echo '#include <zo.h>'; printf 'void f(void) { zo_printf("%%d"'; for _ in $(seq 3000); do printf ', 1'; done; printf '); }\n'; } >many_args.c
    printf '#include <zo.h>\nvoid f(int x) { const char *const p = p; const char *const q = x ? q : p; zo_printf(p, 1); zo_printf(q); }\n' >self_constant.c
    printf '#include <zo.h>\nvoid f(void) { zo_printf("abc" + 100); zo_printf("abc" - 1, 1); zo_printf(&"abc"[-1]); zo_printf("%%d" + 9223372036854775807LL); zo_printf("%%d" + (__int128)1 * 99999999999999999LL * 99999999999LL); zo_printf(&"%%d"[1] + 1, 1); }\n' >offsets.c
    { echo '#include <zo.h>'; printf 'void f(int x) { zo_printf('; for _ in $(seq 300); do printf 'x ? "%%d" : '; done; printf '"%%s", 1); }\n'; } >deep_conditional.c
    { echo '#include <zo.h>'; printf 'void f(void) { zo_printf('; for _ in $(seq 300); do printf '('; done; printf '"%%s"'; for _ in $(seq 300); do printf ')'; done; printf ', 1); }\n'; } >deep_parens.c
}

# One file of the corpus, as C or C++ by its name, with the project's
# folders to include from.
corpus_one() {
    local file=$1
    local flags=(-I"$src/util" -I"$src/format" -I"$src/tests/support"
                 -I"$src/fuzz" -I"$src/server" -I"$src/client")
    case $file in
    *.c) run "$zo_check" --nonliteral --from-printf "$file" -- -std=c11 "${flags[@]}" ;;
    *) run "$zo_check" --nonliteral "$file" -- -x c++ -std=c++20 "${flags[@]}" ;;
    esac
    expect_no_crash "$file"
    if [[ $file == "$work"/corpus/* ]]; then
        run "$zo_check" --nonliteral --from-printf "$file" -- -x c++ "${flags[@]}"
        expect_no_crash "$file as C++"
    fi
}

# The project's sources and the broken units, four at a time.
corpus() {
    hostile_units
    { ls "$work"/corpus/*.c
      cd "$src" && find util format server client tests bench fuzz check \
          -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' | sort | sed "s|^|$src/|"
    } | xargs -P 4 -I{} bash "$0" corpus_one "$zo_check" "$src" "$build" "$work" {} ||
        fail "a unit of the corpus crashed zo-check"
}

case "$check" in
launch | database | load)
    units
    "$check"
    ;;
dogfood | corpus)
    rm -rf "$work"
    mkdir -p "$work"
    "$check"
    ;;
corpus_one)
    corpus_one "$6"
    exit 0
    ;;
*) fail "unknown check '$check'" ;;
esac
echo "ok"
