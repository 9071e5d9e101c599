// SPDX-License-Identifier: MIT
/* fuzz_compiled: runs the cases that fuzz_compiled_gen wrote and compares
 * each form's calls with the C road's (see fuzz_compiled.hpp), then prints
 * what became of them; exits 1 when any call differs. Descriptor 1 is a
 * temporary file for the run, so that zo::print and any warning land where
 * they are read back; the report goes to descriptor 2. */
#include "fuzz_compiled.hpp"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern const unsigned long long g_compiled_seed;
extern const int g_compiled_cases; /* formats */
extern const int g_compiled_lists; /* argument lists of all of them */
void fuzz_compiled_all(t_compiled_run *run);

/* The first few differences in full; the count says the rest. */
enum { REPORTED_MAX = 10 };

/* Filled around the caller's buffer: a byte still holding it was never written. */
enum { UNWRITTEN = 0x5a, SLACK = 16 };

/* The sizes every bounded call is made at: below 0 (format_to_n's n only),
 * 0 with a null buffer, 0, a few bytes, around the text's length and its
 * middle, and one at random. */
enum { SIZES = 9, NULL_BUFFER = -2 };

typedef struct s_case {
    t_compiled_run *run;
    int id;
    const char *format;
} t_case;

static std::string block(long size) {
    return std::string((size_t)(size > 0 ? size : 0) + SLACK, (char)UNWRITTEN);
}

static void show_bytes(const char *label, const std::string &s) {
    fprintf(stderr, "  %s (%zu bytes): \"", label, s.size());
    for (unsigned char b : s)
        fprintf(stderr, b >= 32 && b < 127 && b != '"' && b != '\\' ? "%c" : "\\x%02x", b);
    fprintf(stderr, "\"\n");
}

static void show_result(const char *label, const t_compiled_result &r) {
    fprintf(stderr, "  %s: %lld, errno %d, out at %lld\n", label, r.n, r.err, r.out);
    show_bytes(label, r.text);
}

/* Counts one comparison, and a difference with its report: what of form
 * differs from what from gives (the C road, unless said). */
static void expect(const t_case &k, const t_compiled_form &form, const char *what, long size,
                   const t_compiled_result &want, const t_compiled_result &got,
                   const char *from = "the C road") {
    k.run->calls++;
    if (got.n == want.n && got.err == want.err && got.out == want.out && got.text == want.text)
        return;
    if (k.run->differences++ >= REPORTED_MAX)
        return;
    fprintf(stderr, "fuzz_compiled: case %d (seed %llu): %s of %s differs from %s", k.id,
            g_compiled_seed, what, form.name, from);
    if (size == NULL_BUFFER)
        fprintf(stderr, " (size 0, no buffer)");
    else if (size != 0 || strstr(what, "to_"))
        fprintf(stderr, " (size %ld)", size);
    fprintf(stderr, "\n");
    show_bytes("format", k.format);
    show_result("expected", want);
    show_result("got", got);
}

/* What the sink holds, and the sink emptied. */
static std::string take(const t_compiled_run *run) {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    if (lseek(run->sink, 0, SEEK_SET) < 0)
        abort();
    while ((got = read(run->sink, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, (size_t)got);
    if (got < 0 || ftruncate(run->sink, 0) < 0 || lseek(run->sink, 0, SEEK_SET) < 0)
        abort();
    return bytes;
}

/* A call into a fresh block of size bytes: its result, the block as it left it. */
static t_compiled_result call_into(const t_compiled_form &form, int which, long size, int fd = -1) {
    std::string bytes = block(size);
    char *buf = size == NULL_BUFFER ? nullptr : &bytes[0];
    t_compiled_result r = form.call(form.self, which, buf, size == NULL_BUFFER ? 0 : size, fd);
    r.text = bytes;
    return r;
}

/* The C road's results that every form is held to. */
typedef struct s_expected {
    t_compiled_result text;           /* zo_asprintf */
    t_compiled_result bounded[SIZES]; /* zo_snprintf at each size but below 0 */
    t_compiled_result written;        /* zo_dprintf: the bytes written */
    long sizes[SIZES];
} t_expected;

static void check_whole(const t_case &k, const t_compiled_form &form, const t_expected &e) {
    const t_compiled_result &want = e.text;
    long long whole = want.n < 0 ? 0 : want.n;
    t_compiled_result got = form.call(form.self, CALL_FORMAT, nullptr, 0, -1);
    expect(k, form, "format", 0, {0, want.err, 0, want.text}, got);
    got = form.call(form.self, CALL_FORMATTED_SIZE, nullptr, 0, -1);
    expect(k, form, "formatted_size", 0, {whole, want.err, 0, ""}, got);
    got = form.call(form.self, CALL_FORMAT_TO_STRING, nullptr, 0, -1);
    expect(k, form, "format_to(back_inserter)", 0, {0, want.err, 0, "before:" + want.text}, got);
    /* no bound: only where the text is known to fit */
    if (want.n >= 0) {
        long len = (long)want.text.size();
        std::string filled = block(len).replace(0, (size_t)len, want.text);
        got = call_into(form, CALL_FORMAT_TO_POINTER, len);
        expect(k, form, "format_to(char *)", len, {0, want.err, len, filled}, got);
    }
    got = form.call(form.self, CALL_DPRINT, nullptr, 0, k.run->sink);
    got.text = take(k.run);
    expect(k, form, "dprint", 0, e.written, got);
    got = form.call(form.self, CALL_PRINT, nullptr, 0, -1);
    got.text = take(k.run);
    expect(k, form, "print", 0, e.written, got);
}

/* format_to_n: the text cut to n bytes, no terminator, nothing past them; a
 * failed call may have stored part of the text, never past n. */
static void check_to_n(const t_case &k, const t_compiled_form &form, const t_expected &e,
                       long size) {
    const t_compiled_result &want = e.text;
    long limit = size < 0 ? 0 : size;
    long len = (long)want.text.size();
    long kept = len < limit ? len : limit;
    t_compiled_result got = call_into(form, CALL_FORMAT_TO_N, size);
    t_compiled_result wanted = {want.n < 0 ? 0 : want.n, want.err, kept, block(size)};
    if (want.n >= 0) {
        wanted.text.replace(0, (size_t)kept, want.text, 0, (size_t)kept);
    } else {
        wanted.text.replace(0, (size_t)limit, got.text, 0, (size_t)limit);
        wanted.out = got.out >= 0 && got.out <= limit ? got.out : -1;
    }
    expect(k, form, "format_to_n", size, wanted, got);
}

static void check_form(const t_case &k, const t_compiled_form &form, const t_expected &e) {
    check_whole(k, form, e);
    for (int i = 0; i < SIZES; i++) {
        long size = e.sizes[i];
        if (size >= 0 || size == NULL_BUFFER)
            expect(k, form, "format_to_buffer", size, e.bounded[i],
                   call_into(form, CALL_FORMAT_TO_BUFFER, size));
        check_to_n(k, form, e, size);
    }
}

void fuzz_compiled_check(t_compiled_run *run, int id, const char *format,
                         const t_compiled_form &c_road, const t_compiled_form *forms, int count) {
    t_case k = {run, id, format};
    run->lists++;
    t_expected e;
    e.text = c_road.call(c_road.self, CALL_FORMAT, nullptr, 0, -1);
    long len = (long)e.text.text.size();
    const long sizes[SIZES] = {
        -1, NULL_BUFFER, 0, 1, 2, len / 2, len, len + 1, ((long)id * 131) % (len + 3)};
    memcpy(e.sizes, sizes, sizeof sizes);
    for (int i = 0; i < SIZES; i++)
        if (sizes[i] >= 0 || sizes[i] == NULL_BUFFER)
            e.bounded[i] = call_into(c_road, CALL_FORMAT_TO_BUFFER, sizes[i]);
    expect(k, c_road, "the warnings", 0, {0, 0, 0, ""}, {0, 0, 0, take(run)},
           "none, for a format that zo.hpp accepts");
    e.written = c_road.call(c_road.self, CALL_DPRINT, nullptr, 0, run->sink);
    e.written.text = take(run);
    for (int i = 0; i < count; i++)
        check_form(k, forms[i], e);
}

int main() {
    FILE *sink = tmpfile();
    if (!sink || dup2(fileno(sink), 1) < 0) {
        perror("fuzz_compiled: a temporary file for descriptor 1");
        return 2;
    }
    t_compiled_run run = {1, 0, 0, 0};
    fuzz_compiled_all(&run);
    fprintf(stderr,
            "fuzz_compiled: seed %llu: %d formats with ZO_COMPILE, %llu argument lists, %llu "
            "calls compared, %llu differences\n",
            g_compiled_seed, g_compiled_cases, run.lists, run.calls, run.differences);
    if (run.lists != (unsigned long long)g_compiled_lists) {
        fprintf(stderr, "fuzz_compiled: %d argument lists were generated, %llu ran\n",
                g_compiled_lists, run.lists);
        return 1;
    }
    return run.differences ? 1 : 0;
}
