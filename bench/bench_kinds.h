/* SPDX-License-Identifier: MIT */
// The workloads' constant formats and their kinds of arguments: each kind
// hands a row's arguments to one library's emit(), found by the library's tag
// type, so the run-time and the compiled calls of a row take the same ones.
#ifndef ZO_BENCH_KINDS_H
#define ZO_BENCH_KINDS_H

#include "bench.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

// The formats that are constants, in zo's language and in {fmt}'s: the rows
// read them at run time, the compiled calls take them as constants. zo's are
// pointers to literals: zo.hpp tests its format for null while compiling,
// which GCC cannot do for a named array under -fno-delete-null-pointer-checks
// (that the sanitizers imply); FMT_COMPILE wants an array.
struct t_log_formats {
    static constexpr const char *zo = "==%i== received %i bytes: [%s]\n";
    static constexpr char fmt[] = "=={}== received {} bytes: [{}]\n";
};

struct t_mix_formats {
    static constexpr const char *zo = "%d %u %x %X %o %#x %-10d|%010d|%+d";
    static constexpr char fmt[] = "{} {} {:x} {:X} {:o} {:#x} {:<10}|{:010}|{:+}";
};

struct t_strings_formats {
    static constexpr const char *zo = "%s %-20s|%.5s";
    static constexpr char fmt[] = "{} {:<20}|{:.5}";
};

struct t_string_formats {
    static constexpr const char *zo = "%s";
    static constexpr char fmt[] = "{}";
};

struct t_wide_formats {
    static constexpr const char *zo = "%100000d";
    static constexpr char fmt[] = "{:100000}";
};

struct t_colour_formats {
    static constexpr const char *zo = "{red}%s{eoc}";
    static constexpr char fmt[] = "\033[31m{}\033[0m";
};

// Plain text without '%', '{' or '}', so that it is a literal for every
// library: a sentence repeated up to the length, 4 KB of it as one literal.
#define PROSE_1                                                                                    \
    "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.\n"
#define PROSE_2  PROSE_1 PROSE_1
#define PROSE_4  PROSE_2 PROSE_2
#define PROSE_8  PROSE_4 PROSE_4
#define PROSE_16 PROSE_8 PROSE_8
#define PROSE_32 PROSE_16 PROSE_16
#define PROSE_4K                                                                                   \
    PROSE_32 PROSE_8 PROSE_4 PROSE_2 PROSE_1                                                       \
        "The quick brown fox jumps over the lazy dog; pack my b"

static constexpr char k_prose_words[] = PROSE_1;

struct t_literal_formats {
    static constexpr const char *zo = PROSE_4K;
    static constexpr char fmt[] = PROSE_4K;
};
static_assert(sizeof t_literal_formats::fmt - 1 == 4096, "a 4 KB literal");

// Argument sets of the integer mix: signs, extremes, every digit count. The
// "%+d" value is never 0, which this engine writes without a sign, and no
// value is INT_MIN, which stb_sprintf 1.10 gets wrong.
struct t_mix {
    int d;
    unsigned u, x, big_x, o, sharp_x; // sharp_x never 0: "%#x" of 0 is "0x" here
    int left, zero, plus;
};

inline const t_mix g_mix[] = {
    {42,          42u,         255u,        255u,        8u,            255u,        -42,     42,       7          },
    {-1,          4294967295u, 0xdeadbeefu, 0xdeadbeefu, 0777u,         0x10u,       123456,  -123456,  -7         },
    {INT_MIN + 1, 0u,          0u,          0u,          0u,            1u,          INT_MAX, -INT_MAX, 1          },
    {1000000,     3000000000u, 0x7fu,       0xabcu,      012345u,       0xffffffffu, 5,       5,        INT_MAX    },
    {-999,        65536u,      0x10000u,    0xcafeu,     037777777777u, 0x80u,       -1,      0,        -2147483647},
};

// A call of one library on one row, by the kind of arguments the row takes.
template <class L> static void log_line(const t_row *r, int, std::string *keep) {
    emit(L(), r, keep, r->num, 8, r->str.c_str());
}

template <class L> static void int_mix(const t_row *r, int v, std::string *keep) {
    const t_mix &m = g_mix[v];
    emit(L(), r, keep, m.d, m.u, m.x, m.big_x, m.o, m.sharp_x, m.left, m.zero, m.plus);
}

template <class L> static void three_strings(const t_row *r, int, std::string *keep) {
    const char *s = r->str.c_str();
    emit(L(), r, keep, s, s, s);
}

template <class L> static void no_argument(const t_row *r, int, std::string *keep) {
    emit(L(), r, keep);
}

template <class L> static void one_string(const t_row *r, int, std::string *keep) {
    emit(L(), r, keep, r->str.c_str());
}

// The row's string without its first variants - 1 - v bytes: one length for
// each argument set, the longest last.
template <class L> static void string_suffix(const t_row *r, int v, std::string *keep) {
    emit(L(), r, keep, r->str.c_str() + (r->variants - 1 - v));
}

template <class L> static void one_int(const t_row *r, int, std::string *keep) {
    emit(L(), r, keep, r->num);
}

// Writes to the row's descriptor, or, to check the text, through a pipe.
template <class L> static void log_to_fd(const t_row *r, int, std::string *keep) {
    int ends[2] = {-1, r->fd};
    if (keep && pipe(ends) != 0)
        abort();
    emit_fd(L(), ends[1], r, r->num, 8, r->str.c_str());
    if (!keep)
        return;
    close(ends[1]);
    char buf[4096];
    ssize_t got;
    keep->clear();
    while ((got = read(ends[0], buf, sizeof buf)) > 0)
        keep->append(buf, (size_t)got);
    close(ends[0]);
}

#endif
