// Results of zo_bench: a console reporter that also keeps each benchmark's
// median, and the tables printed from them at the end of the run.
#include "bench.h"

#include <benchmark/benchmark.h>
#include <map>
#include <stdio.h>

typedef std::map<std::string, double> t_medians;

// Keeps the median of the repetitions, or the single run when there is no
// aggregate, in nanoseconds per call; prints what the console reporter prints.
class t_median_reporter : public benchmark::ConsoleReporter {
  public:
    explicit t_median_reporter(t_medians *out) : medians(out) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            keep(run);
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    t_medians *medians;

    void keep(const Run &run) {
        if (run.error_occurred)
            return;
        const std::string &name = run.run_name.function_name;
        double ns = run.GetAdjustedRealTime() * unit_to_ns(run.time_unit);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            (*medians)[name] = ns;
        else if (run.run_type == Run::RT_Iteration && !medians->count(name))
            (*medians)[name] = ns;
    }

    static double unit_to_ns(benchmark::TimeUnit unit) {
        static const double scale[] = {1.0, 1e3, 1e6, 1e9};
        return scale[unit];
    }
};

// Median ns of one library on one row, or a negative value when it did not
// run; names: g_lib_names, or g_bounded_names for the bounded calls.
static double median_named(const t_medians &m, const t_row &row, const char *const *names,
                           int lib) {
    auto it = m.find(row.name + "/" + names[lib]);
    return it == m.end() ? -1.0 : it->second;
}

static double median_of(const t_medians &m, const t_row &row, int lib) {
    return median_named(m, row, g_lib_names, lib);
}

static void print_cell(double value, const char *format) {
    if (value < 0)
        printf(" | %10s", "-");
    else
        printf(format, value);
}

static void print_ratio(double a, double b) {
    if (a < 0 || b <= 0)
        printf(" | %8s", "-");
    else
        printf(" | %7.2fx", a / b);
}

static void print_header(const char *first, const char *unit) {
    printf("\n%-18s", first);
    for (int lib = 0; lib < LIB_COUNT; lib++) {
        std::string label = std::string(g_lib_names[lib]) + " " + unit;
        printf(" | %10s", label.c_str());
    }
    printf(" | %8s | %8s | %8s\n", "zo/libc", "fmt/libc", "stb/libc");
}

static void print_row(const t_medians &m, const t_row &row, const char *const *names,
                      bool per_byte) {
    double ns[LIB_COUNT];
    printf("%-18s", row.name.c_str());
    for (int lib = 0; lib < LIB_COUNT; lib++) {
        ns[lib] = median_named(m, row, names, lib);
        double shown = ns[lib] < 0 || !per_byte ? ns[lib] : ns[lib] / row.bytes;
        print_cell(shown, per_byte ? " | %10.4f" : " | %10.1f");
    }
    for (int lib = LIB_ZO; lib < LIB_COUNT; lib++)
        if (lib != LIB_LIBC)
            print_ratio(ns[lib], ns[LIB_LIBC]);
    printf("\n");
}

static const t_row *find_row(const std::vector<t_row> &rows, const char *name) {
    for (const t_row &row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// zo's cost of the longer row over the shorter one, against the length ratio.
static void print_growth(const t_medians &m, const std::vector<t_row> &rows, const char *small,
                         const char *large, double limit) {
    const t_row *a = find_row(rows, small);
    const t_row *b = find_row(rows, large);
    if (!a || !b || median_of(m, *a, LIB_ZO) <= 0 || median_of(m, *b, LIB_ZO) < 0)
        return;
    double times = median_of(m, *b, LIB_ZO) / median_of(m, *a, LIB_ZO);
    printf("zo: %s is %.0fx longer than %s and costs %.1fx the time (limit %.0fx): %s\n", large,
           b->bytes / a->bytes, small, times, limit, times <= limit ? "met" : "MISSED");
}

static void print_wide_field(const t_medians &m, const std::vector<t_row> &rows) {
    const t_row *row = find_row(rows, "width_1000000");
    if (!row || median_of(m, *row, LIB_ZO) < 0)
        return;
    double ms = median_of(m, *row, LIB_ZO) / 1e6;
    printf("zo: %%1000000d takes %.3f ms (limit 2 ms): %s\n", ms, ms < 2.0 ? "met" : "MISSED");
}

static void print_tables(const t_medians &m, const std::vector<t_row> &rows) {
    printf("\nMedian time per call (ns); ratios below 1 mean faster than the C library.");
    print_header("workload", "ns");
    for (const t_row &row : rows)
        if (!row.scaling)
            print_row(m, row, g_lib_names, false);
    printf("\nInto a %d-byte buffer: zo_snprintf, snprintf, fmt::format_to_n, stbsp_snprintf"
           " (ns).",
           BENCH_BUFFER);
    print_header("workload", "ns");
    for (const t_row &row : rows)
        if (row.bounded[LIB_ZO])
            print_row(m, row, g_bounded_names, false);
    printf("\nScaling: median time per byte of text (ns/byte).");
    print_header("scaling", "ns/B");
    for (const t_row &row : rows)
        if (row.scaling)
            print_row(m, row, g_lib_names, true);
    printf("\n");
    print_growth(m, rows, "lit_1K", "lit_64K", 80.0);
    print_growth(m, rows, "lit_4K", "lit_256K", 80.0);
    print_growth(m, rows, "width_1000", "width_1000000", 1000.0 * 1.25);
    print_wide_field(m, rows);
}

static void print_paired_row(const t_ratios &r, const t_row &row, const char *const *names,
                             const char *suffix) {
    static const int pairs[][2] = {
        {LIB_ZO,  LIB_LIBC},
        {LIB_FMT, LIB_LIBC},
        {LIB_STB, LIB_LIBC},
        {LIB_ZO,  LIB_FMT },
        {LIB_ZO,  LIB_STB },
    };
    if (paired_ratio(r, row, names, LIB_ZO, LIB_LIBC) < 0)
        return;
    printf("%-22s", (row.name + suffix).c_str());
    for (const auto &pair : pairs)
        printf(" | %7.2fx", paired_ratio(r, row, names, pair[0], pair[1]));
    printf("\n");
}

static void print_paired(const t_ratios &r, const std::vector<t_row> &rows) {
    printf("\nPaired rounds: the median over rounds of the ratio within a round, each round\n"
           "one short batch of every library in turn (robust to a changing load).\n"
           "(buffer): the calls into a 256-byte buffer.\n");
    printf("%-22s | %8s | %8s | %8s | %8s | %8s\n", "workload", "zo/libc", "fmt/libc", "stb/libc",
           "zo/fmt", "zo/stb");
    for (const t_row &row : rows)
        print_paired_row(r, row, g_lib_names, "");
    for (const t_row &row : rows)
        print_paired_row(r, row, g_bounded_names, " (buffer)");
}

static void print_verdict(const char *what, const char *where, double ratio, double limit) {
    printf("target: %s: %.2f on %s (limit %.2f): %s\n", what, ratio, where, limit,
           ratio <= limit ? "met" : "MISSED");
}

// zo's time over a peer's on one row, at most limit.
static void print_ratio_target(const t_ratios &r, const t_row *row, const char *const *names,
                               int peer, double limit, const char *what) {
    double ratio = row ? paired_ratio(r, *row, names, LIB_ZO, peer) : -1;
    if (ratio >= 0)
        print_verdict(what, row->name.c_str(), ratio, limit);
}

// Ahead of a peer on every row that has the call: the worst ratio decides.
static void print_ahead_target(const t_ratios &r, const std::vector<t_row> &rows,
                               const char *const *names, int peer, const char *what) {
    double worst = -1;
    const t_row *where = nullptr;
    for (const t_row &row : rows) {
        double ratio = paired_ratio(r, row, names, LIB_ZO, peer);
        if (ratio > worst) {
            worst = ratio;
            where = &row;
        }
    }
    if (!where)
        return;
    std::string worst_of = std::string(what) + ", the worst workload";
    print_verdict(worst_of.c_str(), where->name.c_str(), worst, 1.0);
}

static void print_targets(const t_ratios &r, const std::vector<t_row> &rows) {
    printf("\nTargets, from the paired rounds:\n");
    for (const char *name : {"log_line", "int_mix"})
        print_ratio_target(r, find_row(rows, name), g_lib_names, LIB_LIBC, 0.5,
                           "zo_asprintf/asprintf");
    print_ahead_target(r, rows, g_lib_names, LIB_FMT, "zo/fmt");
    print_ahead_target(r, rows, g_lib_names, LIB_STB, "zo/stb");
    for (const char *name : {"log_line", "int_mix"})
        print_ratio_target(r, find_row(rows, name), g_bounded_names, LIB_LIBC, 0.5,
                           "zo_snprintf/snprintf");
    print_ahead_target(r, rows, g_bounded_names, LIB_STB, "zo_snprintf/stbsp_snprintf");
}

void report_run_and_print(const std::vector<t_row> &rows) {
    t_medians medians;
    t_median_reporter reporter(&medians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_tables(medians, rows);
    fflush(stdout);
    t_ratios ratios;
    paired_run(rows, &ratios);
    print_paired(ratios, rows);
    print_targets(ratios, rows);
    fflush(stdout);
}
