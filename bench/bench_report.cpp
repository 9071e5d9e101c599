// SPDX-License-Identifier: MIT
// Results of zo_bench: a reporter that keeps each benchmark's median, the
// short summary for the terminal, and the raw rows, the full tables and the
// charts' data, written to an output folder (or after the summary).
#include "bench.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

// Runs the registered benchmarks through a console reporter that also collects one time per
// benchmark name, then runs the paired rounds, and turns both sets of numbers into tables,
// met-or-missed targets and data files for the charts. Times are looked up by "row/library",
// ratios through paired_ratio, and in both a negative number means "not measured", which the
// printing helpers turn into a dash, a NaN or a skipped line. The order matters: the medians must
// be collected before the tables and the summary lines, and the paired ratios before the summary
// and the targets. The rows must already have been through bench_check, since their mean text
// length divides the per-byte figures.
typedef std::map<std::string, double> t_medians;

// Keeps the median of the repetitions, or the single run when there is no
// aggregate, in nanoseconds per call; writes what the console reporter writes.
class t_median_reporter : public benchmark::ConsoleReporter {
  public:
    // The map belongs to the caller and must outlive the reporter, which stores just the pointer.
    t_median_reporter(t_medians *out, OutputOptions options)
        : ConsoleReporter(options), medians(out) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            keep(run);
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    t_medians *medians;

    // A median aggregate overwrites what is stored, while a plain run is stored just when the name
    // has no entry yet. With several repetitions the first one may therefore stand in until the
    // median arrives, and with a single repetition it stays.
    void keep(const Run &run) {
        // A failed run leaves no entry, so its cell later shows a dash instead of a misleading
        // time.
        if (run.error_occurred)
            return;
        // The function name is the name given at registration, without the suffix that an
        // aggregate's printed name carries, so the median and the plain runs share one key.
        const std::string &name = run.run_name.function_name;
        // The adjusted time is per iteration but in the run's own unit, so it is scaled here to
        // nanoseconds.
        double ns = run.GetAdjustedRealTime() * unit_to_ns(run.time_unit);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            (*medians)[name] = ns;
        else if (run.run_type == Run::RT_Iteration && !medians->count(name))
            (*medians)[name] = ns;
    }

    static double unit_to_ns(benchmark::TimeUnit unit) {
        // Indexed by the TimeUnit value, so the order must follow that enum: nanosecond,
        // microsecond, millisecond, second. A time of 2.5 in microseconds becomes 2.5 * 1e3 = 2500
        // ns.
        static const double scale[] = {1.0, 1e3, 1e6, 1e9};
        return scale[unit];
    }
};

// Formats one piece of text with printf rules and appends it to a stream; the attribute lets the
// compiler check the arguments against the format.
__attribute__((format(printf, 2, 3))) static void put(std::ostream &out, const char *format, ...) {
    // vsnprintf cuts a piece at 511 characters, so wide rows are built from one call per cell
    // rather than in a single call.
    char line[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    out << line;
}

// Median ns of one library on one row, or a negative value when it did not
// run; names: g_lib_names, or g_bounded_names for the bounded calls.
static double median_named(const t_medians &m, const t_row &row, const char *const *names,
                           int lib) {
    // This key must be built just as register_call in bench_format.cpp builds the benchmark's
    // name, or the lookup finds nothing. A benchmark left out by a command-line filter also ends
    // here as -1.
    auto it = m.find(row.name + "/" + names[lib]);
    return it == m.end() ? -1.0 : it->second;
}

static double median_of(const t_medians &m, const t_row &row, int lib) {
    return median_named(m, row, g_lib_names, lib);
}

// Passes "not measured" on through a division: a missing time is -1, so either one missing gives
// -1, and a zero divisor is caught by the same test. 50 over 100 gives 0.5, 50 over -1 gives -1.
static double ratio_or_none(double a, double b) {
    return a < 0 || b <= 0 ? -1.0 : a / b;
}

// The format must take one double and print " | " and ten characters, to line up with the dash
// here and with the labels of put_header.
static void put_cell(std::ostream &out, double value, const char *format) {
    if (value < 0)
        put(out, " | %10s", "-");
    else
        put(out, format, value);
}

// Seven characters for the number and one for the "x" make the eight of the header's ratio
// columns.
static void put_ratio(std::ostream &out, double ratio) {
    if (ratio < 0)
        put(out, " | %8s", "-");
    else
        put(out, " | %7.2fx", ratio);
}

// Every library's time, then each other library's over the C library's.
static void put_header(std::ostream &out, const char *first, const char *unit) {
    put(out, "\n%-18s", first);
    // The labels come from g_lib_names even above the table of bounded calls. The columns line up
    // because header and rows both walk the libraries in enum order.
    for (int lib = 0; lib < LIB_COUNT; lib++) {
        std::string label = std::string(g_lib_names[lib]) + " " + unit;
        put(out, " | %10s", label.c_str());
    }
    for (int lib = 0; lib < LIB_COUNT; lib++)
        if (lib != LIB_LIBC)
            put(out, " | %8s", (std::string(g_lib_names[lib]) + "/libc").c_str());
    put(out, "\n");
}

static void put_row(std::ostream &out, const t_medians &m, const t_row &row,
                    const char *const *names, bool per_byte) {
    // The times are gathered in a first pass because each ratio needs the C library's time, which
    // is not the first column.
    double ns[LIB_COUNT];
    put(out, "%-18s", row.name.c_str());
    for (int lib = 0; lib < LIB_COUNT; lib++) {
        ns[lib] = median_named(m, row, names, lib);
        // A negative time is passed on undivided so that put_cell still sees it as missing.
        // Otherwise 5000 ns on a text of 1000 bytes shows as 5.0000.
        double shown = ns[lib] < 0 || !per_byte ? ns[lib] : ns[lib] / row.bytes;
        put_cell(out, shown, per_byte ? " | %10.4f" : " | %10.1f");
    }
    // The ratios use the undivided times even in the per-byte table, since the length is the same
    // on both sides and would cancel out.
    for (int lib = 0; lib < LIB_COUNT; lib++)
        if (lib != LIB_LIBC)
            put_ratio(out, ratio_or_none(ns[lib], ns[LIB_LIBC]));
    put(out, "\n");
}

// Finds a row by its exact name. The pointer leads into the caller's vector and holds as long as
// that vector is not changed; null means no such row, which callers have to test.
static const t_row *find_row(const std::vector<t_row> &rows, const char *name) {
    for (const t_row &row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// zo's cost of the longer row over the shorter one, against the length ratio.
static void put_growth(std::ostream &out, const t_medians &m, const std::vector<t_row> &rows,
                       const char *small, const char *large, double limit) {
    const t_row *a = find_row(rows, small);
    const t_row *b = find_row(rows, large);
    // Without both rows and both medians no target line is printed at all, so an unmeasured target
    // is neither met nor missed. The shorter row's time is also the divisor, hence the test for
    // zero.
    if (!a || !b || median_of(m, *a, LIB_ZO) <= 0 || median_of(m, *b, LIB_ZO) < 0)
        return;
    double times = median_of(m, *b, LIB_ZO) / median_of(m, *a, LIB_ZO);
    // The verdict compares unrounded values while the line prints rounded ones: a limit of 12.8 is
    // shown as 13x. The length ratio is printed for the reader and plays no part in the verdict.
    put(out, "target: zo: %s is %.0fx longer than %s and costs %.1fx the time (limit %.0fx): %s\n",
        large, b->bytes / a->bytes, small, times, limit, times <= limit ? "met" : "MISSED");
}

static void put_wide_field(std::ostream &out, const t_medians &m, const std::vector<t_row> &rows) {
    const t_row *row = find_row(rows, "width_1000000");
    if (!row || median_of(m, *row, LIB_ZO) < 0)
        return;
    // From nanoseconds to milliseconds: 1,500,000 ns is 1.500 ms, which meets the limit. A time of
    // exactly 2 ms misses it, unlike the ratio targets, where equality is enough.
    double ms = median_of(m, *row, LIB_ZO) / 1e6;
    put(out, "target: zo: %%1000000d takes %.3f ms (limit 2 ms): %s\n", ms,
        ms < 2.0 ? "met" : "MISSED");
}

static void put_tables(std::ostream &out, const t_medians &m, const std::vector<t_row> &rows) {
    put(out, "\nMedian time per call (ns); ratios below 1 mean faster than the C library.");
    put_header(out, "workload", "ns");
    // The scaling flag splits the rows between this table and the last one, so a row appears in
    // just one of the two.
    for (const t_row &row : rows)
        if (!row.scaling)
            put_row(out, m, row, g_lib_names, false);
    put(out,
        "\nInto a %d-byte buffer (strings_1K, literal_4K: %d bytes, which hold them): "
        "zo_snprintf,\n"
        "snprintf, fmt::format_to_n, stbsp_snprintf, zo::format_to_n, fmt::format_to compiled "
        "(ns).",
        BENCH_BUFFER, BENCH_BUFFER_LONG);
    put_header(out, "workload", "ns");
    // A row with a bounded call of zo is listed here in addition to its line in the first table.
    for (const t_row &row : rows)
        if (row.bounded[LIB_ZO])
            put_row(out, m, row, g_bounded_names, false);
    put(out, "\nScaling: median time per byte of text (ns/byte).");
    put_header(out, "scaling", "ns/B");
    for (const t_row &row : rows)
        if (row.scaling)
            put_row(out, m, row, g_lib_names, true);
}

// The ratios of the paired rounds, every library over every other one.
static void put_paired(std::ostream &out, const t_ratios &r, const std::vector<t_row> &rows) {
    put(out, "\nPaired rounds: the median over rounds of the ratio within a round, each round\n"
             "one short batch of every library in turn (robust to a changing load).\n");
    // The first pass prints the calls that make an owned text or write to a descriptor, the second
    // the bounded ones; the names array selects which keys are looked up.
    for (int way = 0; way < 2; way++) {
        const char *const *names = way ? g_bounded_names : g_lib_names;
        put(out, "%-22s", way ? "into the buffer" : "workload");
        // The test keeps each library over the C library and zo over each other library. With
        // seven libraries that is 6 + 6 columns less the shared zo/libc, so 11. The loop over the
        // rows below must use the same test, or the cells slip under the wrong headings.
        for (int a = 0; a < LIB_COUNT; a++)
            for (int b = 0; b < LIB_COUNT; b++)
                if (a != b && (b == LIB_LIBC || a == LIB_ZO))
                    put(out, " | %9s",
                        (std::string(g_lib_names[a]) + "/" + g_lib_names[b]).c_str());
        put(out, "\n");
        for (const t_row &row : rows) {
            // This drops the scaling rows, which paired_run leaves out, and in the second pass the
            // rows without bounded calls.
            if (paired_ratio(r, row, names, LIB_ZO, LIB_LIBC) < 0)
                continue;
            put(out, "%-22s", row.name.c_str());
            for (int a = 0; a < LIB_COUNT; a++)
                for (int b = 0; b < LIB_COUNT; b++)
                    if (a != b && (b == LIB_LIBC || a == LIB_ZO))
                        put(out, " | %8.2fx", paired_ratio(r, row, names, a, b));
            put(out, "\n");
        }
    }
}

static void put_verdict(std::ostream &out, const char *what, const char *where, double ratio,
                        double limit) {
    // The comparison uses the full value but the line shows two decimals, so 0.453 against a limit
    // of 0.45 prints as 0.45 and MISSED.
    put(out, "target: %s: %.2f on %s (limit %.2f): %s\n", what, ratio, where, limit,
        ratio <= limit ? "met" : "MISSED");
}

// zo's time over a peer's on one row, at most limit.
static void put_ratio_target(std::ostream &out, const t_ratios &r, const t_row *row,
                             const char *const *names, int peer, double limit, const char *what) {
    // A null row, as find_row returns for an unknown name, is treated like a missing measurement:
    // no line is printed.
    double ratio = row ? paired_ratio(r, *row, names, LIB_ZO, peer) : -1;
    if (ratio >= 0)
        put_verdict(out, what, row->name.c_str(), ratio, limit);
}

// The best of several ways over a peer on one row: the lowest ratio of the
// libs that ran there, negative when none did.
static double best_ratio(const t_ratios &r, const t_row &row, const char *const *names,
                         std::initializer_list<int> libs, int peer) {
    double best = -1;
    for (int lib : libs) {
        double ratio = paired_ratio(r, row, names, lib, peer);
        // The test for a negative best lets the first measured ratio in; after that only a lower
        // one replaces it. Ratios of -1, 0.9 and 0.8 give 0.8.
        if (ratio >= 0 && (best < 0 || ratio < best))
            best = ratio;
    }
    return best;
}

// Ahead of a peer on every row that has the call: the worst row decides, and
// on each row the best of libs (zo's forms of one call) counts.
static void put_ahead_target(std::ostream &out, const t_ratios &r, const std::vector<t_row> &rows,
                             const char *const *names, std::initializer_list<int> libs, int peer,
                             const char *what) {
    // Starting at -1 with a strict comparison means an unmeasured row can never be chosen, and of
    // equal rows the first one stays. Ratios of 0.6, -1 and 0.9 pick the row with 0.9.
    double worst = -1;
    const t_row *where = nullptr;
    for (const t_row &row : rows) {
        double ratio = best_ratio(r, row, names, libs, peer);
        if (ratio > worst) {
            worst = ratio;
            where = &row;
        }
    }
    // No row had both sides measured, so there is nothing to judge.
    if (!where)
        return;
    std::string worst_of = std::string(what) + ", the worst workload";
    put_verdict(out, worst_of.c_str(), where->name.c_str(), worst, 1.0);
}

// zo's time over the C library's on a row of the scaling series, from the
// medians (those rows are not paired).
static void put_median_target(std::ostream &out, const t_medians &m, const t_row *row, double limit,
                              const char *what) {
    if (!row)
        return;
    // The result is negative when either median is missing, and the target is then left out.
    double ratio = ratio_or_none(median_of(m, *row, LIB_ZO), median_of(m, *row, LIB_LIBC));
    if (ratio >= 0)
        put_verdict(out, what, row->name.c_str(), ratio, limit);
}

// Prints the target lines in a fixed order. Ratio targets read the paired rounds; the growth,
// wide-field and brace_1M targets read the medians, because scaling rows have no paired ratios.
static void put_targets(std::ostream &out, const t_medians &m, const t_ratios &r,
                        const std::vector<t_row> &rows) {
    for (const char *name : {"log_line", "int_mix"})
        put_ratio_target(out, r, find_row(rows, name), g_lib_names, LIB_LIBC, 0.45,
                         "zo_asprintf/asprintf");
    for (const char *name : {"log_line", "int_mix"})
        put_ratio_target(out, r, find_row(rows, name), g_bounded_names, LIB_LIBC, 0.45,
                         "zo_snprintf/snprintf");
    put_ahead_target(out, r, rows, g_lib_names, {LIB_ZO}, LIB_FMT, "zo/fmt");
    put_ahead_target(out, r, rows, g_lib_names, {LIB_ZO}, LIB_STB, "zo/stb");
    put_ahead_target(out, r, rows, g_bounded_names, {LIB_ZO}, LIB_FMT, "zo_snprintf/format_to_n");
    put_ahead_target(out, r, rows, g_bounded_names, {LIB_ZO}, LIB_STB,
                     "zo_snprintf/stbsp_snprintf");
    // This row's bounded calls get the larger buffer, so the whole text is copied, and the limit
    // asks only that zo be no slower than snprintf.
    put_ratio_target(out, r, find_row(rows, "literal_4K"), g_bounded_names, LIB_LIBC, 1.0,
                     "zo_snprintf/snprintf");
    put_median_target(out, m, find_row(rows, "brace_1M"), 2.0, "zo_asprintf/asprintf");
    put_growth(out, m, rows, "brace_100K", "brace_1M", 10.24 * 1.25);
    // The better form is chosen anew on each row, so the default form may count on one workload
    // and ZO_COMPILE on the next.
    put_ahead_target(out, r, rows, g_lib_names, {LIB_ZO_HPP, LIB_ZO_COMPILED}, LIB_FMT_COMPILED,
                     "zo::format/fmt::format(FMT_COMPILE), the best of zo's forms");
    put_ahead_target(out, r, rows, g_bounded_names, {LIB_ZO_HPP, LIB_ZO_COMPILED}, LIB_FMT_COMPILED,
                     "zo::format_to_n/fmt::format_to(FMT_COMPILE), the best of zo's forms");
    // Here the default form alone is set against the {fmt} call that reads its format at run time.
    put_ahead_target(out, r, rows, g_lib_names, {LIB_ZO_HPP}, LIB_FMT, "zo::format/fmt::format");
    put_growth(out, m, rows, "lit_1K", "lit_64K", 80.0);
    put_growth(out, m, rows, "lit_4K", "lit_256K", 80.0);
    put_growth(out, m, rows, "width_1000", "width_1000000", 1000.0 * 1.25);
    put_wide_field(out, m, rows);
}

// One line per workload and way: zo's time over each peer's, from the paired
// rounds, or from the medians for the scaling series (not paired).
struct t_summary_line {
    // The row's name, with "/buffer" added for the bounded calls; write_ratios cuts it at the
    // slash to find the row again.
    std::string name;
    double ratio[LIB_COUNT]; // zo over the library; negative: not measured
};

// Gives the lines for the owned texts and descriptors first, in row order, then those for the
// bounded calls. The terminal summary and ratios.dat are both made from this list, so they show
// the same numbers.
static std::vector<t_summary_line> summary_lines(const t_medians &m, const t_ratios &r,
                                                 const std::vector<t_row> &rows) {
    std::vector<t_summary_line> lines;
    for (int way = 0; way < 2; way++) {
        const char *const *names = way ? g_bounded_names : g_lib_names;
        for (const t_row &row : rows) {
            if (way && !row.bounded[LIB_ZO])
                continue;
            t_summary_line line;
            line.name = way ? row.name + "/buffer" : row.name;
            // The slot of zo itself is filled too, to keep the array indexed by library, but the
            // code that prints the lines skips it.
            for (int lib = 0; lib < LIB_COUNT; lib++)
                line.ratio[lib] = row.scaling ? ratio_or_none(median_named(m, row, names, LIB_ZO),
                                                              median_named(m, row, names, lib))
                                              : paired_ratio(r, row, names, LIB_ZO, lib);
            lines.push_back(line);
        }
    }
    return lines;
}

static void put_summary(std::ostream &out, const std::vector<t_summary_line> &lines) {
    put(out,
        "\nzo's time over each peer's (below 1: zo is faster), median of paired rounds;\n"
        "/buffer: into a %d-byte buffer (strings_1K, literal_4K: %d bytes); lit_, width_\n"
        "and brace_ rows: ratio of medians\n",
        BENCH_BUFFER, BENCH_BUFFER_LONG);
    put(out, "%-20s", "workload");
    for (int lib = 0; lib < LIB_COUNT; lib++)
        if (lib != LIB_ZO)
            put(out, " %7s", g_lib_names[lib]);
    put(out, "\n");
    for (const t_summary_line &line : lines) {
        put(out, "%-20s", line.name.c_str());
        for (int lib = 0; lib < LIB_COUNT; lib++)
            if (lib != LIB_ZO) {
                if (line.ratio[lib] < 0)
                    put(out, " %7s", "-");
                else
                    put(out, " %7.2f", line.ratio[lib]);
            }
        put(out, "\n");
    }
}

// Takes the column width as an argument because the ZO_COMPILE column is one character wider than
// its neighbours.
static void put_ratio_in(std::ostream &out, double ratio, int width) {
    if (ratio < 0)
        put(out, " %*s", width, "-");
    else
        put(out, " %*.2f", width, ratio);
}

// The checked calls against {fmt}'s compiled formats, row by row, in both
// forms (the whole text, and into a char buffer), each in zo's default form,
// with ZO_COMPILE, and the better of the two, which the targets take.
static void put_compiled(std::ostream &out, const t_ratios &r, const std::vector<t_row> &rows) {
    // Each "%30s" title with its leading space takes 31 characters, the same as the three columns
    // below it: 10 + 11 + 10 with their spaces.
    put(out,
        "\nzo.hpp's time over FMT_COMPILE's (below 1: zo.hpp is faster), median of paired rounds;\n"
        "default: the format as it is, ZO_COMPILE: the format a type, its plan run unrolled\n"
        "%-20s %30s %30s\n",
        "", "zo::format/fmt::format", "zo::format_to_n/fmt::format_to");
    put(out, "%-20s", "workload");
    for (int way = 0; way < 2; way++)
        put(out, " %9s %10s %9s", "default", "ZO_COMPILE", "best");
    put(out, "\n");
    for (const t_row &row : rows) {
        // First index the way (whole text, buffer), second the form: default, ZO_COMPILE, the
        // better of the two.
        double ratio[2][3];
        bool any = false;
        for (int way = 0; way < 2; way++) {
            const char *const *names = way ? g_bounded_names : g_lib_names;
            ratio[way][0] = paired_ratio(r, row, names, LIB_ZO_HPP, LIB_FMT_COMPILED);
            ratio[way][1] = paired_ratio(r, row, names, LIB_ZO_COMPILED, LIB_FMT_COMPILED);
            ratio[way][2] =
                best_ratio(r, row, names, {LIB_ZO_HPP, LIB_ZO_COMPILED}, LIB_FMT_COMPILED);
            // Testing the best is enough, since it is negative just when both forms are.
            any = any || ratio[way][2] >= 0;
        }
        if (!any)
            continue;
        put(out, "%-20s", row.name.c_str());
        for (int way = 0; way < 2; way++) {
            put_ratio_in(out, ratio[way][0], 9);
            put_ratio_in(out, ratio[way][1], 10);
            put_ratio_in(out, ratio[way][2], 9);
        }
        put(out, "\n");
    }
}

// A value for gnuplot, which reads NaN as a missing one.
static void put_number(std::ostream &out, const char *format, double value) {
    // The formats passed in begin with a space, as " NaN" does, because spaces separate the
    // columns of the data files.
    if (value < 0)
        put(out, " NaN");
    else
        put(out, format, value);
}

// For the charts: ratios.dat holds the summary's lines but the scaling ones;
// scaling_<series>.dat the text length and each library's ns per call.
static void write_ratios(const std::string &dir, const std::vector<t_summary_line> &lines,
                         const std::vector<t_row> &rows) {
    std::ofstream out(dir + "/ratios.dat");
    put(out, "workload");
    for (int lib = 0; lib < LIB_COUNT; lib++)
        if (lib != LIB_ZO)
            put(out, " %s", g_lib_names[lib]);
    put(out, "\n");
    for (const t_summary_line &line : lines) {
        // "log_line/buffer" gives "log_line"; a name without a slash is kept whole, since substr
        // then runs to the end.
        std::string base = line.name.substr(0, line.name.find('/'));
        const t_row *row = find_row(rows, base.c_str());
        if (!row || row->scaling)
            continue;
        put(out, "%s", line.name.c_str());
        for (int lib = 0; lib < LIB_COUNT; lib++)
            if (lib != LIB_ZO)
                put_number(out, " %.4f", line.ratio[lib]);
        put(out, "\n");
    }
}

static void write_scaling(const std::string &dir, const t_medians &m,
                          const std::vector<t_row> &rows) {
    // One open stream per series, kept across the loop so that rows of one series need not be
    // adjacent; the files are closed when the map goes out of scope.
    std::map<std::string, std::ofstream> files;
    for (const t_row &row : rows) {
        if (!row.scaling)
            continue;
        // The cut is at the last underscore: "lit_64K" belongs to "lit" and goes to
        // scaling_lit.dat.
        std::string series = row.name.substr(0, row.name.rfind('_'));
        std::ofstream &out = files[series];
        // Looking up a new series creates a stream that is not open yet, which marks its first
        // row: the file is opened and its heading written once.
        if (!out.is_open()) {
            out.open(dir + "/scaling_" + series + ".dat");
            put(out, "bytes");
            for (int lib = 0; lib < LIB_COUNT; lib++)
                put(out, " %s", g_lib_names[lib]);
            put(out, "\n");
        }
        put(out, "%.0f", row.bytes);
        for (int lib = 0; lib < LIB_COUNT; lib++) {
            // Nanoseconds per call, not per byte as in the scaling table; the length stands in the
            // first column.
            double ns = median_of(m, row, lib);
            put_number(out, " %.1f", ns);
        }
        put(out, "\n");
    }
}

// The registered benchmarks hold pointers to the rows that were registered, so main's vector has
// to stay in place and unchanged until the run is over.
void report_run_and_print(const std::vector<t_row> &rows, const char *out_dir) {
    std::ofstream file;
    std::ostringstream held;
    std::ostream *raw = &held;
    if (out_dir) {
        file.open(std::string(out_dir) + "/zo_bench.txt");
        // Tested before any timing starts, so a folder that cannot be written to is reported at
        // once and not after a long run.
        if (!file) {
            fprintf(stderr, "zo_bench: cannot write in %s\n", out_dir);
            return;
        }
        raw = &file;
    }
    // Colour only on a terminal, whatever --benchmark_color says.
    bool colour = !out_dir && isatty(1);
    t_medians medians;
    t_median_reporter reporter(&medians, colour ? benchmark::ConsoleReporter::OO_ColorTabular
                                                : benchmark::ConsoleReporter::OO_Tabular);
    // Both streams have to be redirected before the run, so that the reporter's rows land in the
    // file or the held text and not in the middle of the terminal's summary.
    reporter.SetOutputStream(raw);
    reporter.SetErrorStream(raw);
    // Returns when the selected benchmarks have finished; by then the reporter has filled the
    // medians.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    put_tables(*raw, medians, rows);
    t_ratios ratios;
    // These rounds do their own timing outside Google Benchmark, so a filter on the command line
    // thins out the medians but not the paired ratios.
    paired_run(rows, &ratios);
    put_paired(*raw, ratios, rows);
    std::vector<t_summary_line> lines = summary_lines(medians, ratios, rows);
    // Built as a string because the helpers write to a C++ stream, then sent out through stdio
    // like the other messages, which keeps them in order.
    std::ostringstream summary;
    put_summary(summary, lines);
    put_compiled(summary, ratios, rows);
    summary << "\n";
    put_targets(summary, medians, ratios, rows);
    fputs(summary.str().c_str(), stdout);
    if (out_dir) {
        write_ratios(out_dir, lines, rows);
        write_scaling(out_dir, medians, rows);
        printf("\nraw rows and full tables: %s/zo_bench.txt\n", out_dir);
    } else {
        // Without a folder the raw rows and tables were held back in memory, and come out here
        // after the summary.
        printf("\n%s", held.str().c_str());
    }
    fflush(stdout);
}
