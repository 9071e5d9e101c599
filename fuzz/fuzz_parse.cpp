// SPDX-License-Identifier: MIT
/* Fuzz target for zo_printf_parse and the four checks on their own: every
 * record and every warning line is compared with a reference model. */
#include "fuzz_io.h"
#include "fuzz_model.h"
#include "fuzz_scan.h"
#include "zo_format.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Runs the engine and the reference model side by side and aborts at the first difference. Bit 0
// of the first input byte chooses the road: either the remaining bytes are parsed as the text
// after a '%', or they become a record and a list of checks to run on it. Both roads end in the
// same comparison, which reads warnings from the memory file on descriptor 1 and empties it, so
// each comparison sees only the output since the last one.
static const int g_counts[] = {0, 1, -1, 5, 42, INT_MAX, INT_MIN, 100000, -7};
static const char *const g_modifiers[] = {"", "h", "hh", "l", "ll", "j", "z"};

static int g_stdout = -1;

static void fail(const char *what, const char *input, const t_fmt *r, const t_model *m) {
    fprintf(stderr, "fuzz_parse: %s\ninput: \"%s\"\n", what, input);
    if (r && m)
        fprintf(stderr,
                "got  flags \"%.6s\" width %d prec %d mod \"%.3s\" conv %d\n"
                "want flags \"%.6s\" width %d prec %d mod \"%.3s\" conv %d\n",
                r->flags, r->width, r->precision, r->modifier, r->conv, m->flags, m->width,
                m->precision, m->modifier, m->conv);
    abort();
}

static char *take_stdout(void) {
    size_t len;
    char *text = fuzz_read_file(g_stdout, &len);
    fuzz_reset_file(g_stdout);
    return text;
}

// The flag and modifier arrays are compared over their full size, so bytes after the terminator
// count and both sides must keep them zeroed. The valid field is not compared here; the parser
// road checks it separately.
static void compare(const char *input, const t_fmt *r, const t_model *m, const t_lines *want) {
    char *got = take_stdout();
    if (memcmp(r->flags, m->flags, sizeof m->flags) != 0 || r->width != m->width ||
        r->precision != m->precision || memcmp(r->modifier, m->modifier, sizeof m->modifier) ||
        r->conv != m->conv)
        fail("record differs from the model", input, r, m);
    if (strcmp(got, want->text) != 0) {
        fprintf(stderr, "got warnings:\n%swant warnings:\n%s", got, want->text);
        fail("warnings differ from the model", input, r, m);
    }
    free(got);
}

// Wraps the variadic arguments in a va_list, since the parser takes a pointer to one. Values the
// specification does not ask for are left unread.
static t_fmt *parse_with(const char **cursor, ...) {
    va_list ap;
    va_start(ap, cursor);
    t_fmt *r = zo_printf_parse(cursor, &ap);
    va_end(ap);
    return r;
}

/* '*' values are taken in order: the width's first, then the precision's. */
static void model_from_spec(const t_spec *spec, int first, int second, t_model *m) {
    memset(m, 0, sizeof *m);
    memcpy(m->flags, spec->flags, sizeof m->flags);
    m->width = spec->width_star ? first : (int32_t)spec->width;
    m->precision = (int32_t)spec->precision;
    if (spec->precision_star)
        m->precision = spec->width_star ? second : first;
    memcpy(m->modifier, spec->modifier, sizeof m->modifier);
    m->conv = spec->conv;
}

/* A cut-short specification draws no check, so no warning and no rewriting. */
static int model_parse(t_model *m, t_lines *want) {
    if (m->conv == '\0')
        return 0;
    // The modifier and flag checks must see the letter as written. For "hhS" the modifier check
    // ignores 'S'; the rewriting then gives "l" and 's', which the last check accepts, so the
    // result is 1 with no warning.
    model_validate_mod(m, want);
    model_validate_flags(m, want);
    model_simplify(m);
    return model_validate_conv(m, want) == 0;
}

static void fuzz_parser(const char *text, unsigned seed) {
    // A first input byte of 28 gives seed 14: 14 % 9 = 5 picks INT_MAX, and 14 / 9 = 1 picks 1.
    // Both moduli must match the table's length.
    int first = g_counts[seed % 9], second = g_counts[(seed / 9) % 9];
    t_spec spec;
    fuzz_scan_spec(text, &spec);
    const char *cursor = text;
    // Cleared so that an EOVERFLOW left by an earlier input cannot satisfy the check below.
    errno = 0;
    t_fmt *r = parse_with(&cursor, first, second);
    if (fuzz_spec_overflows(&spec)) {
        char *got = take_stdout();
        if (r || errno != EOVERFLOW || *got)
            fail("a width past INT_MAX must give no record, EOVERFLOW, no warning", text, 0, 0);
        free(got);
        return;
    }
    // The length counts the conversion letter but not the terminator: "5d" moves the cursor by 2,
    // a bare "5" by 1, onto the final NUL.
    if (!r || cursor != text + spec.length)
        fail("no record, or the cursor is not one past the conversion", text, 0, 0);
    t_model m;
    t_lines want = {};
    model_from_spec(&spec, first, second, &m);
    int valid = model_parse(&m, &want);
    compare(text, r, &m, &want);
    if (r->valid != valid)
        fail("valid differs from the model", text, r, &m);
    zo_memdel((void **)&r);
}

/* Distinct flags in an order the input picks, as the parser leaves them. */
static void pick_flags(const uint8_t *bytes, char *flags) {
    // Each chosen flag leaves the pool, so none repeats; a byte with remainder 5 modulo 6 ends the
    // list. Bytes 0, 0, 5 give "#0". No terminator is written, so the caller must pass a zeroed
    // array.
    char pool[] = "#0- +";
    size_t n = 0, left = 5;
    for (size_t i = 0; i < 5 && bytes[i] % 6 != 5; i++, left--) {
        size_t at = bytes[i] % left;
        flags[n++] = pool[at];
        memmove(pool + at, pool + at + 1, left - at);
    }
}

// memcpy copes with any alignment; the value follows the host's byte order.
static int32_t read_i32(const uint8_t *bytes) {
    uint32_t v;
    memcpy(&v, bytes, sizeof v);
    return (int32_t)v;
}

enum { RECORD_BYTES = 5 + 4 + 4 + 1 + 1 };

static void record_from_bytes(const uint8_t *bytes, t_fmt *r, t_model *m) {
    memset(m, 0, sizeof *m);
    pick_flags(bytes, m->flags);
    m->width = read_i32(bytes + 5);
    m->precision = read_i32(bytes + 9);
    strcpy(m->modifier, g_modifiers[bytes[13] % 7]);
    m->conv = (char)bytes[14];
    memcpy(r->flags, m->flags, sizeof r->flags);
    r->width = m->width;
    r->precision = m->precision;
    memcpy(r->modifier, m->modifier, sizeof r->modifier);
    r->conv = m->conv;
}

/* One check on the engine's record and on the model, by number. */
static void run_check(int which, t_fmt *r, t_model *m, t_lines *want, const char *input) {
    // Both stay 0 for the first three checks, which return nothing to compare, so only the
    // conversion check can fail here.
    int got = 0, expected = 0;
    switch (which) {
    case 0:
        zo_fmt_validate_mod(r);
        model_validate_mod(m, want);
        break;
    case 1:
        zo_fmt_validate_flags(r);
        model_validate_flags(m, want);
        break;
    case 2:
        zo_fmt_simplify(r);
        model_simplify(m);
        break;
    default:
        got = zo_fmt_validate_conv(r);
        expected = model_validate_conv(m, want);
    }
    if (got != expected)
        fail("zo_fmt_validate_conv's result differs from the model", input, r, m);
}

/* The checks in any order and number, on records shaped like the parser's. */
static void fuzz_checks(const uint8_t *data, size_t size) {
    if (size < RECORD_BYTES)
        return;
    t_fmt *r = zo_fmt_init();
    t_model m;
    record_from_bytes(data, r, &m);
    // The record carries over from one check to the next, while the expected warnings start empty
    // each time. A second flag check is therefore silent about a '#' already turned into '.'.
    for (size_t i = RECORD_BYTES; i < size && i < RECORD_BYTES + 8; i++) {
        t_lines want = {};
        run_check(data[i] % 4, r, &m, &want, "(record from bytes)");
        compare("(record from bytes)", r, &m, &want);
    }
    zo_memdel((void **)&r);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_stdout = fuzz_catch_stdout();
    return 0;
}

/* First byte: bit 0 picks the target, the rest seeds the '*' values. */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        fuzz_checks(data + 1, size - 1);
        return 0;
    }
    // Dropping the first byte leaves room for the terminator, so a one-byte input parses as an
    // empty text.
    char *text = (char *)malloc(size);
    memcpy(text, data + 1, size - 1);
    text[size - 1] = '\0';
    fuzz_parser(text, data[0] >> 1);
    free(text);
    return 0;
}
