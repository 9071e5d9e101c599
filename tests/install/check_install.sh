#!/usr/bin/env bash
# Checks of the installed tree: install and relocate it, then consume it the
# ways a user would (pkg-config with gcc, find_package from CMake), run the
# installed programs against each other, and render the manual pages.
# Usage: check_install.sh CHECK BUILD_DIR WORK_DIR TESTS_DIR
set -euo pipefail

check=$1
build=$2
work=$3
here=$4
prefix=$work/prefix
cmake_cmd=${CMAKE:-cmake}
# The folders of the installed tree, as the build chose them.
bindir=$prefix/${ZO_BINDIR:-bin}
libdir=$prefix/${ZO_LIBDIR:-lib}
includedir=$prefix/${ZO_INCLUDEDIR:-include}
mandir=$prefix/${ZO_MANDIR:-share/man}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Exact comparison, with both sides shown on a mismatch.
expect_equal() {
    local what=$1 want=$2 got=$3
    if [ "$want" != "$got" ]; then
        printf 'FAIL: %s\n  want: %q\n  got:  %q\n' "$what" "$want" "$got" >&2
        exit 1
    fi
}

# cmake --install writes the build folder's install manifest: the one of a
# real make install is put back, so that make uninstall still finds it.
install_into() {
    local to=$1 manifest=$build/install_manifest.txt
    [ ! -f "$manifest" ] || cp "$manifest" "$work/user_manifest.txt"
    "$cmake_cmd" --install "$build" --prefix "$to" >>"$work/install.log"
    cp "$manifest" "$to.manifest"
    if [ -f "$work/user_manifest.txt" ]; then
        mv "$work/user_manifest.txt" "$manifest"
    else
        rm -f "$manifest"
    fi
}

# Installed first into a staging folder, then moved: whatever still works
# afterwards cannot depend on the install prefix or the build folder.
check_setup() {
    rm -rf "$work"
    mkdir -p "$work"
    install_into "$work/staging"
    mv "$work/staging" "$prefix"
}

# make uninstall's script takes away every installed file and zo's own
# folders, and leaves what others put in the shared ones.
check_uninstall() {
    local to=$work/uninstall
    install_into "$to"
    mkdir -p "$to/${ZO_MANDIR:-share/man}/man3" "$to/${ZO_LIBDIR:-lib}/cmake/other"
    touch "$to/${ZO_MANDIR:-share/man}/man3/other.3" "$to/${ZO_LIBDIR:-lib}/cmake/other/x"
    local said
    said=$(bash "$here/../../scripts/uninstall.sh" "$to.manifest")
    local count
    count=$(grep -c . "$to.manifest")
    expect_equal "uninstall report" "removed $count of $count installed files" "$said"
    local left
    left=$(cd "$to" && find . -type f -o -type l | sort)
    expect_equal "files left after uninstall" \
        "$(printf './%s\n./%s' "${ZO_LIBDIR:-lib}/cmake/other/x" "${ZO_MANDIR:-share/man}/man3/other.3")" \
        "$left"
    [ ! -e "$to/${ZO_LIBDIR:-lib}/cmake/zo" ] || fail "uninstall left lib/cmake/zo"
    said=$(bash "$here/../../scripts/uninstall.sh" "$to.manifest")
    expect_equal "second uninstall" "removed 0 of $count installed files" "$said"
    if bash "$here/../../scripts/uninstall.sh" "$work/none.txt" 2>/dev/null; then
        fail "uninstall without a manifest succeeded"
    fi
}

check_layout() {
    local f
    local files=("$includedir/zo.h" "$includedir/zo.hpp" "$includedir/zo_spec.h" "$includedir/zo_spec.hpp"
                 "$libdir/libzo.a" "$libdir/pkgconfig/zo.pc"
                 "$libdir/cmake/zo/zoConfig.cmake" "$libdir/cmake/zo/zoConfigVersion.cmake"
                 "$libdir/cmake/zo/zoTargets.cmake" "$mandir/man3/zo_printf.3"
                 "$mandir/man3/zo.3" "$mandir/man3/zo.hpp.3")
    if [ "${ZO_PROGRAMS_BUILT:-OFF}" = ON ]; then
        files+=("$mandir/man1/server.1" "$mandir/man1/client.1")
        for f in "$bindir/server" "$bindir/client"; do
            [ -x "$f" ] || fail "not installed as a program: $f"
        done
    fi
    for f in "${files[@]}"; do
        [ -f "$f" ] || fail "not installed: $f"
    done
    ls "$libdir"/cmake/zo/zoTargets-*.cmake >/dev/null || fail "no per-configuration targets file"
    # Text files only: debug information in the binaries may name sources.
    local source
    source=$(cd "$here/../.." && pwd)
    if grep -rIlF -e "$build" -e "$source" -e "$work/staging" "$prefix"; then
        fail "installed files above name the build or source folder or the install prefix"
    fi
}

check_pkgconfig() {
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    expect_equal "pkg-config version" "${ZO_VERSION:?}" "$(pkg-config --modversion zo)"
    local flags
    flags=$(pkg-config --cflags --libs zo)
    case "$flags" in
        *"$prefix"*) ;;
        *) fail "pkg-config flags do not point into the installed tree: $flags" ;;
    esac
    local out=$work/c_consumer
    # shellcheck disable=SC2086 # the flags are words by design
    "${CC:-gcc}" -std=c11 -Wall -Wextra -Werror -o "$out" "$here/c_consumer/main.c" \
        $flags ${ZO_CONSUMER_FLAGS:-}
    expect_equal "C consumer output" \
        "$(printf 'c consumer -42 0xff [ab  ] \033[32mok\033[0m (38 bytes)')" "$("$out")"
}

configure_consumer() {
    local dir=$1
    shift
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    "$cmake_cmd" -S "$here/cxx_consumer" -B "$dir" "${generator[@]}" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="${CXX:-c++}" \
        -DCMAKE_EXE_LINKER_FLAGS="${ZO_CONSUMER_FLAGS:-}" "$@"
}

check_cmake() {
    local dir=$work/cxx_consumer
    configure_consumer "$dir" >"$work/cxx_configure.log"
    "$cmake_cmd" --build "$dir" >"$work/cxx_build.log"
    expect_equal "C++ consumer output" \
        "cxx consumer 00042 BEE ver zo ${ZO_VERSION:?} (26 bytes)" "$("$dir/consumer")"
    expect_equal "C++20 consumer output" "$cxx20_output" "$("$dir/consumer20")"
    # The version file must refuse a request for another major version.
    if configure_consumer "$work/cxx_consumer_v2" -DZO_WANTED=2.0 >"$work/cxx_v2.log" 2>&1; then
        fail "find_package(zo 2.0) accepted version ${ZO_VERSION}"
    fi
}

cxx20_output=$(printf 'cxx20 consumer 00042 beef [view] \033[32mok\033[0m (25 bytes)')

# zo.hpp from the installed tree, with the flags of pkg-config and each C++
# compiler at hand: the reader's header alone is C++17, the front end C++20,
# and a format it refuses is refused there too.
check_cxx20() {
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    local compilers=("${CXX:-c++}") compiler header cflags flags said out=$work/cxx20
    [ -x "${ZO_CLANGXX:-}" ] && compilers+=("$ZO_CLANGXX")
    cflags=$(pkg-config --cflags zo)
    flags=$(pkg-config --cflags --libs zo)
    # shellcheck disable=SC2086 # the flags are words by design
    for compiler in "${compilers[@]}"; do
        for header in zo_spec.hpp zo_spec.h; do
            echo "#include <$header>" | "$compiler" -std=c++17 -Wall -Wextra -Werror -fsyntax-only \
                -x c++ - $cflags || fail "$header is not C++17 for $compiler"
        done
        if said=$(echo '#include <zo.hpp>' | "$compiler" -std=c++17 -fsyntax-only -x c++ - $cflags 2>&1) ||
            [[ "$said" != *"needs C++20"* ]]; then
            fail "zo.hpp under C++17 ($compiler) did not say it needs C++20: $said"
        fi
        "$compiler" -std=c++20 -Wall -Wextra -Werror -o "$out" "$here/cxx_consumer/main20.cpp" \
            $flags ${ZO_CONSUMER_FLAGS:-}
        expect_equal "C++20 consumer output ($compiler)" "$cxx20_output" "$("$out")"
        local refused
        if refused=$(printf '#include <zo.hpp>\nint main() { return zo::print("%%zu", sizeof 1); }\n' |
            "$compiler" -std=c++20 -fsyntax-only -x c++ - $cflags 2>&1); then
            fail "the installed zo.hpp let %zu of a size_t through ($compiler)"
        fi
        [[ "$refused" == *zu_reads_32_bits_use_lu* ]] ||
            fail "the installed zo.hpp refused %zu without naming %lu ($compiler): $refused"
    done
}

# Each page must render through groff and man without a single warning.
render_page() {
    local page=$1 err
    err=$(groff -man -ww -z "$page" 2>&1)
    expect_equal "groff warnings for $page" "" "$err"
    err=$(MANWIDTH=80 man -P cat --warnings -l "$page" 2>&1 >/dev/null)
    expect_equal "man warnings for $page" "" "$err"
}

check_man() {
    local pages=("$mandir/man3/zo_printf.3" "$mandir/man3/zo.3" "$mandir/man3/zo.hpp.3") page
    if [ "${ZO_PROGRAMS_BUILT:-OFF}" = ON ]; then
        pages+=("$mandir/man1/server.1" "$mandir/man1/client.1")
    fi
    for page in "${pages[@]}"; do
        render_page "$page"
    done
    # Found by name in the installed tree, as "man zo_printf" would.
    local text
    text=$(man -P cat -M "$mandir" 3 zo_printf 2>/dev/null) || true
    [[ "$text" == *zo_vasprintf* ]] || fail "man -M cannot find zo_printf(3) in the installed tree"
    text=$(man -P cat -M "$mandir" 3 zo.hpp 2>/dev/null) || true
    [[ "$text" == *zo::format_string* ]] || fail "man -M cannot find zo.hpp(3) in the installed tree"
    check_man_links
    check_man_zo
}

# Every function named by zo_printf(3) opens it through a .so link.
check_man_links() {
    local names name text
    names=$(sed -n '/^\.SH NAME/,/\\-/{/^\.SH/d;s/ *\\-.*//;s/,//g;p}' "$mandir/man3/zo_printf.3")
    [ -n "$names" ] || fail "no NAME line in zo_printf(3)"
    for name in $names ${ZO_MAN_LINKS:-}; do
        [ "$name" = zo_printf ] && continue
        [[ " ${ZO_MAN_LINKS:-} " == *" $name "* ]] || fail "zo_printf(3) names $name, which has no link"
        text=$(MANWIDTH=80 man -P cat -M "$mandir" 3 "$name" 2>&1) || fail "man 3 $name: $text"
        [[ "$text" == "ZO_PRINTF(3)"* ]] || fail "man 3 $name does not open zo_printf(3)"
    done
}

# zo(3) shows every function of the installed zo.h with its declaration,
# and no other.
check_man_zo() {
    man -P cat -M "$mandir" 3 zo >/dev/null 2>&1 || fail "man 3 zo finds nothing"
    local declared shown
    declared=$(sed -n 's/ *__attribute__((noreturn))//; s|;.*|;|; /^[a-z_ ]*[ *]zo_[a-z_]*(.*);$/p' \
        "$includedir/zo.h" | sort)
    # .BI words side by side, each quoted one taken whole and without its quotes.
    shown=$(awk '/^\.BI / {
        line = substr($0, 5); out = ""; quoted = 0
        for (i = 1; i <= length(line); i++) {
            c = substr(line, i, 1)
            if (c == "\"") quoted = !quoted
            else if (c != " " || quoted) out = out c
        }
        print out
    }' "$mandir/man3/zo.3" | sort)
    [ -n "$declared" ] || fail "no declaration found in zo.h"
    expect_equal "zo(3) against zo.h" "$declared" "$shown"
}

# Example block N (1-based) of the EXAMPLES section of a page, as plain text.
example_block() {
    local page=$1 n=$2
    awk -v n="$n" '
        /^\.SH / { in_examples = ($0 == ".SH EXAMPLES") }
        in_examples && /^\.EX/ { block++; next }
        in_examples && /^\.EE/ { if (block == n) exit; next }
        in_examples && block == n { print }
    ' "$page" | sed -e 's/\\e/\\/g' -e 's/\\-/-/g' -e "s/\\\\(aq/'/g"
}

# The program in zo_printf(3) must build against the installed tree and write
# exactly what the page says it writes.
check_example() {
    local page=$mandir/man3/zo_printf.3 out=$work/man_example
    example_block "$page" 1 >"$out.c"
    example_block "$page" 2 >"$out.want"
    if [ ! -s "$out.c" ] || [ ! -s "$out.want" ]; then
        fail "no example program and output in $page"
    fi
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    # shellcheck disable=SC2046,SC2086 # the flags are words by design
    "${CC:-gcc}" -std=c11 -Wall -Wextra -Werror -o "$out" "$out.c" \
        $(pkg-config --cflags --libs zo) ${ZO_CONSUMER_FLAGS:-}
    expect_equal "output of the example in zo_printf(3)" "$(cat "$out.want")" "$("$out")"
}

# Loopback port of the LISTEN socket that process $1 holds, from /proc.
listening_port() {
    local pid=$1 inodes link
    inodes=()
    for link in /proc/"$pid"/fd/*; do
        link=$(readlink "$link" 2>/dev/null) || continue
        case "$link" in socket:\[*\]) inodes+=("${link//[^0-9]/}") ;; esac
    done
    [ ${#inodes[@]} -gt 0 ] || return 1
    local hex
    hex=$(awk -v want=" ${inodes[*]} " '
        $4 == "0A" && index(want, " " $10 " ") { split($2, a, ":"); print a[2]; exit }
    ' /proc/net/tcp)
    [ -n "$hex" ] && echo $((16#$hex))
}

server_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then
        kill -TERM -- "-$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=""
    fi
}

# The installed server on a port the system picks (argument 0), greeted by
# the installed client; the server runs in its own process group so that
# it and any child it forked are ended together.
check_programs() {
    trap stop_server EXIT
    local log=$work/server.log port=""
    setsid "$bindir/server" 0 >"$log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        port=$(listening_port "$server_pid") && [ -n "$port" ] && break
        kill -0 "$server_pid" 2>/dev/null || fail "server ended: $(cat "$log")"
        sleep 0.05
    done
    [ -n "$port" ] || fail "server is not listening after 5 s"
    "$bindir/client" 127.0.0.1 "$port" || fail "client exited with status $?"
    for _ in $(seq 100); do
        grep -q "received" "$log" && break
        sleep 0.05
    done
    local line
    line=$(head -n 1 "$log")
    [[ "$line" =~ ^==([0-9]+)==\ received\ 8\ bytes:\ \[bonjour\]$ ]] ||
        fail "server log line: '$line'"
    [ "${BASH_REMATCH[1]}" != "$server_pid" ] || fail "the line was not written by a child"
    kill -0 "$server_pid" 2>/dev/null || fail "server ended after serving one client"
    stop_server
}

check_cleanup() {
    rm -rf "$work"
}

case "$check" in
    setup | layout | pkgconfig | cmake | cxx20 | man | example | programs | uninstall | cleanup)
        "check_$check" ;;
    *) fail "unknown check '$check'" ;;
esac
