// The workloads of the benchmark: each library's way of making one text, the
// rows (formats and arguments) and the check that every library makes the
// same text for them.
#include "bench.h"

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

const char *const g_lib_names[LIB_COUNT] = {"zo", "libc", "fmt", "stb"};
const char *const g_bounded_names[LIB_COUNT] = {"zo_snprintf", "snprintf", "format_to_n",
                                                "stbsp_snprintf"};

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
// The buffer is seen as used, so no write to it can be dropped.
static void keep_bounded(std::string *keep, char *buf, int n) {
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
    if (keep)
        keep->assign(buf, n < BENCH_BUFFER ? (size_t)n : BENCH_BUFFER - 1);
}

template <class... A> static void emit(t_zo_bounded, const t_row *r, std::string *keep, A... a) {
    char buf[BENCH_BUFFER];
    keep_bounded(keep, buf, zo_snprintf(buf, sizeof buf, r->zfmt.c_str(), a...));
}

template <class... A> static void emit(t_libc_bounded, const t_row *r, std::string *keep, A... a) {
    char buf[BENCH_BUFFER];
    keep_bounded(keep, buf, snprintf(buf, sizeof buf, r->cfmt.c_str(), a...));
}

// format_to_n leaves the terminator to its caller.
template <class... A> static void emit(t_fmt_bounded, const t_row *r, std::string *keep, A... a) {
    char buf[BENCH_BUFFER];
    auto end = fmt::format_to_n(buf, sizeof buf - 1, fmt::runtime(r->ffmt), a...);
    *end.out = '\0';
    keep_bounded(keep, buf, (int)end.size);
}

template <class... A> static void emit(t_stb_bounded, const t_row *r, std::string *keep, A... a) {
    char buf[BENCH_BUFFER];
    keep_bounded(keep, buf, stbsp_snprintf(buf, (int)sizeof buf, r->cfmt.c_str(), a...));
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

// Argument sets of the integer mix: signs, extremes, every digit count. The
// "%+d" value is never 0, which this engine writes without a sign, and no
// value is INT_MIN, which stb_sprintf 1.10 gets wrong.
struct t_mix {
    int d;
    unsigned u, x, big_x, o, sharp_x; // sharp_x never 0: "%#x" of 0 is "0x" here
    int left, zero, plus;
};

static const t_mix g_mix[] = {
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
    return row;
}

// Plain text without '%', '{' or '}', so that it is a literal for every library.
static std::string prose(size_t n) {
    static const char words[] = "The quick brown fox jumps over the lazy dog; pack my box "
                                "with five dozen liquor jugs.\n";
    std::string text;
    while (text.size() < n)
        text.append(words, sizeof words - 1);
    text.resize(n);
    return text;
}

static void add_workloads(std::vector<t_row> &rows, int devnull) {
    const char *log = "==%i== received %i bytes: [%s]\n";
    t_row r = new_row("log_line", log, log, "=={}== received {} bytes: [{}]\n");
    r.num = (int)getpid();
    r.str = "bonjour";
    SET_CALLS(r, log_line);
    SET_BOUNDED_CALLS(r, log_line);
    rows.push_back(r);

    const char *mix = "%d %u %x %X %o %#x %-10d|%010d|%+d";
    r = new_row("int_mix", mix, mix, "{} {} {:x} {:X} {:o} {:#x} {:<10}|{:010}|{:+}");
    r.variants = (int)(sizeof g_mix / sizeof g_mix[0]);
    SET_CALLS(r, int_mix);
    SET_BOUNDED_CALLS(r, int_mix);
    rows.push_back(r);

    const char *strs = "%s %-20s|%.5s";
    r = new_row("strings_short", strs, strs, "{} {:<20}|{:.5}");
    r.str = "bonjour";
    SET_CALLS(r, three_strings);
    t_row longer = r;
    SET_BOUNDED_CALLS(r, three_strings);
    rows.push_back(r);
    longer.name = "strings_1K";
    longer.str = prose(1024);
    rows.push_back(longer);

    r = new_row("literal_4K", prose(4096), prose(4096), prose(4096));
    SET_CALLS(r, no_argument);
    rows.push_back(r);

    r = new_row("string_1M", "%s", "%s", "{}");
    r.str = prose(1 << 20);
    SET_CALLS(r, one_string);
    rows.push_back(r);

    r = new_row("wide_100000", "%100000d", "%100000d", "{:100000}");
    r.num = 42;
    SET_CALLS(r, one_int);
    rows.push_back(r);

    r = new_row("colour", "{red}%s{eoc}", "\033[31m%s\033[0m", "\033[31m{}\033[0m");
    r.str = "bonjour";
    SET_CALLS(r, one_string);
    SET_BOUNDED_CALLS(r, one_string);
    rows.push_back(r);

    r = new_row("dprintf_log", log, log, "=={}== received {} bytes: [{}]\n");
    r.num = (int)getpid();
    r.str = "bonjour";
    r.fd = devnull;
    SET_CALLS(r, log_to_fd);
    rows.push_back(r);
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

// Same text everywhere, and the mean text length. A bounded call must give
// the whole text too: its row fits the buffer.
void bench_check(t_row *row) {
    double total = 0;
    for (int v = 0; v < row->variants; v++) {
        std::string texts[LIB_COUNT];
        for (int lib = 0; lib < LIB_COUNT; lib++)
            row->call[lib](row, v, &texts[lib]);
        for (int lib = 1; lib < LIB_COUNT; lib++)
            if (texts[lib] != texts[LIB_ZO])
                stop_on_difference(*row, v, g_lib_names[lib], texts[LIB_ZO], texts[lib]);
        for (int lib = 0; lib < LIB_COUNT && row->bounded[lib]; lib++) {
            std::string text;
            row->bounded[lib](row, v, &text);
            if (text != texts[LIB_ZO])
                stop_on_difference(*row, v, g_bounded_names[lib], texts[LIB_ZO], text);
        }
        total += (double)texts[LIB_ZO].size();
    }
    row->bytes = total / row->variants;
}

std::vector<t_row> bench_workloads(int devnull) {
    std::vector<t_row> rows;
    add_workloads(rows, devnull);
    add_scaling(rows);
    return rows;
}
