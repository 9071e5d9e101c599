// SPDX-License-Identifier: MIT
// The workloads of the benchmark: each library's way of making one text, the
// rows (formats and arguments) and the check that every library makes the
// same text for them.
#include "bench.h"
#include "bench_kinds.h"

#include "zo.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <iterator>
#include <limits.h>
#include <stb/stb_sprintf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Each peer's format is a row's text, read at run time, and a workload
// without arguments passes it alone.
#pragma GCC diagnostic ignored "-Wformat-security"

const char *const g_lib_names[LIB_COUNT] = {"zo",     "libc",    "fmt",     "stb",
                                            "zo.hpp", "zo.comp", "fmt.comp"};
const char *const g_bounded_names[LIB_COUNT] = {"zo_snprintf",    "snprintf",        "format_to_n",
                                                "stbsp_snprintf", "zo::format_to_n", "zo.comp_to_n",
                                                "fmt.comp_to"};

struct t_zo {};
struct t_libc {};
struct t_fmtlib {};
struct t_stb {};
struct t_zo_bounded {};
struct t_libc_bounded {};
struct t_fmt_bounded {};
struct t_stb_bounded {};

// The four ways of getting one owned text; the text is released in the call.
template <class... A> static void emit(t_zo, const t_row *r, std::string *keep, A... a) {
    char *s = nullptr;
    int n = zo_asprintf(&s, r->zfmt.c_str(), a...);
    if (keep)
        keep->assign(s, (size_t)n);
    zo_strdel(&s);
}

template <class... A> static void emit(t_libc, const t_row *r, std::string *keep, A... a) {
    char *s = nullptr;
    int n = asprintf(&s, r->cfmt.c_str(), a...);
    if (keep)
        keep->assign(s, (size_t)n);
    free(s);
}

template <class... A> static void emit(t_fmtlib, const t_row *r, std::string *keep, A... a) {
    std::string s = fmt::format(fmt::runtime(r->ffmt), a...);
    benchmark::DoNotOptimize(s.data());
    if (keep)
        *keep = s;
}

template <class... A> static void emit(t_stb, const t_row *r, std::string *keep, A... a) {
    char *s = nullptr;
    int n = stb_asprintf(&s, r->cfmt.c_str(), a...);
    if (keep)
        keep->assign(s, (size_t)n);
    free(s);
}

// The four ways of writing one text into a caller's buffer, each terminated.
// The buffer is seen as used, so no write to it can be dropped. The pointer
// is const: given a pointer it may change, GCC's code under ASan takes a
// wrong one back after DoNotOptimize.
void bench_keep_bounded(std::string *keep, char *const buf, int size, int n) {
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
    if (keep)
        keep->assign(buf, n < size ? (size_t)n : (size_t)size - 1);
}

template <class... A> static void emit(t_zo_bounded, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    bench_keep_bounded(keep, buf, r->buffer,
                       zo_snprintf(buf, (size_t)r->buffer, r->zfmt.c_str(), a...));
}

template <class... A> static void emit(t_libc_bounded, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    bench_keep_bounded(keep, buf, r->buffer,
                       snprintf(buf, (size_t)r->buffer, r->cfmt.c_str(), a...));
}

// format_to_n leaves the terminator to its caller.
template <class... A> static void emit(t_fmt_bounded, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    auto end = fmt::format_to_n(buf, (size_t)r->buffer - 1, fmt::runtime(r->ffmt), a...);
    *end.out = '\0';
    bench_keep_bounded(keep, buf, r->buffer, (int)end.size);
}

template <class... A> static void emit(t_stb_bounded, const t_row *r, std::string *keep, A... a) {
    alignas(64) char buf[BENCH_BUFFER_LONG];
    bench_keep_bounded(keep, buf, r->buffer, stbsp_snprintf(buf, r->buffer, r->cfmt.c_str(), a...));
}

// The four ways of writing one text to a descriptor.
template <class... A> static void emit_fd(t_zo, int fd, const t_row *r, A... a) {
    zo_dprintf(fd, r->zfmt.c_str(), a...);
}

template <class... A> static void emit_fd(t_libc, int fd, const t_row *r, A... a) {
    dprintf(fd, r->cfmt.c_str(), a...);
}

template <class... A> static void emit_fd(t_fmtlib, int fd, const t_row *r, A... a) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), fmt::runtime(r->ffmt), a...);
    benchmark::DoNotOptimize(write(fd, text.data(), text.size()));
}

template <class... A> static void emit_fd(t_stb, int fd, const t_row *r, A... a) {
    stb_dprintf(fd, r->cfmt.c_str(), a...);
}

// The four libraries' calls of one kind, in the row's table for one way.
#define SET_FOUR(calls, kind, zo, libc, fmtlib, stb)                                               \
    do {                                                                                           \
        (calls)[LIB_ZO] = kind<zo>;                                                                \
        (calls)[LIB_LIBC] = kind<libc>;                                                            \
        (calls)[LIB_FMT] = kind<fmtlib>;                                                           \
        (calls)[LIB_STB] = kind<stb>;                                                              \
    } while (0)

#define SET_CALLS(row, kind) SET_FOUR((row).call, kind, t_zo, t_libc, t_fmtlib, t_stb)
// The bounded rows: for the workloads whose text fits the buffer.
#define SET_BOUNDED_CALLS(row, kind)                                                               \
    SET_FOUR((row).bounded, kind, t_zo_bounded, t_libc_bounded, t_fmt_bounded, t_stb_bounded)

static t_row new_row(const char *name, const std::string &zfmt, const std::string &cfmt,
                     const std::string &ffmt) {
    t_row row = {};
    row.name = name;
    row.zfmt = zfmt;
    row.cfmt = cfmt;
    row.ffmt = ffmt;
    row.variants = 1;
    row.buffer = BENCH_BUFFER;
    return row;
}

// Plain text without '%', '{' or '}', so that it is a literal for every library.
static std::string prose(size_t n) {
    std::string text;
    while (text.size() < n)
        text.append(k_prose_words, sizeof k_prose_words - 1);
    text.resize(n);
    return text;
}

static void add_workloads(std::vector<t_row> &rows, int devnull) {
    t_row r = new_row("log_line", t_log_formats::zo, t_log_formats::zo, t_log_formats::fmt);
    r.num = (int)getpid();
    r.str = "bonjour";
    SET_CALLS(r, log_line);
    SET_BOUNDED_CALLS(r, log_line);
    rows.push_back(r);

    r = new_row("int_mix", t_mix_formats::zo, t_mix_formats::zo, t_mix_formats::fmt);
    r.variants = (int)(sizeof g_mix / sizeof g_mix[0]);
    SET_CALLS(r, int_mix);
    SET_BOUNDED_CALLS(r, int_mix);
    rows.push_back(r);

    r = new_row("strings_short", t_strings_formats::zo, t_strings_formats::zo,
                t_strings_formats::fmt);
    r.str = "bonjour";
    SET_CALLS(r, three_strings);
    t_row longer = r;
    SET_BOUNDED_CALLS(r, three_strings);
    rows.push_back(r);
    longer.name = "strings_1K";
    longer.str = prose(1024);
    longer.buffer = BENCH_BUFFER_LONG;
    SET_BOUNDED_CALLS(longer, three_strings);
    rows.push_back(longer);

    r = new_row("literal_4K", t_literal_formats::zo, t_literal_formats::zo, t_literal_formats::fmt);
    SET_CALLS(r, no_argument);
    r.buffer = BENCH_BUFFER_LONG;
    SET_BOUNDED_CALLS(r, no_argument);
    rows.push_back(r);

    r = new_row("string_1M", t_string_formats::zo, t_string_formats::zo, t_string_formats::fmt);
    r.str = prose(1 << 20);
    SET_CALLS(r, one_string);
    rows.push_back(r);

    // Texts of 1020 to 1040 bytes, one per argument set: the heap block of
    // each, with its terminator and any slack, is on one side or the other
    // of the C library's 1032-byte thread-cache class.
    r = new_row("string_1020_1040", t_string_formats::zo, t_string_formats::zo,
                t_string_formats::fmt);
    r.variants = 21;
    r.str = prose(1040);
    SET_CALLS(r, string_suffix);
    rows.push_back(r);

    r = new_row("wide_100000", t_wide_formats::zo, t_wide_formats::zo, t_wide_formats::fmt);
    r.num = 42;
    SET_CALLS(r, one_int);
    rows.push_back(r);

    r = new_row("colour", t_colour_formats::zo, "\033[31m%s\033[0m", t_colour_formats::fmt);
    r.str = "bonjour";
    SET_CALLS(r, one_string);
    SET_BOUNDED_CALLS(r, one_string);
    rows.push_back(r);

    r = new_row("dprintf_log", t_log_formats::zo, t_log_formats::zo, t_log_formats::fmt);
    r.num = (int)getpid();
    r.str = "bonjour";
    r.fd = devnull;
    SET_CALLS(r, log_to_fd);
    rows.push_back(r);
}

// A template such as JSON or HTML read at run time: a '{' every 20 bytes that
// is no colour tag, and no '%'. {fmt} reads its braces doubled.
static t_row brace_row(size_t kilobytes) {
    static const char unit[] = "{\"id\": 7, \"on\": 12} ";
    static_assert(sizeof unit - 1 == 20, "one brace every 20 bytes");
    std::string text, doubled;
    while (text.size() < kilobytes * 1024)
        text += unit;
    text.resize(kilobytes * 1024);
    for (char c : text) {
        doubled += c;
        if (c == '{' || c == '}')
            doubled += c;
    }
    std::string size = kilobytes % 1024 ? std::to_string(kilobytes) + "K" : "1M";
    t_row r = new_row(("brace_" + size).c_str(), text, text, doubled);
    r.scaling = true;
    SET_CALLS(r, no_argument);
    SET_BOUNDED_CALLS(r, no_argument);
    return r;
}

static void add_scaling(std::vector<t_row> &rows) {
    static const int kilobytes[] = {1, 4, 16, 64, 256};
    for (int kb : kilobytes) {
        std::string text = prose((size_t)kb * 1024);
        t_row r = new_row("", text, text, text);
        r.name = "lit_" + std::to_string(kb) + "K";
        r.scaling = true;
        SET_CALLS(r, no_argument);
        rows.push_back(r);
    }
    for (int width = 1000; width <= 1000000; width *= 10) {
        std::string w = std::to_string(width);
        t_row r = new_row("", "%" + w + "d", "%" + w + "d", "{:" + w + "}");
        r.name = "width_" + w;
        r.num = -42;
        r.scaling = true;
        SET_CALLS(r, one_int);
        rows.push_back(r);
    }
    static const size_t brace_kilobytes[] = {100, 200, 400, 800, 1024};
    for (size_t kb : brace_kilobytes)
        rows.push_back(brace_row(kb));
}

static void show_excerpt(const char *who, const std::string &text, size_t at) {
    size_t from = at < 20 ? 0 : at - 20;
    std::string part = text.substr(from, 60);
    printf("  %-5s (%zu bytes) at %zu: \"", who, text.size(), from);
    for (unsigned char c : part)
        printf(c >= 32 && c < 127 && c != '"' ? "%c" : "\\x%02x", c);
    printf("\"\n");
}

static void stop_on_difference(const t_row &row, int variant, const char *who,
                               const std::string &ours, const std::string &theirs) {
    size_t at = 0;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at])
        at++;
    printf("zo_bench: workload %s (arguments %d) differs between zo and %s\n", row.name.c_str(),
           variant, who);
    show_excerpt("zo", ours, at);
    show_excerpt(who, theirs, at);
    exit(1);
}

// Same text everywhere, and the mean text length. A bounded call gives the
// text as far as the buffer holds it.
void bench_check(t_row *row) {
    double total = 0;
    for (int v = 0; v < row->variants; v++) {
        std::string texts[LIB_COUNT];
        for (int lib = 0; lib < LIB_COUNT; lib++) {
            if (!row->call[lib])
                continue;
            row->call[lib](row, v, &texts[lib]);
            if (texts[lib] != texts[LIB_ZO])
                stop_on_difference(*row, v, g_lib_names[lib], texts[LIB_ZO], texts[lib]);
        }
        std::string held = texts[LIB_ZO].substr(0, (size_t)row->buffer - 1);
        for (int lib = 0; lib < LIB_COUNT; lib++) {
            std::string text;
            if (!row->bounded[lib])
                continue;
            row->bounded[lib](row, v, &text);
            if (text != held)
                stop_on_difference(*row, v, g_bounded_names[lib], held, text);
        }
        total += (double)texts[LIB_ZO].size();
    }
    row->bytes = total / row->variants;
}

std::vector<t_row> bench_workloads(int devnull) {
    std::vector<t_row> rows;
    add_workloads(rows, devnull);
    add_scaling(rows);
    for (t_row &row : rows)
        bench_add_compiled(&row);
    return rows;
}
