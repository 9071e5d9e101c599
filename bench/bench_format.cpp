// SPDX-License-Identifier: MIT
// zo_bench: zo_asprintf against the C library's asprintf, {fmt} and
// stb_sprintf on the same workloads in one run, zo_snprintf into a 256-byte
// buffer against snprintf, fmt::format_to_n and stbsp_snprintf, zo_dprintf
// against dprintf and a scaling series. Every workload is checked once, before
// any timing, to give the same text in every library and every way; the
// binary stops if one differs. --zo_out=DIR writes the raw rows, the full
// tables and the charts' data there; the terminal gets the summary.
#include "bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static void time_row(benchmark::State &state, const t_row *row, t_call call) {
    int variant = 0;
    for (auto _ : state) {
        call(row, variant, nullptr);
        if (++variant == row->variants)
            variant = 0;
    }
    state.SetBytesProcessed((int64_t)((double)state.iterations() * row->bytes));
}

static void register_call(const t_row *row, const char *lib_name, t_call call) {
    std::string name = row->name + "/" + lib_name;
    benchmark::RegisterBenchmark(name.c_str(), [row, call](benchmark::State &state) {
        time_row(state, row, call);
    })->Unit(benchmark::kNanosecond);
}

// Each row's owned-text calls, then its bounded ones where it has them.
static void register_rows(const std::vector<t_row> &rows) {
    for (const t_row &row : rows) {
        for (int lib = 0; lib < LIB_COUNT; lib++)
            if (row.call[lib])
                register_call(&row, g_lib_names[lib], row.call[lib]);
        for (int lib = 0; lib < LIB_COUNT; lib++)
            if (row.bounded[lib])
                register_call(&row, g_bounded_names[lib], row.bounded[lib]);
    }
}

static bool has_flag(int argc, char **argv, const char *flag) {
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], flag, strlen(flag)) == 0)
            return true;
    return false;
}

// --zo_out=DIR, taken off the command line before Google Benchmark reads it.
static const char *take_out_dir(int *argc, char **argv) {
    static const char flag[] = "--zo_out=";
    const char *dir = nullptr;
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        if (strncmp(argv[i], flag, strlen(flag)) == 0)
            dir = argv[i] + strlen(flag);
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return dir;
}

// Medians of several repetitions unless the command line says otherwise.
static std::vector<char *> with_defaults(int argc, char **argv) {
    static char repetitions[] = "--benchmark_repetitions=5";
    static char min_time[] = "--benchmark_min_time=0.1";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    std::vector<char *> args(argv, argv + argc);
    if (!has_flag(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!has_flag(argc, argv, "--benchmark_min_time"))
        args.push_back(min_time);
    if (!has_flag(argc, argv, "--benchmark_display_aggregates_only") &&
        !has_flag(argc, argv, "--benchmark_report_aggregates_only"))
        args.push_back(aggregates);
    args.push_back(nullptr);
    return args;
}

int main(int argc, char **argv) {
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull < 0) {
        perror("zo_bench: /dev/null");
        return 1;
    }
    const char *out_dir = take_out_dir(&argc, argv);
    std::vector<t_row> rows = bench_workloads(devnull);
    for (t_row &row : rows)
        bench_check(&row);
    printf("zo_bench: all %zu workloads give the same text in every library; timing them\n",
           rows.size());
    fflush(stdout);
    register_rows(rows);
    std::vector<char *> args = with_defaults(argc, argv);
    int count = (int)args.size() - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    report_run_and_print(rows, out_dir);
    benchmark::Shutdown();
    close(devnull);
    return 0;
}
