// SPDX-License-Identifier: MIT
/* Writes the differential of ZO_COMPILE: a format with ZO_COMPILE is a type,
 * made while compiling, so the cases are generated as C++ source. The
 * formats come from the generator the other fuzz targets use, the arguments
 * from their pools; only what zo.hpp's check accepts with those arguments is
 * kept (planned as while compiling, no problem found).
 *   fuzz_compiled_gen CASES SEED PARTS DIR
 * writes DIR/fuzz_compiled_part_K.cpp for K below PARTS, each with its share
 * of the CASES formats, and DIR/fuzz_compiled_parts.cpp, which runs them all.
 * SEED is a number, or @FILE to read it from FILE. */
#include "fuzz_args.h"
#include "fuzz_gen.h"
#include "fuzz_scan.h"
#include "zo_plan.hpp"

#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Bounds the draws when few formats pass the check: far more than it takes. */
enum { DRAWS_PER_CASE = 1000 };

/* Argument lists per format: the one the format's seed byte picks and the
 * next ones, each position a different value of its pool. The first ones
 * share the format's one type, so each costs the compiler little; the last
 * passes its strings as std::string_view (null ones stay pointers), which
 * zo.hpp copies into terminated text for the call. */
enum { ARGUMENT_LISTS = 3, VIEW_LIST = ARGUMENT_LISTS - 1 };

/* The kind zo.hpp gives the C++ type each argument is written as (see
 * put_arg): int, unsigned (widened), unsigned long long, const char *,
 * const void *. */
static t_judge_arg judge_arg(t_arg type) {
    switch (type) {
    case ARG_UINT:
        return t_judge_arg{ZO_ARGK_INT32, 0, 1};
    case ARG_U64:
        return t_judge_arg{ZO_ARGK_INT64, 0, 0};
    case ARG_STR:
        return t_judge_arg{ZO_ARGK_STRING, 1, 0};
    case ARG_PTR:
        return t_judge_arg{ZO_ARGK_POINTER, 1, 0};
    default:
        return t_judge_arg{ZO_ARGK_INT32, 0, 0};
    }
}

/* Bytes as a C++ string literal: printable ASCII as it is, anything else
 * (and '"', '\\', '?') as a three-digit octal escape, which no digit after
 * it can lengthen. */
static void put_literal(FILE *out, const char *s) {
    fputc('"', out);
    for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
        if (*p >= 32 && *p < 127 && *p != '"' && *p != '\\' && *p != '?')
            fputc(*p, out);
        else
            fprintf(out, "\\%03o", *p);
    }
    fputc('"', out);
}

/* One argument as a C++ expression of exactly its type; view: a string as a
 * std::string_view. */
static void put_arg(FILE *out, t_arg type, t_arg_value v, bool view) {
    switch (type) {
    case ARG_INT:
    case ARG_COUNT:
        /* INT_MIN has no literal of type int */
        if (v.i == INT_MIN)
            fputs("(int)(-2147483647 - 1)", out);
        else
            fprintf(out, "(int)(%d)", v.i);
        break;
    case ARG_UINT:
        fprintf(out, "(unsigned)%uu", v.u);
        break;
    case ARG_U64:
        fprintf(out, "(unsigned long long)%lluull", v.u64);
        break;
    case ARG_STR:
        if (!v.s) {
            fputs("(const char *)nullptr", out);
        } else {
            fputs(view ? "std::string_view(" : "(const char *)", out);
            put_literal(out, v.s);
            if (view)
                fputs(")", out);
        }
        break;
    case ARG_PTR:
        fprintf(out, "(const void *)(uintptr_t)%" PRIuPTR "ull", (uintptr_t)v.p);
        break;
    case ARG_NONE:
        break;
    }
}

/* The next format that zo.hpp accepts with its arguments, its scan and the
 * seed of its first argument list; 0 when none came in the draws allowed.
 * The check reads the arguments' types, not their values. */
static int next_case(t_draw *draw, char *format, t_scan *scan, unsigned *arg_seed) {
    uint8_t input[FUZZ_GEN_MAX];
    for (int tries = 0; tries < DRAWS_PER_CASE; tries++) {
        /* mostly formats that draw no warning, as the replay's count does */
        int mode = fuzz_draw(draw, 4) < 3 ? FUZZ_GEN_CLEAN : FUZZ_GEN_ANY;
        size_t size = fuzz_gen_input(draw, mode, input);
        memcpy(format, input + 1, size);
        if (fuzz_scan_format(format, scan) != 0 || scan->count > FUZZ_MAX_ARGS)
            continue;
        *arg_seed = input[0];
        t_judge_arg kinds[FUZZ_MAX_ARGS + 1];
        for (int i = 0; i < scan->count; i++)
            kinds[i] = judge_arg(scan->types[i]);
        /* the verdict alone: a plan of no room still judges the whole call */
        t_plan_step none[1] = {};
        t_plan plan = zo_spec_plan_as(format, kinds, (size_t)scan->count, none, 0, 0);
        if (plan.verdict.problem == ZO_PROBLEM_NONE)
            return 1;
    }
    return 0;
}

static FILE *open_part(const char *dir, const char *name) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE *out = fopen(path, "w");
    if (!out) {
        perror(path);
        exit(1);
    }
    return out;
}

static void close_part(FILE *out) {
    if (ferror(out) || fclose(out) != 0) {
        perror("fuzz_compiled_gen: writing a part");
        exit(1);
    }
}

/* One part: its cases, numbered from first; *calls counts the argument lists. */
static int write_part(const char *dir, int part, int parts, unsigned long long seed, int first,
                      int cases, t_draw *draw, int *calls) {
    char name[64];
    snprintf(name, sizeof name, "fuzz_compiled_part_%d.cpp", part);
    FILE *out = open_part(dir, name);
    fprintf(
        out,
        "// Generated by fuzz_compiled_gen (seed %llu, part %d of %d): each case is one\n"
        "// format with ZO_COMPILE and its argument lists, each checked against the\n"
        "// default form and the C road.\n"
        "#include \"fuzz_compiled.hpp\"\n\n"
        "#define CASE(id, format, ...)                                                       "
        "\\\n"
        "    fuzz_compiled_case(run, id, format, compiled, format __VA_OPT__(, ) __VA_ARGS__)\n\n"
        "void fuzz_compiled_part_%d(t_compiled_run *run) {\n",
        seed, part, parts, part);
    char format[FUZZ_GEN_MAX];
    t_scan scan;
    t_arg_value values[FUZZ_MAX_ARGS];
    unsigned arg_seed;
    int written = 0;
    for (; written < cases && next_case(draw, format, &scan, &arg_seed); written++) {
        fputs("    {\n        auto compiled = ZO_COMPILE(", out);
        put_literal(out, format);
        fputs(");\n", out);
        for (int list = 0; list < (scan.count ? ARGUMENT_LISTS : 1); list++, (*calls)++) {
            fuzz_arg_values(&scan, arg_seed + (unsigned)list, values);
            fprintf(out, "        CASE(%d, ", first + written);
            put_literal(out, format);
            for (int i = 0; i < scan.count; i++) {
                fputs(", ", out);
                put_arg(out, scan.types[i], values[i], list == VIEW_LIST);
            }
            fputs(");\n", out);
        }
        fputs("    }\n", out);
    }
    fputs("}\n", out);
    close_part(out);
    return written;
}

static unsigned long long read_seed(const char *arg) {
    if (arg[0] != '@')
        return strtoull(arg, 0, 10);
    FILE *in = fopen(arg + 1, "r");
    unsigned long long seed = 0;
    if (!in || fscanf(in, "%llu", &seed) != 1) {
        fprintf(stderr, "fuzz_compiled_gen: no seed in %s\n", arg + 1);
        exit(2);
    }
    fclose(in);
    return seed;
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s CASES SEED PARTS DIR\n", argv[0]);
        return 2;
    }
    int cases = atoi(argv[1]);
    unsigned long long seed = read_seed(argv[2]);
    int parts = atoi(argv[3]);
    const char *dir = argv[4];
    if (cases < 0 || parts < 1) {
        fprintf(stderr, "fuzz_compiled_gen: CASES >= 0 and PARTS >= 1\n");
        return 2;
    }
    t_draw draw = {seed, 0, 0};
    int total = 0, calls = 0;
    for (int part = 0; part < parts; part++) {
        int share = cases / parts + (part < cases % parts);
        total += write_part(dir, part, parts, seed, total, share, &draw, &calls);
    }
    FILE *out = open_part(dir, "fuzz_compiled_parts.cpp");
    fprintf(out, "// Generated by fuzz_compiled_gen: every part of seed %llu.\n", seed);
    fputs("#include \"fuzz_compiled.hpp\"\n\n", out);
    for (int part = 0; part < parts; part++)
        fprintf(out, "void fuzz_compiled_part_%d(t_compiled_run *run);\n", part);
    fprintf(out, "\nextern const unsigned long long g_compiled_seed = %lluull;\n", seed);
    fprintf(out, "extern const int g_compiled_cases = %d;\n", total);
    fprintf(out, "extern const int g_compiled_lists = %d;\n\n", calls);
    fputs("void fuzz_compiled_all(t_compiled_run *run) {\n", out);
    for (int part = 0; part < parts; part++)
        fprintf(out, "    fuzz_compiled_part_%d(run);\n", part);
    fputs("}\n", out);
    close_part(out);
    return total == cases ? 0 : 1;
}
