#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks of the installed tree: install and relocate it, then consume it the
# ways a user would (pkg-config with gcc, find_package from CMake, the archive
# inside a shared object of one's own, the shared library of a second build),
# run the installed programs against each other, render the manual pages and
# uninstall.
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
# The build's target flags (-m32) and the sanitizers' for every consumer
# compiled by hand; the build's toolchain file for every CMake project.
consumer_flags="${ZO_TARGET_FLAGS:-} ${ZO_CONSUMER_FLAGS:-}"
toolchain=()
[ -z "${ZO_TOOLCHAIN:-}" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ZO_TOOLCHAIN")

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

install_into() {
    "$cmake_cmd" --install "$build" --prefix "$1" >>"$work/install.log"
}

# Installed first into a staging folder, then moved: whatever still works
# afterwards cannot depend on the install prefix or the build folder.
check_setup() {
    rm -rf "$work"
    mkdir -p "$work"
    install_into "$work/staging"
    mv "$work/staging" "$prefix"
}

uninstall() {
    bash "$here/../../scripts/uninstall.sh" "$@"
}

# Every path under a folder, relative to it, sorted.
tree_of() {
    (cd "$1" && find . -mindepth 1 | sort)
}

# make uninstall removes an install by its prefix alone, after another install
# elsewhere: every file it listed and the folders it made, each one named, and
# nothing that others put in the shared folders.
check_uninstall() {
    local one=$work/uninstall/one two=$work/uninstall/two
    local man3=${ZO_MANDIR:-share/man}/man3 cmakedir=${ZO_LIBDIR:-lib}/cmake
    # A folder that was there before the install is not zo's, even empty.
    mkdir -p "$one/${ZO_INCLUDEDIR:-include}"
    install_into "$one"
    mkdir -p "$one/$man3" "$one/$cmakedir/other"
    touch "$one/$man3/other.3" "$one/$cmakedir/other/x"
    install_into "$two"
    local manifest=share/zo/install_manifest.txt count two_before said
    count=$(grep -c '^file ' "$one/$manifest")
    two_before=$(tree_of "$two")
    said=$(uninstall "$one")
    local summary listed folders
    summary=$(tail -n 1 <<<"$said")
    [[ "$summary" =~ ^removed\ $count\ of\ $count\ installed\ files\ and\ ([0-9]+)\ folders$ ]] ||
        fail "uninstall summary: '$summary' (want $count of $count files)"
    folders=${BASH_REMATCH[1]}
    listed=$(grep -c "^removed $one/" <<<"$said")
    expect_equal "paths listed by uninstall" "$((count + folders))" "$listed"
    local want
    want=$(printf '%s\n' "./$cmakedir" "./$cmakedir/other" "./$cmakedir/other/x" \
        "./${ZO_LIBDIR:-lib}" "./${ZO_MANDIR:-share/man}" "./$man3" "./$man3/other.3" "./share" \
        "./${ZO_INCLUDEDIR:-include}" |
        sort -u)
    expect_equal "what uninstall left of the first prefix" "$want" "$(tree_of "$one")"
    expect_equal "the second prefix after uninstalling the first" "$two_before" "$(tree_of "$two")"
    if uninstall "$one" 2>/dev/null; then
        fail "a second uninstall of the same prefix succeeded"
    fi
    uninstall "$two" >/dev/null
    expect_equal "what uninstall left of the second prefix" "" "$(tree_of "$two")"
    # DESTDIR: staged under a folder, removed from the same stage.
    local stage=$work/uninstall/stage
    DESTDIR=$stage "$cmake_cmd" --install "$build" --prefix /opt/zo >>"$work/install.log"
    [ -f "$stage/opt/zo/$manifest" ] || fail "no manifest in the staged install"
    DESTDIR=$stage uninstall /opt/zo >/dev/null
    expect_equal "what uninstall left of the stage" "$(printf './opt\n./opt/zo')" "$(tree_of "$stage")"
}

check_layout() {
    local f
    local files=("$includedir/zo.h" "$includedir/zo.hpp" "$includedir/zo_spec.h" "$includedir/zo_spec.hpp"
                 "$includedir/zo_rules.hpp" "$includedir/zo_reader.hpp" "$includedir/zo_walk.hpp"
                 "$includedir/zo_judge.hpp" "$includedir/zo_plan.hpp" "$includedir/zo_replay.hpp" "$includedir/zo_text.h"
                 "$libdir/libzo.a" "$libdir/pkgconfig/zo.pc"
                 "$libdir/cmake/zo/zoConfig.cmake" "$libdir/cmake/zo/zoConfigVersion.cmake"
                 "$libdir/cmake/zo/zoTargets.cmake" "$mandir/man3/zo_printf.3"
                 "$mandir/man3/zo.3" "$mandir/man3/zo.hpp.3" "$prefix/share/doc/zo/LICENSE"
                 "$prefix/share/zo/install_manifest.txt")
    if [ "${ZO_PROGRAMS_BUILT:-OFF}" = ON ]; then
        files+=("$mandir/man1/server.1" "$mandir/man1/client.1")
        for f in "$bindir/server" "$bindir/client"; do
            [ -x "$f" ] || fail "not installed as a program: $f"
        done
    fi
    if [ "${ZO_CHECK_BUILT:-OFF}" = ON ]; then
        files+=("$mandir/man1/zo-check.1" "$libdir/cmake/zo/zoCheck.cmake"
                "$libdir/zo-check/zo-check-core.so")
        [ -x "$bindir/zo-check" ] || fail "not installed as a program: $bindir/zo-check"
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
        $flags $consumer_flags
    expect_equal "C consumer output" \
        "$(printf 'c consumer -42 0xff [ab  ] \033[32mok\033[0m (38 bytes)')" "$("$out")"
}

configure_consumer() {
    local dir=$1
    shift
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    "$cmake_cmd" -S "$here/cxx_consumer" -B "$dir" "${generator[@]}" "${toolchain[@]}" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="${CXX:-c++}" \
        -DCMAKE_EXE_LINKER_FLAGS="${ZO_CONSUMER_FLAGS:-}" -DZO_WANTED="${ZO_VERSION%%.*}.0" "$@"
}

check_cmake() {
    local dir=$work/cxx_consumer
    configure_consumer "$dir" >"$work/cxx_configure.log"
    "$cmake_cmd" --build "$dir" >"$work/cxx_build.log"
    expect_equal "C++ consumer output" \
        "cxx consumer 00042 BEE ver zo ${ZO_VERSION:?} (26 bytes)" "$("$dir/consumer")"
    expect_equal "C++20 consumer output" "$cxx20_output" "$("$dir/consumer20")"
    expect_equal "C++ consumer of zo::zo_static" \
        "cxx consumer 00042 BEE ver zo ${ZO_VERSION:?} (26 bytes)" "$("$dir/consumer_static")"
    # The version file must refuse a request for another major version.
    local next=$((${ZO_VERSION%%.*} + 1)).0
    if configure_consumer "$work/cxx_consumer_v2" -DZO_WANTED="$next" >"$work/cxx_v2.log" 2>&1; then
        fail "find_package(zo $next) accepted version ${ZO_VERSION}"
    fi
}

cxx20_output=$(printf 'cxx20 consumer 00042 beef [view] \033[32mok\033[0m (25 bytes)')

# zo.hpp from the installed tree, with the flags of pkg-config and each C++
# compiler at hand: each of the reader's headers alone is C++17, the front end
# C++20, and a format it refuses is refused there too. zo_spec.h is no C
# header: a C compiler is told so by name.
check_cxx20() {
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    local compilers=("${CXX:-c++}") compiler header cflags flags said out=$work/cxx20
    [ -x "${ZO_CLANGXX:-}" ] && compilers+=("$ZO_CLANGXX")
    cflags=$(pkg-config --cflags zo)
    flags=$(pkg-config --cflags --libs zo)
    # shellcheck disable=SC2086 # the flags are words by design
    for compiler in "${compilers[@]}"; do
        for header in zo_spec.hpp zo_spec.h zo_rules.hpp zo_reader.hpp zo_walk.hpp zo_judge.hpp \
            zo_plan.hpp zo_replay.hpp zo_text.h; do
            echo "#include <$header>" | "$compiler" -std=c++17 -Wall -Wextra -Werror -fsyntax-only \
                -x c++ - $cflags || fail "$header is not C++17 for $compiler"
        done
        if said=$(echo '#include <zo_spec.h>' | "${CC:-cc}" -fsyntax-only -x c - $cflags 2>&1) ||
            [[ "$said" != *"C++17 header zo_spec.hpp"* ]]; then
            fail "zo_spec.h read by a C compiler did not name zo_spec.hpp: $said"
        fi
        if said=$(echo '#include <zo.hpp>' | "$compiler" -std=c++17 -fsyntax-only -x c++ - $cflags 2>&1) ||
            [[ "$said" != *"needs C++20"* ]]; then
            fail "zo.hpp under C++17 ($compiler) did not say it needs C++20: $said"
        fi
        "$compiler" -std=c++20 -Wall -Wextra -Werror -o "$out" "$here/cxx_consumer/main20.cpp" \
            $flags $consumer_flags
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
    err=$(groff -t -man -ww -z "$page" 2>&1)
    expect_equal "groff warnings for $page" "" "$err"
    err=$(MANWIDTH=80 man -P cat --warnings -l "$page" 2>&1 >/dev/null)
    expect_equal "man warnings for $page" "" "$err"
}

check_man() {
    local pages=("$mandir/man3/zo_printf.3" "$mandir/man3/zo.3" "$mandir/man3/zo.hpp.3") page
    if [ "${ZO_PROGRAMS_BUILT:-OFF}" = ON ]; then
        pages+=("$mandir/man1/server.1" "$mandir/man1/client.1")
    fi
    if [ "${ZO_CHECK_BUILT:-OFF}" = ON ]; then
        pages+=("$mandir/man1/zo-check.1")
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
    check_man_entries
}

# The name of every function the installed zo.h declares, sorted.
declared_names() {
    sed -n 's/ *ZO_NORETURN//; s|;.*|;|; /^[a-z_ ]*[ *]zo_[a-z_]*(.*);$/p' \
        "$includedir/zo.h" | sed 's/^[^(]*[ *]\(zo_[a-z_]*\)(.*/\1/' | sort
}

# What a binary of the library may show: zo.h's functions, the replays of a
# plan and their steps that zo.hpp's calls reach (declared in zo_replay.hpp),
# what its unrolled plans call of the text (zo_text.h), and the look-ahead
# named after the stamp of the rows (zo::t_plan_linked, its stamp left out).
shown_names() {
    {
        declared_names
        sed -n 's/^[a-z_]* \(zo_plan_[a-z_]*\)(.*/\1/p' "$includedir/zo_replay.hpp"
        sed -n 's/^[a-z_]* \(zo_fmt_text_[a-z_]*\)(.*/\1/p' "$includedir/zo_text.h"
        echo zo::t_plan_linked::least
    } | sort
}

# man -w finds a page for every function of zo.h, and man opens the page
# that describes it: zo_printf(3) for the family, zo(3) for the rest.
check_man_entries() {
    local names name text want
    names=$(declared_names)
    [ "$(wc -l <<<"$names")" -gt 40 ] || fail "too few declarations read from zo.h: $names"
    for name in $names; do
        man -w -M "$mandir" 3 "$name" >/dev/null 2>&1 || fail "man -w finds no page for $name"
        want="ZO(3)"
        [[ " zo_printf ${ZO_MAN_LINKS:-} " == *" $name "* ]] && want="ZO_PRINTF(3)"
        text=$(MANWIDTH=80 man -P cat -M "$mandir" 3 "$name" 2>&1) || fail "man 3 $name: $text"
        [[ "$text" == "$want"* ]] || fail "man 3 $name does not open $want"
    done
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
    declared=$(sed -n 's/ *ZO_NORETURN//; s|;.*|;|; /^[a-z_ ]*[ *]zo_[a-z_]*(.*);$/p' \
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
        $(pkg-config --cflags --libs zo) $consumer_flags
    expect_equal "output of the example in zo_printf(3)" "$(cat "$out.want")" "$("$out")"
}

# The names a binary's dynamic symbol table defines in zo's own namespace,
# and any C++ name: exactly what zo.h declares is expected.
exported_names() {
    nm -D --defined-only "$1" | awk '$3 ~ /^(zo_|g_|t_|_Z)/ { print $3 }' |
        sed 's/^_ZN2zo13t_plan_linkedILt[0-9]*EE5leastEPKv$/zo::t_plan_linked::least/' | sort
}

# The archive, built position-independent, links into a shared object of the
# user's own, which then shows zo.h's names and none of the engine's inside.
check_plugin() {
    local dir=$work/plugin
    mkdir -p "$dir"
    local no_undefined=-Wl,--no-undefined
    [ -z "${ZO_CONSUMER_FLAGS:-}" ] || no_undefined=
    # shellcheck disable=SC2046,SC2086 # the flags are words by design
    "${CC:-gcc}" -std=c11 -Wall -Wextra -Werror -shared -fPIC -o "$dir/libplugin.so" \
        "$here/plugin/plugin.c" -I"$includedir" "$libdir/libzo.a" $no_undefined \
        $consumer_flags || fail "libzo.a does not link into a shared object"
    # shellcheck disable=SC2086
    "${CC:-gcc}" -std=c11 -Wall -Wextra -Werror -o "$dir/host" "$here/plugin/host.c" \
        -L"$dir" -lplugin -Wl,-rpath,"$dir" $consumer_flags
    expect_equal "host of the plugin" \
        "$(printf 'plugin 42 0x2a \033[32mok\033[0m (26 bytes)')" "$("$dir/host")"
    local shown
    shown=$(exported_names "$dir/libplugin.so" | grep -vx -F "$(shown_names)" || true)
    expect_equal "names of libzo.a that the plugin shows beyond zo.h" "" "$shown"
}

# A second build with -DBUILD_SHARED_LIBS=ON, installed: libzo.so.MAJOR with its
# soname and link, only zo.h's names exported, no C++ runtime needed, and a C
# program, a C++20 program and the CMake consumer project linked against it.
# The programs still carry the library inside them.
check_shared() {
    local dir=$work/shared generator=()
    local to=$dir/prefix lib soname=libzo.so.${ZO_VERSION%%.*}
    # The second build stays between runs, beside the first, and is redone
    # only where the sources changed.
    local tree=$build/install-check-shared
    rm -rf "$dir"
    mkdir -p "$dir"
    command -v ninja >/dev/null && generator=(-G Ninja)
    "$cmake_cmd" -S "$here/../.." -B "$tree" "${generator[@]}" "${toolchain[@]}" -DBUILD_SHARED_LIBS=ON \
        -DZO_TESTS=OFF -DZO_BENCH=OFF -DZO_CHECK=OFF -DZO_SANITIZE="${ZO_SANITIZE:-OFF}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="${CC:-cc}" \
        -DCMAKE_CXX_COMPILER="${CXX:-c++}" -DCMAKE_INSTALL_LIBDIR="${ZO_LIBDIR:-lib}" \
        >"$dir/configure.log" 2>&1 || fail "shared configure: $(tail -n 20 "$dir/configure.log")"
    "$cmake_cmd" --build "$tree" -j 2 >"$dir/build.log" 2>&1 ||
        fail "shared build: $(tail -n 20 "$dir/build.log")"
    "$cmake_cmd" --install "$tree" --prefix "$to" >"$dir/install.log"
    lib=$to/${ZO_LIBDIR:-lib}
    [ -f "$lib/libzo.a" ] || fail "the shared build installed no archive beside the library"
    [ -L "$lib/libzo.so" ] && [ -L "$lib/$soname" ] || fail "libzo.so or $soname is no link"
    expect_equal "libzo.so and $soname" "$(readlink -f "$lib/$soname")" \
        "$(readlink -f "$lib/libzo.so")"
    local dynamic
    dynamic=$(readelf -d "$lib/$soname")
    [[ "$dynamic" == *"Library soname: [$soname]"* ]] || fail "soname of $soname: $dynamic"
    # The C library alone, with either compiler; the sanitizers' runtimes
    # bring the C++ runtime with them.
    if [ "${ZO_SANITIZE:-OFF}" != ON ]; then
        expect_equal "libraries $soname needs" "libc.so.6" \
            "$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic")"
    fi
    includedir=$to/${ZO_INCLUDEDIR:-include}
    expect_equal "names $soname exports" "$(shown_names)" "$(exported_names "$lib/$soname")"

    export PKG_CONFIG_PATH=$lib/pkgconfig
    local flags loads out=$dir/c_consumer
    flags=$(pkg-config --cflags --libs zo)
    # shellcheck disable=SC2086 # the flags are words by design
    "${CC:-gcc}" -std=c11 -Wall -Wextra -Werror -o "$out" "$here/c_consumer/main.c" $flags \
        -Wl,-rpath,"$lib" $consumer_flags
    expect_loads_shared "$out" "$lib"
    expect_equal "C consumer output, shared" \
        "$(printf 'c consumer -42 0xff [ab  ] \033[32mok\033[0m (38 bytes)')" "$("$out")"
    # shellcheck disable=SC2086
    "${CXX:-c++}" -std=c++20 -Wall -Wextra -Werror -o "$dir/cxx20" "$here/cxx_consumer/main20.cpp" \
        $flags -Wl,-rpath,"$lib" $consumer_flags
    expect_loads_shared "$dir/cxx20" "$lib"
    expect_equal "C++20 consumer output, shared" "$cxx20_output" "$("$dir/cxx20")"

    configure_consumer "$dir/cmake" -DCMAKE_PREFIX_PATH="$to" >"$dir/cmake_configure.log"
    "$cmake_cmd" --build "$dir/cmake" >"$dir/cmake_build.log"
    expect_loads_shared "$dir/cmake/consumer" "$lib"
    expect_loads_shared "$dir/cmake/consumer20" "$lib"
    expect_equal "C++20 consumer output, shared, CMake" "$cxx20_output" "$("$dir/cmake/consumer20")"
    loads=$(ldd "$dir/cmake/consumer_static")
    [[ "$loads" != *libzo* ]] || fail "the consumer of zo::zo_static loads libzo.so: $loads"
    # Read whole first: grep -q ending the pipe early would fail it (pipefail).
    local symbols
    symbols=$(nm --defined-only "$dir/cmake/consumer_static")
    [[ "$symbols" == *" T zo_printf"$'\n'* ]] ||
        fail "the consumer of zo::zo_static does not carry the archive"

    local program
    for program in server client; do
        [ -x "$to/${ZO_BINDIR:-bin}/$program" ] || continue
        loads=$(ldd "$to/${ZO_BINDIR:-bin}/$program")
        [[ "$loads" != *libzo* ]] || fail "$program links libzo.so; it must carry the archive"
    done
}

# The program resolves libzo.so.MAJOR to the installed one, and defines no zo_
# function of its own.
expect_loads_shared() {
    local program=$1 lib=$2 loads symbols soname=libzo.so.${ZO_VERSION%%.*}
    # Read whole first: grep -q ending a pipe early would fail it (pipefail).
    loads=$(ldd "$program")
    [[ "$loads" == *"$soname => $lib/$soname "* ]] ||
        fail "$program does not load $lib/$soname: $loads"
    symbols=$(nm --defined-only "$program")
    [[ "$symbols" != *" T zo_"* ]] || fail "$program carries zo's code itself"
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

# The installed zo-check, moved with the tree, as a CMake user meets it:
# zo_check(<target>) makes it the target's launcher, a launcher already set
# (here a stand-in for ccache) still runs, a fault stops the build and WARN
# only reports it.
check_zocheck() {
    local dir=$work/check_consumer log=$work/check_consumer.log
    local ccache=$work/fake/ccache
    mkdir -p "$work/fake"
    printf '#!/bin/sh\necho ran >>"%s.log"\nexec "$@"\n' "$ccache" >"$ccache"
    chmod +x "$ccache"
    rm -f "$ccache.log"
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    "$cmake_cmd" -S "$here/check_consumer" -B "$dir" "${generator[@]}" "${toolchain[@]}" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_COMPILER="${CC:-cc}" -DCMAKE_C_COMPILER_LAUNCHER="$ccache" \
        -DCMAKE_EXE_LINKER_FLAGS="${ZO_CONSUMER_FLAGS:-}" >"$log" 2>&1 ||
        fail "configure of the zo_check consumer: $(cat "$log")"
    "$cmake_cmd" --build "$dir" --target checked >>"$log" 2>&1 ||
        fail "a clean target did not build: $(cat "$log")"
    expect_equal "clean target's output" "checked 8" "$("$dir/checked")"
    [ -s "$ccache.log" ] || fail "the launcher set before zo_check did not run"
    local said
    if said=$("$cmake_cmd" --build "$dir" --target stopped 2>&1); then
        fail "a target with a fault built: $said"
    fi
    [[ "$said" == *"faulty.c:6:31: error: '%zu' reads 32 bits"* ]] ||
        fail "the faulty target did not say why: $said"
    said=$("$cmake_cmd" --build "$dir" --target warned 2>&1) ||
        fail "a WARN target did not build: $said"
    [[ "$said" == *"faulty.c:6:31: warning: "* ]] || fail "the WARN target did not report: $said"
}

check_cleanup() {
    rm -rf "$work"
}

case "$check" in
    setup | layout | pkgconfig | cmake | cxx20 | man | example | programs | zocheck | uninstall | \
        plugin | shared | cleanup)
        "check_$check" ;;
    *) fail "unknown check '$check'" ;;
esac
