// SPDX-License-Identifier: MIT
/* The differential of the replay: one format and one argument list planned
 * over the kinds of the arguments (zo_spec_plan_as), at run time and as
 * zo.hpp plans while compiling, each plan replayed over an array of them,
 * against the C road of the same call. Each replay
 * must give zo_vasprintf's return value, errno, text and warnings (the bytes
 * on descriptor 1); zo_plan_snprintf the very bytes zo_vsnprintf leaves in a
 * buffer of the same size, and zo_plan_store the text cut to the size, with
 * no terminator and nothing past it. A plan refused is checked against what
 * the C road did with the call. */
#include "fuzz_replay.h"

#include "fuzz_args.h"
#include "fuzz_io.h"
#include "fuzz_scan.h"
#include "zo.h"
#include "zo_replay.hpp"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Neither road sets it: errno must come back untouched unless a call fails. */
enum { ERRNO_BEFORE = EDOM };

/* More steps than a fuzzer's input can hold: every plan fits. */
enum { STEPS_MAX = 4096 };

typedef struct s_case {
    const char *format;
    t_scan scan;
    t_arg_value values[FUZZ_MAX_ARGS];
    unsigned seed;
    t_judge_arg kinds[FUZZ_MAX_ARGS];
    t_fmt_arg args[FUZZ_MAX_ARGS + 1];
    t_plan plan;
    uint8_t at_run_time; /* 1: planned as the C functions take a call; 0: as zo.hpp
                            plans while compiling */
    t_plan_step steps[STEPS_MAX];
    char *plan_warnings; /* what planning wrote on descriptor 1 */
    size_t plan_wlen;
} t_case;

/* What one call gave. text: the returned or written bytes (malloc'd), or
 * null for a failed call. */
typedef struct s_result {
    int n;
    int err;
    char *text;
    size_t len;
    char *warnings;
    size_t wlen;
} t_result;

static int g_stdout = -1; /* memory file on descriptor 1 */
static int g_sink = -1;   /* memory file the descriptor calls write to */

/* The kind zo.hpp gives each type of argument, and its value in a replay. */
static t_judge_arg judge_arg(t_arg type) {
    switch (type) {
    case ARG_U64:
        return t_judge_arg{ZO_ARGK_INT64, 0};
    case ARG_STR:
        return t_judge_arg{ZO_ARGK_STRING, 1};
    case ARG_PTR:
        return t_judge_arg{ZO_ARGK_POINTER, 1};
    case ARG_NONE:
        return t_judge_arg{ZO_ARGK_OTHER, 0};
    default:
        return t_judge_arg{ZO_ARGK_INT32, 0};
    }
}

static t_fmt_arg replay_arg(t_arg type, t_arg_value v) {
    t_fmt_arg a = {};
    switch (type) {
    case ARG_INT:
    case ARG_COUNT:
        a.u = (uint64_t)(int64_t)v.i;
        break;
    case ARG_UINT:
        a.u = v.u;
        break;
    case ARG_U64:
        a.u = v.u64;
        break;
    case ARG_STR:
        a.s = v.s;
        break;
    case ARG_PTR:
        a.u = (uintptr_t)v.p;
        break;
    case ARG_NONE:
        break;
    }
    return a;
}

/* ---- The C road ---- */

typedef struct s_c_call {
    char **text; /* zo_vasprintf */
    char *buf;   /* zo_vsnprintf */
    size_t size;
} t_c_call;

/* Most calls write no warning: an empty file needs no reset. */
static char *take_file(int fd, size_t *len) {
    char *bytes = fuzz_read_file(fd, len);
    if (*len)
        fuzz_reset_file(fd);
    return bytes;
}

static int c_list(const char *format, const t_c_call *call, va_list ap) {
    if (call->text)
        return zo_vasprintf(call->text, format, ap);
    return zo_vsnprintf(call->buf, call->size, format, ap);
}

static int c_variadic(const char *format, const t_c_call *call, ...) {
    va_list ap;
    va_start(ap, call);
    int n = c_list(format, call, ap);
    va_end(ap);
    return n;
}

static int c_call(const t_case *c, const t_c_call *call) {
    return fuzz_with_args(&c->scan, c->values, 0,
                          [c, call](auto... args) { return c_variadic(c->format, call, args...); });
}

static void run_c_heap(const t_case *c, t_result *out) {
    char *const untouched = (char *)&out->len;
    char *text = untouched;
    t_c_call call = {&text, 0, 0};
    errno = ERRNO_BEFORE;
    out->n = c_call(c, &call);
    out->err = errno;
    out->warnings = take_file(g_stdout, &out->wlen);
    out->text = 0;
    out->len = 0;
    if (text == untouched)
        return;
    out->len = strlen(text);
    out->text = (char *)malloc(out->len + 1);
    memcpy(out->text, text, out->len + 1);
    zo_strdel(&text);
}

static void release(t_result *r) {
    free(r->text);
    free(r->warnings);
}

/* ---- Reports ---- */

static void show_bytes(const char *label, const char *s, size_t len) {
    fprintf(stderr, "%s (%zu bytes): \"", label, len);
    for (size_t i = 0; i < len && s; i++) {
        unsigned char b = (unsigned char)s[i];
        fprintf(stderr, b >= 32 && b < 127 && b != '"' && b != '\\' ? "%c" : "\\x%02x", b);
    }
    fprintf(stderr, "\"%s\n", s ? "" : " (none)");
}

static void fail(const t_case *c, const char *entry, const char *what, const t_result *want,
                 const t_result *got) {
    fprintf(stderr, "fuzz_replay: %s differs from the C road: %s\n", entry, what);
    show_bytes("format", c->format, strlen(c->format));
    fprintf(stderr, "argument seed %u; plan: problem %d, %u steps\n", c->seed,
            c->plan.verdict.problem, c->plan.count);
    fprintf(stderr, "C road: %d errno %d, replay: %d errno %d\n", want->n, want->err, got->n,
            got->err);
    show_bytes("C road text", want->text, want->len);
    show_bytes("replay text", got->text, got->len);
    show_bytes("C road warnings", want->warnings, want->wlen);
    show_bytes("replay warnings", got->warnings, got->wlen);
    abort();
}

static int same_bytes(const char *a, size_t alen, const char *b, size_t blen) {
    if (!a || !b)
        return a == b;
    return alen == blen && memcmp(a, b, alen) == 0;
}

static void compare(const t_case *c, const char *entry, const t_result *want, const t_result *got) {
    if (got->n != want->n)
        fail(c, entry, "return value", want, got);
    if (got->err != want->err)
        fail(c, entry, "errno", want, got);
    if (!same_bytes(want->text, want->len, got->text, got->len))
        fail(c, entry, "text", want, got);
    if (!same_bytes(want->warnings, want->wlen, got->warnings, got->wlen))
        fail(c, entry, "warnings", want, got);
}

/* What planning wrote, then what the replay wrote, as one call writes them. */
static void take_replay_warnings(const t_case *c, t_result *got) {
    size_t len;
    char *own = take_file(g_stdout, &len);
    got->wlen = c->plan_wlen + len;
    got->warnings = (char *)malloc(got->wlen + 1);
    memcpy(got->warnings, c->plan_warnings, c->plan_wlen);
    memcpy(got->warnings + c->plan_wlen, own, len + 1);
    free(own);
}

/* ---- The replays ---- */

static void check_dprintf(const t_case *c, const t_result *want) {
    t_result got = {};
    errno = ERRNO_BEFORE;
    got.n = zo_plan_dprintf(g_sink, c->format, c->steps, c->plan.count, c->args);
    got.err = errno;
    take_replay_warnings(c, &got);
    got.text = take_file(g_sink, &got.len);
    compare(c, "zo_plan_dprintf", want, &got);
    release(&got);
}

/* Filled around the buffer: a byte still holding it was never written. */
enum { UNWRITTEN = 0x5a, SLACK = 16 };

typedef struct s_block {
    char *bytes; /* size + SLACK, UNWRITTEN where nothing was written */
    int n;
    int err;
    char *warnings;
    size_t wlen;
} t_block;

static char *new_block(size_t size) {
    char *block = (char *)malloc(size + SLACK);
    memset(block, UNWRITTEN, size + SLACK);
    return block;
}

static void fail_block(const t_case *c, const char *entry, const char *what, size_t size,
                       const t_block *want, const t_block *got) {
    t_result w = {want->n, want->err, want->bytes, size + SLACK, want->warnings, want->wlen};
    t_result g = {got->n, got->err, got->bytes, size + SLACK, got->warnings, got->wlen};
    fail(c, entry, what, &w, &g);
}

/* zo_vsnprintf at one size: the C road's text cut to size - 1 bytes and
 * terminated, nothing written past the terminator, nothing at all for size
 * 0. want: zo_vasprintf's result. */
static void c_bounded(const t_case *c, const t_result *want, size_t size, int null_buf,
                      t_block *out) {
    out->bytes = new_block(size);
    t_c_call call = {0, null_buf ? 0 : out->bytes, size};
    errno = ERRNO_BEFORE;
    out->n = c_call(c, &call);
    out->err = errno;
    out->warnings = take_file(g_stdout, &out->wlen);
    char *cut = new_block(size);
    if (size > 0 && !null_buf) {
        size_t kept = want->len < size ? want->len : size - 1;
        memcpy(cut, want->text, kept);
        cut[kept] = '\0';
    }
    /* A failed call leaves the empty text, and may have written after it. */
    if (want->n < 0 && size > 0 && !null_buf)
        memcpy(cut + 1, out->bytes + 1, size - 1);
    t_block expected = {cut, want->n, want->err, want->warnings, want->wlen};
    if (out->n != want->n || out->err != want->err ||
        !same_bytes(want->warnings, want->wlen, out->warnings, out->wlen) ||
        memcmp(cut, out->bytes, size + SLACK) != 0)
        fail_block(c, "zo_vsnprintf", "the bytes of the buffer", size, &expected, out);
    free(cut);
}

/* zo_plan_snprintf at one size: every byte of the block as zo_vsnprintf left
 * it, the same return value, errno and warnings. */
static void check_snprintf(const t_case *c, const t_result *want, size_t size, int null_buf) {
    t_block c_road, got;
    c_bounded(c, want, size, null_buf, &c_road);
    got.bytes = new_block(size);
    errno = ERRNO_BEFORE;
    got.n = zo_plan_snprintf(null_buf ? 0 : got.bytes, size, c->format, c->steps, c->plan.count,
                             c->args);
    got.err = errno;
    t_result w = {};
    take_replay_warnings(c, &w);
    got.warnings = w.warnings;
    got.wlen = w.wlen;
    if (got.n != c_road.n || got.err != c_road.err ||
        !same_bytes(c_road.warnings, c_road.wlen, got.warnings, got.wlen) ||
        memcmp(c_road.bytes, got.bytes, size + SLACK) != 0)
        fail_block(c, "zo_plan_snprintf", "the bytes of the buffer", size, &c_road, &got);
    free(c_road.bytes);
    free(c_road.warnings);
    free(got.bytes);
    free(got.warnings);
}

/* zo_plan_store at one size: the first size bytes of the text, no
 * terminator, nothing past them. */
static void check_store(const t_case *c, const t_result *want, size_t size, int null_buf) {
    t_block got;
    got.bytes = new_block(size);
    errno = ERRNO_BEFORE;
    got.n =
        zo_plan_store(null_buf ? 0 : got.bytes, size, c->format, c->steps, c->plan.count, c->args);
    got.err = errno;
    t_result w = {};
    take_replay_warnings(c, &w);
    got.warnings = w.warnings;
    got.wlen = w.wlen;
    char *cut = new_block(size);
    memcpy(cut, want->text, want->len < size ? want->len : size);
    /* A failed call may have stored some of the text, never past the size. */
    if (want->n < 0 && !null_buf)
        memcpy(cut, got.bytes, size);
    t_block expected = {cut, want->n, want->err, want->warnings, want->wlen};
    if (got.n != want->n || got.err != want->err ||
        !same_bytes(want->warnings, want->wlen, got.warnings, got.wlen) ||
        memcmp(cut, got.bytes, size + SLACK) != 0)
        fail_block(c, "zo_plan_store", "the bytes of the buffer", size, &expected, &got);
    free(cut);
    free(got.bytes);
    free(got.warnings);
}

/* Sizes from 0 (with and without a buffer) up: around the text's length and
 * its middle, one that always fits, and one at random. */
static void check_bounded(const t_case *c, const t_result *want) {
    size_t len = want->n >= 0 ? want->len : 0;
    size_t sizes[] = {1, 2, len / 2, len, len + 1, len + 2, 256, (c->seed * 131u) % (len + 3)};
    check_snprintf(c, want, 0, 1);
    check_snprintf(c, want, 0, 0);
    check_store(c, want, 0, 1);
    for (size_t size : sizes) {
        check_snprintf(c, want, size, 0);
        check_store(c, want, size, 0);
    }
}

/* ---- The plan ---- */

static void plan_case(t_case *c) {
    for (int i = 0; i < c->scan.count; i++) {
        c->kinds[i] = judge_arg(c->scan.types[i]);
        c->args[i] = replay_arg(c->scan.types[i], c->values[i]);
    }
    errno = ERRNO_BEFORE;
    c->plan = zo_spec_plan_as(c->format, c->kinds, (size_t)c->scan.count, c->steps, STEPS_MAX,
                              c->at_run_time);
    c->plan_warnings = take_file(g_stdout, &c->plan_wlen);
    t_result none = {};
    if (errno != ERRNO_BEFORE)
        fail(c, "zo_spec_plan", "planning set errno", &none, &none);
    if (c->plan.count == ZO_PLAN_TOO_LONG)
        fail(c, "zo_spec_plan", "a plan longer than the steps a format can hold", &none, &none);
}

/* A capacity one short of the plan gives no steps, the same verdict, and
 * room enough for the plan: more than it takes where literal runs that
 * meet could not be joined past the capacity. */
static void check_too_long(const t_case *c) {
    if (c->plan.count == 0)
        return;
    t_plan_step *steps = (t_plan_step *)malloc(c->plan.count * sizeof *steps);
    t_plan short_plan = zo_spec_plan_as(c->format, c->kinds, (size_t)c->scan.count, steps,
                                        c->plan.count - 1, c->at_run_time);
    free(steps);
    t_result none = {};
    if (short_plan.count != ZO_PLAN_TOO_LONG || short_plan.needed < c->plan.count ||
        short_plan.verdict.problem != c->plan.verdict.problem)
        fail(c, "zo_spec_plan", "a capacity one step short", &none, &none);
}

/* A refusal is checked against the C road: each problem the judge may find
 * in a call whose arguments match the format is one the C road shows too.
 * Planned at run time, only the failure is refused. */
static void check_refusal(const t_case *c, const t_result *want) {
    int problem = c->plan.verdict.problem;
    int compiling = !c->at_run_time;
    int confirmed = (problem == ZO_PROBLEM_OVERFLOW && want->n == -1 && want->err == EOVERFLOW) ||
                    (compiling && problem == ZO_PROBLEM_WARNING && want->wlen > 0) ||
                    (compiling && problem == ZO_PROBLEM_ENDS_INSIDE && c->scan.cut_short) ||
                    (compiling && problem == ZO_PROBLEM_P_32_BITS && c->scan.narrow_pointer);
    if (!confirmed)
        fail(c, "zo_spec_plan", "a refusal the C road does not confirm", want, want);
}

/* While compiling, a call the C road fails, cuts short or reads a narrow
 * pointer in is never planned; at run time the replay must fail or cut short
 * as the C road does. One it warns about shows it by the replay's warnings. */
static void check_planned(const t_case *c, const t_result *want) {
    if (!c->at_run_time && (want->n < 0 || c->scan.cut_short || c->scan.narrow_pointer))
        fail(c, "zo_spec_plan", "a clean plan of a call it must refuse", want, want);
}

void fuzz_replay_init(void) {
    g_stdout = fuzz_catch_stdout();
    g_sink = fuzz_memory_file("zo-replay-sink");
}

/* One plan of the call and its replays. */
static void plan_and_replay(t_case *c, const t_result *want, t_tally *tally) {
    plan_case(c);
    check_too_long(c);
    t_plan_tally *counts = &tally->planned[c->at_run_time];
    if (c->plan.verdict.problem != ZO_PROBLEM_NONE) {
        check_refusal(c, want);
        counts->refused[c->plan.verdict.problem % PROBLEMS]++;
    } else {
        check_planned(c, want);
        check_dprintf(c, want);
        check_bounded(c, want);
        counts->agreed++;
    }
    free(c->plan_warnings);
}

/* Planned as the C functions take the call, then as zo.hpp plans it while
 * compiling. */
static void run_case(t_case *c, t_tally *tally) {
    t_result want;
    run_c_heap(c, &want);
    if (want.n < 0) /* a failed call gives no text: the empty one, for a replay */
        want.text = (char *)calloc(1, 1);
    c->at_run_time = 1;
    plan_and_replay(c, &want, tally);
    c->at_run_time = 0;
    plan_and_replay(c, &want, tally);
    release(&want);
}

void fuzz_replay_one(const uint8_t *data, size_t size, t_tally *tally) {
    if (size < 1)
        return;
    char *format = (char *)malloc(size);
    memcpy(format, data + 1, size - 1);
    format[size - 1] = '\0';
    t_case *c = (t_case *)calloc(1, sizeof *c);
    c->format = format;
    c->seed = data[0];
    if (fuzz_scan_format(format, &c->scan) == 0) {
        fuzz_arg_values(&c->scan, c->seed, c->values);
        run_case(c, tally);
    } else {
        tally->skipped++;
    }
    free(c);
    free(format);
}

/* The problems a plan of a call whose arguments match may have: while
 * compiling, those of the C road that zo.hpp refuses; at run time, none. */
static const char *problem_name(int problem) {
    switch (problem) {
    case ZO_PROBLEM_WARNING:
        return "a warning";
    case ZO_PROBLEM_ENDS_INSIDE:
        return "a format that ends inside a specification";
    case ZO_PROBLEM_OVERFLOW:
        return "a width or precision past INT_MAX";
    case ZO_PROBLEM_P_32_BITS:
        return "a 32-bit %p";
    default:
        return "another problem";
    }
}

static void report_plans(const char *label, const char *how, const t_plan_tally *t) {
    fprintf(stderr, "%s: %llu cases agreed, planned %s\n", label, t->agreed, how);
    for (int p = 0; p < PROBLEMS; p++)
        if (t->refused[p])
            fprintf(stderr, "%s: %llu refused, planned %s, for %s, as the C road confirms\n", label,
                    t->refused[p], how, problem_name(p));
}

void fuzz_replay_report(const char *label, const t_tally *t) {
    report_plans(label, "at run time", &t->planned[1]);
    report_plans(label, "while compiling", &t->planned[0]);
    if (t->skipped)
        fprintf(stderr, "%s: %llu skipped as too slow\n", label, t->skipped);
}
