/* SPDX-License-Identifier: MIT */
// Shared pieces of the formatting benchmarks: the workload rows, the peers'
// adaptors that are not templates and the results table.
#ifndef ZO_BENCH_H
#define ZO_BENCH_H

#include <map>
#include <stdarg.h>
#include <stddef.h>
#include <string>
#include <vector>

// The C roads with a format read at run time first, then the C++ calls whose
// format is a constant: zo.hpp's, checked while compiling, in its default
// form and with ZO_COMPILE (the format a type, its plan run unrolled), and
// {fmt}'s FMT_COMPILE. A row leaves a library's call null where it has none.
enum t_lib {
    LIB_ZO,
    LIB_LIBC,
    LIB_FMT,
    LIB_STB,
    LIB_ZO_HPP,
    LIB_ZO_COMPILED,
    LIB_FMT_COMPILED,
    LIB_COUNT
};

// The caller's buffer of the bounded rows (zo_snprintf and its peers): 256
// bytes, or for a row whose text is longer, a buffer that holds it.
// Each bounded call writes into a buffer of BENCH_BUFFER_LONG bytes on a
// 64-byte line (alignas(64)): how fast the C library copies a long text
// depends on where its destination lies, which each caller's frame would
// otherwise place differently.
enum { BENCH_BUFFER = 256, BENCH_BUFFER_LONG = 8192 };

struct t_row;

// One call of one library on a row; fills keep with the text when keep is not null.
typedef void (*t_call)(const t_row *row, int variant, std::string *keep);

struct t_row {
    std::string name;
    std::string zfmt;          // our format language (colour tags)
    std::string cfmt;          // printf formats: the C library and stb
    std::string ffmt;          // {fmt} replacement fields
    std::string str;           // the string argument, if any
    int num;                   // the int argument, if any
    int fd;                    // destination of the descriptor rows
    int variants;              // argument sets cycled through, one per call
    bool scaling;              // part of the scaling series: judged per byte
    t_call call[LIB_COUNT];    // an owned text (asprintf) or a descriptor; null: none
    t_call bounded[LIB_COUNT]; // into a buffer of `buffer` bytes; null: not timed so
    int buffer;                // BENCH_BUFFER, or BENCH_BUFFER_LONG
    double bytes;              // mean text length over the variants, from the check
};

extern const char *const g_lib_names[LIB_COUNT];
extern const char *const g_bounded_names[LIB_COUNT]; // "zo_snprintf", "snprintf", ...

// stb_sprintf wrapped to hand back an owned heap string, as asprintf does.
int stb_asprintf(char **out, const char *format, ...);
int stb_dprintf(int fd, const char *format, ...);

// A bounded call's text, n the length it returned: what the buffer of size
// bytes holds.
void bench_keep_bounded(std::string *keep, char *buf, int size, int n);

// Fills the row's calls of the libraries whose format is a constant, when
// the row has such a format.
void bench_add_compiled(t_row *row);

// Every row of the benchmark; the descriptor rows write to devnull.
std::vector<t_row> bench_workloads(int devnull);

// Stops the process when the libraries give different texts for the row, in
// any of its ways (a bounded call holds the first row->buffer - 1 bytes);
// sets its mean text length.
void bench_check(t_row *row);

// Median ratios of paired rounds, by row, way and the two libraries.
typedef std::map<std::string, double> t_ratios;

// Times every row's calls (not the scaling series) in paired rounds.
void paired_run(const std::vector<t_row> &rows, t_ratios *out);

// The median of a/b over the rounds; names: g_lib_names or g_bounded_names.
// Negative when the row has no such calls.
double paired_ratio(const t_ratios &ratios, const t_row &row, const char *const *names, int a,
                    int b);

// Runs the registered benchmarks with a reporter that keeps the medians, then
// the paired rounds; prints the summary and the targets, and writes the raw
// rows and full tables to out_dir/zo_bench.txt with the charts' data beside
// it (out_dir null: the raw part follows the summary on standard output).
void report_run_and_print(const std::vector<t_row> &rows, const char *out_dir);

#endif
