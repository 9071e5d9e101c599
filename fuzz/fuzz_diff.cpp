// SPDX-License-Identifier: MIT
/* The differential check: one format and one argument list through the
 * library and through the frozen engine (fuzz/frozen/). Every entry point
 * must give the same return value, errno, text and warnings (the bytes on
 * descriptor 1) as the frozen zo_vasprintf or zo_vdprintf; zo_vsnprintf, at
 * many sizes, the frozen text cut to fit, and not a byte more. */
#include "fuzz_diff.h"

#include "fuzz_args.h"
#include "fuzz_frozen.h"
#include "fuzz_io.h"
#include "fuzz_scan.h"
#include "zo.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Neither engine sets it: errno must come back untouched unless a call fails. */
enum { ERRNO_BEFORE = EDOM };

typedef struct s_case {
    const char *format;
    t_scan scan;
    unsigned seed;
} t_case;

typedef struct s_run t_run;
typedef int (*t_entry)(const t_run *run, va_list ap);

/* One call of one entry point; only the fields its entry reads are set. */
struct s_run {
    const char *name;
    t_entry entry;
    const char *format;
    char **text;
    int fd;
    char *buf;
    size_t size;
};

/* What one call gave. text: the returned or written bytes (malloc'd), or
 * null for a failed zo_vasprintf, which must leave *ret alone. */
typedef struct s_result {
    int n;
    int err;
    char *text;
    size_t len;
    char *warnings;
    size_t wlen;
} t_result;

static int g_stdout = -1; /* memory file on descriptor 1 */
static int g_sink = -1;   /* memory file the descriptor entries write to */

static int new_asprintf(const t_run *run, va_list ap) {
    return zo_vasprintf(run->text, run->format, ap);
}

static int old_asprintf(const t_run *run, va_list ap) {
    return frozen_zo_vasprintf(run->text, run->format, ap);
}

static int new_dprintf(const t_run *run, va_list ap) {
    return zo_vdprintf(run->fd, run->format, ap);
}

static int old_dprintf(const t_run *run, va_list ap) {
    return frozen_zo_vdprintf(run->fd, run->format, ap);
}

static int new_printf(const t_run *run, va_list ap) {
    return zo_vprintf(run->format, ap);
}

static int new_snprintf(const t_run *run, va_list ap) {
    return zo_vsnprintf(run->buf, run->size, run->format, ap);
}

static int call_entry(const t_run *run, ...) {
    va_list ap;
    va_start(ap, run);
    int n = run->entry(run, ap);
    va_end(ap);
    return n;
}

static int call_with_args(const t_case *c, const t_run *run) {
    return fuzz_with_args(&c->scan, c->seed, 0,
                          [run](auto... args) { return call_entry(run, args...); });
}

/* Most calls write no warning: an empty file needs no reset. */
static char *take_file(int fd, size_t *len) {
    char *bytes = fuzz_read_file(fd, len);
    if (*len)
        fuzz_reset_file(fd);
    return bytes;
}

static void run_heap(const t_case *c, t_run *run, t_result *out) {
    char *const untouched = (char *)&out->len;
    char *text = untouched;
    run->text = &text;
    errno = ERRNO_BEFORE;
    out->n = call_with_args(c, run);
    out->err = errno;
    out->warnings = take_file(g_stdout, &out->wlen);
    out->text = 0;
    out->len = 0;
    if (text != untouched) {
        out->len = strlen(text);
        out->text = (char *)malloc(out->len + 1);
        memcpy(out->text, text, out->len + 1);
        free(text);
    }
}

/* fd is g_sink or 1; on 1 text and warnings arrive in one file. */
static void run_descriptor(const t_case *c, t_run *run, int fd, t_result *out) {
    run->fd = fd;
    errno = ERRNO_BEFORE;
    out->n = call_with_args(c, run);
    out->err = errno;
    out->text = take_file(fd == 1 ? g_stdout : g_sink, &out->len);
    if (fd == 1) {
        out->warnings = out->text;
        out->text = (char *)calloc(1, 1);
        out->wlen = out->len;
        out->len = 0;
    } else {
        out->warnings = take_file(g_stdout, &out->wlen);
    }
}

static void release(t_result *r) {
    free(r->text);
    free(r->warnings);
}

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
    fprintf(stderr, "fuzz_diff: %s differs from the frozen engine: %s\n", entry, what);
    show_bytes("format", c->format, strlen(c->format));
    fprintf(stderr, "argument seed %u; frozen: %d errno %d, now: %d errno %d\n", c->seed, want->n,
            want->err, got->n, got->err);
    show_bytes("frozen text", want->text, want->len);
    show_bytes("now text", got->text, got->len);
    show_bytes("frozen warnings", want->warnings, want->wlen);
    show_bytes("now warnings", got->warnings, got->wlen);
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

static void check_heap(const t_case *c, t_result *want) {
    t_run old_run = {"frozen zo_vasprintf", old_asprintf, c->format, 0, -1, 0, 0};
    t_run new_run = {"zo_vasprintf", new_asprintf, c->format, 0, -1, 0, 0};
    t_result got;
    run_heap(c, &old_run, want);
    run_heap(c, &new_run, &got);
    compare(c, new_run.name, want, &got);
    release(&got);
}

static void check_descriptor(const t_case *c, int fd, const char *name, t_entry entry) {
    t_run old_run = {"frozen zo_vdprintf", old_dprintf, c->format, 0, -1, 0, 0};
    t_run new_run = {name, entry, c->format, 0, -1, 0, 0};
    t_result want, got;
    run_descriptor(c, &old_run, fd, &want);
    run_descriptor(c, &new_run, fd, &got);
    compare(c, name, &want, &got);
    release(&want);
    release(&got);
}

/* The library reads NO_COLOR once, before main, and then writes no colour:
 * the frozen engine knows nothing of it. The process starts itself again
 * without the variable, so both engines write the same tags. */
static void restart_without_no_color(char **argv) {
    const char *value = getenv("NO_COLOR");
    if (!value || !*value)
        return;
    unsetenv("NO_COLOR");
    execv("/proc/self/exe", argv);
    perror("fuzz_diff: restart without NO_COLOR");
    exit(1);
}

/* Filled around the buffer: a byte still holding it was never written. */
enum { UNWRITTEN = 0x5a, SLACK = 16 };

static int untouched_from(const char *block, size_t from, size_t end) {
    for (size_t i = from; i < end; i++)
        if (block[i] != (char)UNWRITTEN)
            return 0;
    return 1;
}

/* The frozen text cut to size - 1 bytes and terminated; nothing written
 * past the terminator, nothing at all for size 0; the empty text where the
 * call fails. want: the frozen zo_vasprintf's result. */
static void check_bounded(const t_case *c, const t_result *want, size_t size, int null_buf) {
    char *block = (char *)malloc(size + SLACK);
    memset(block, UNWRITTEN, size + SLACK);
    t_run run = {"zo_vsnprintf", new_snprintf, c->format, 0, -1, null_buf ? 0 : block, size};
    t_result got = {};
    errno = ERRNO_BEFORE;
    got.n = call_with_args(c, &run);
    got.err = errno;
    got.warnings = take_file(g_stdout, &got.wlen);
    t_result cut = *want;
    size_t kept = 0;
    if (want->n >= 0) {
        kept = want->len < size ? want->len : size ? size - 1 : 0;
        cut.len = kept;
        got.len = size > 0 ? strnlen(block, size) : 0;
        got.text = (char *)malloc(got.len + 1);
        memcpy(got.text, block, got.len);
    }
    char what[64];
    snprintf(what, sizeof what, "zo_vsnprintf, size %zu%s", size, null_buf ? ", null buffer" : "");
    compare(c, what, &cut, &got);
    /* A failed call leaves the empty text, and may have written before it failed. */
    size_t written = size == 0 ? 0 : want->n >= 0 ? kept + 1 : size;
    if (!untouched_from(block, written, size + SLACK))
        fail(c, what, "a byte written past the terminator or the size", &cut, &got);
    if (want->n < 0 && size > 0 && block[0] != '\0')
        fail(c, what, "a failed call left a text in the buffer", &cut, &got);
    release(&got);
    free(block);
}

/* Sizes around the text's length and its middle, 0 with and without a
 * buffer, one that always fits, and one at random. */
static void check_bounded_sizes(const t_case *c, const t_result *want) {
    size_t len = want->n >= 0 ? want->len : 0;
    size_t sizes[] = {1, 2, len / 2, len, len + 1, len + 2, 256, (c->seed * 131u) % (len + 3)};
    check_bounded(c, want, 0, 1);
    check_bounded(c, want, 0, 0);
    for (size_t size : sizes)
        check_bounded(c, want, size, 0);
}

void fuzz_diff_init(char **argv) {
    restart_without_no_color(argv);
    g_stdout = fuzz_catch_stdout();
    g_sink = fuzz_memory_file("zo-diff-sink");
}

int fuzz_diff_one(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    char *format = (char *)malloc(size);
    memcpy(format, data + 1, size - 1);
    format[size - 1] = '\0';
    t_case c = {format, {}, data[0]};
    int compared = fuzz_scan_format(format, &c.scan) == 0;
    if (compared) {
        t_result heap;
        check_heap(&c, &heap);
        check_descriptor(&c, g_sink, "zo_vdprintf", new_dprintf);
        check_descriptor(&c, 1, "zo_vprintf", new_printf);
        check_bounded_sizes(&c, &heap);
        release(&heap);
    }
    free(format);
    return compared;
}
