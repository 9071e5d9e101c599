// SPDX-License-Identifier: MIT
// The peers whose format is a constant of the call: zo.hpp's calls, checked
// while compiling (zo::format, zo::format_to_n into a char buffer,
// zo::dprint), in the default form and with ZO_COMPILE, and {fmt}'s compiled
// formats (fmt::format and fmt::format_to into a char buffer with
// FMT_COMPILE). They join the rows that have such a format.
#include "bench.h"
#include "bench_kinds.h"

#include "zo.hpp"

#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <iterator>
#include <string.h>
#include <unistd.h>

// A compiled call: the library's way (Way) with the row's formats (F).
template <class Way, class F> struct t_on {};
struct t_zo_hpp {};
struct t_zo_compiled {};
struct t_fmt_compiled {};
struct t_zo_hpp_bounded {};
struct t_zo_compiled_bounded {};
struct t_fmt_compiled_bounded {};

static void keep_text(std::string *keep, const std::string &s) {
    benchmark::DoNotOptimize(s.data());
    if (keep)
        *keep = s;
}

template <class F, class... A>
static void emit(t_on<t_zo_hpp, F>, const t_row *, std::string *keep, A... a) {
    keep_text(keep, zo::format(F::zo, a...));
}

template <class F, class... A>
static void emit(t_on<t_zo_compiled, F>, const t_row *, std::string *keep, A... a) {
    keep_text(keep, zo::format(ZO_COMPILE(F::zo), a...));
}

template <class F, class... A>
static void emit(t_on<t_fmt_compiled, F>, const t_row *, std::string *keep, A... a) {
    keep_text(keep, fmt::format(FMT_COMPILE(F::fmt), a...));
}

// format_to_n leaves the terminator to its caller, as fmt's format_to does.
template <class F, class... A>
static void emit(t_on<t_zo_hpp_bounded, F>, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    auto end = zo::format_to_n(buf, r->buffer - 1, F::zo, a...);
    *end.out = '\0';
    bench_keep_bounded(keep, buf, r->buffer, (int)end.size);
}

template <class F, class... A>
static void emit(t_on<t_zo_compiled_bounded, F>, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    auto end = zo::format_to_n(buf, r->buffer - 1, ZO_COMPILE(F::zo), a...);
    *end.out = '\0';
    bench_keep_bounded(keep, buf, r->buffer, (int)end.size);
}

// format_to into a char pointer has no bound: only for rows whose text fits
// the buffer, with room for the terminator that it leaves to its caller.
template <class F, class... A>
static void emit(t_on<t_fmt_compiled_bounded, F>, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    char *end = fmt::format_to(buf, FMT_COMPILE(F::fmt), a...);
    *end = '\0';
    bench_keep_bounded(keep, buf, r->buffer, (int)(end - buf));
}

template <class F, class... A>
static void emit_fd(t_on<t_zo_hpp, F>, int fd, const t_row *, A... a) {
    zo::dprint(fd, F::zo, a...);
}

template <class F, class... A>
static void emit_fd(t_on<t_zo_compiled, F>, int fd, const t_row *, A... a) {
    zo::dprint(fd, ZO_COMPILE(F::zo), a...);
}

template <class F, class... A>
static void emit_fd(t_on<t_fmt_compiled, F>, int fd, const t_row *, A... a) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), FMT_COMPILE(F::fmt), a...);
    benchmark::DoNotOptimize(write(fd, text.data(), text.size()));
}

// The compiled calls of one row: its kind of arguments with its formats, and
// the bounded ones where its text fits the buffer.
struct t_compiled_row {
    const char *name;
    t_call call[3];    // zo.hpp, zo.hpp with ZO_COMPILE, fmt compiled
    t_call bounded[3]; // the same into the buffer; null: none
};

#define CALLS(kind, F)                                                                             \
    { kind<t_on<t_zo_hpp, F>>, kind<t_on<t_zo_compiled, F>>, kind<t_on<t_fmt_compiled, F>> }
#define BOUNDED(kind, F)                                                                           \
    {                                                                                              \
        kind<t_on<t_zo_hpp_bounded, F>>, kind<t_on<t_zo_compiled_bounded, F>>,                     \
            kind<t_on<t_fmt_compiled_bounded, F>>                                                  \
    }

#define NO_BOUNDED                                                                                 \
    { nullptr, nullptr, nullptr }

// clang-format aligns rows made of macros badly.
// clang-format off
static const t_compiled_row g_compiled_rows[] = {
    {"log_line",         CALLS(log_line, t_log_formats),          BOUNDED(log_line, t_log_formats)},
    {"int_mix",          CALLS(int_mix, t_mix_formats),           BOUNDED(int_mix, t_mix_formats)},
    {"strings_short",    CALLS(three_strings, t_strings_formats), BOUNDED(three_strings, t_strings_formats)},
    {"strings_1K",       CALLS(three_strings, t_strings_formats), BOUNDED(three_strings, t_strings_formats)},
    {"literal_4K",       CALLS(no_argument, t_literal_formats),   BOUNDED(no_argument, t_literal_formats)},
    {"string_1M",        CALLS(one_string, t_string_formats),     NO_BOUNDED},
    {"string_1020_1040", CALLS(string_suffix, t_string_formats),  NO_BOUNDED},
    {"wide_100000",      CALLS(one_int, t_wide_formats),          NO_BOUNDED},
    {"colour",           CALLS(one_string, t_colour_formats),     BOUNDED(one_string, t_colour_formats)},
    {"dprintf_log",      CALLS(log_to_fd, t_log_formats),         NO_BOUNDED},
};
// clang-format on

void bench_add_compiled(t_row *row) {
    static const t_lib libs[] = {LIB_ZO_HPP, LIB_ZO_COMPILED, LIB_FMT_COMPILED};
    for (const t_compiled_row &compiled : g_compiled_rows) {
        if (row->name != compiled.name)
            continue;
        for (size_t i = 0; i < sizeof libs / sizeof libs[0]; i++) {
            row->call[libs[i]] = compiled.call[i];
            row->bounded[libs[i]] = compiled.bounded[i];
        }
    }
}
