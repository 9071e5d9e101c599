// SPDX-License-Identifier: MIT
/* Fuzz target for the whole zo_printf road: an arbitrary format through
 * zo_asprintf and zo_dprintf, with arguments typed from our own scan of it. */
#include "fuzz_args.h"
#include "fuzz_io.h"
#include "fuzz_scan.h"
#include "zo.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Input: one byte choosing the argument values, then the format. */
typedef struct s_call {
    const char *format;
    t_scan scan;
    t_arg_value values[FUZZ_MAX_ARGS];
    int devnull;
    int sink;     /* memory file: what zo_dprintf wrote */
    int warnings; /* memory file on descriptor 1: what the checks wrote */
} t_call;

static void fail(const char *what, const t_call *c) {
    fprintf(stderr, "fuzz_format: %s\nformat: \"%s\"\n", what, c->format);
    abort();
}

/* Every warning is a whole line of one of the four kinds; the conversion
 * warning quotes its character raw, which may itself be a newline. */
static void check_warning_lines(const char *w, const t_call *c) {
    static const char lower[] = "warning: ";
    static const char upper[] = "Warning: invalid or unsupported conversion specifier '";
    while (*w) {
        const char *end = 0;
        if (strncmp(w, upper, sizeof upper - 1) == 0 && w[sizeof upper - 1] != '\0')
            end = strncmp(w + sizeof upper, "'\n", 2) == 0 ? w + sizeof upper + 1 : 0;
        else if (strncmp(w, lower, sizeof lower - 1) == 0)
            end = strchr(w, '\n');
        if (!end)
            fail("a warning line of no known kind, or cut short", c);
        w = end + 1;
    }
}

static char *take_warnings(const t_call *c, size_t *len) {
    char *w = fuzz_read_file(c->warnings, len);
    check_warning_lines(w, c);
    fuzz_reset_file(c->warnings);
    return w;
}

/* fd < 0: zo_asprintf into *text; otherwise zo_dprintf to fd. */
static int call_typed(const t_call *c, int fd, char **text) {
    return fuzz_with_args(&c->scan, c->values, 0, [&](auto... args) {
        if (fd < 0)
            return zo_asprintf(text, c->format, args...);
        return zo_dprintf(fd, c->format, args...);
    });
}

/* The text and warnings of one zo_asprintf; text stays null on failure. */
static int format_once(const t_call *c, char **text, char **warnings) {
    size_t wlen;
    char *const untouched = (char *)&wlen;
    *text = untouched;
    errno = 0;
    int n = call_typed(c, -1, text);
    *warnings = take_warnings(c, &wlen);
    if (n < 0) {
        if (n != -1 || errno != EOVERFLOW || *text != untouched)
            fail("a failure that is not -1 with EOVERFLOW and nothing stored", c);
        *text = 0;
    }
    return n;
}

static void check_descriptor_output(const t_call *c, int n, const char *text) {
    if (call_typed(c, c->devnull, 0) != n)
        fail("zo_dprintf to /dev/null returned another length", c);
    fuzz_reset_file(c->sink);
    if (call_typed(c, c->sink, 0) != n)
        fail("zo_dprintf returned another length", c);
    size_t len;
    char *written = fuzz_read_file(c->sink, &len);
    if (n < 0 ? len != 0 : (len != (size_t)n || memcmp(written, text, len) != 0))
        fail("zo_dprintf wrote other bytes than zo_asprintf returned", c);
    free(written);
    size_t wlen;
    free(take_warnings(c, &wlen));
}

static void run_checks(const t_call *c) {
    char *text1, *text2, *warn1, *warn2;
    int n1 = format_once(c, &text1, &warn1);
    int n2 = format_once(c, &text2, &warn2);
    if ((n1 < 0) != (c->scan.overflow != 0))
        fail("overflow not reported exactly when a width passes INT_MAX", c);
    if (n1 >= 0 && (size_t)n1 != strlen(text1))
        fail("returned length differs from strlen of the text", c);
    if (n1 != n2 || (n1 >= 0 && memcmp(text1, text2, (size_t)n1 + 1) != 0))
        fail("the same format gave two different texts", c);
    if (strcmp(warn1, warn2) != 0)
        fail("the same format gave two different warnings", c);
    check_descriptor_output(c, n1, text1);
    zo_strdel(&text1);
    zo_strdel(&text2);
    free(warn1);
    free(warn2);
}

static t_call g_call_template;

/* Warnings go to descriptor 1: a memory file there keeps the fuzzer's own
 * output readable and lets each call's warnings be compared. */
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_call_template.devnull = open("/dev/null", O_WRONLY);
    g_call_template.sink = fuzz_memory_file("zo-text");
    g_call_template.warnings = fuzz_catch_stdout();
    if (g_call_template.devnull < 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    char *format = (char *)malloc(size);
    memcpy(format, data + 1, size - 1);
    format[size - 1] = '\0';
    t_call c = g_call_template;
    c.format = format;
    if (fuzz_scan_format(format, &c.scan) == 0) {
        fuzz_arg_values(&c.scan, data[0], c.values);
        run_checks(&c);
    }
    free(format);
    return 0;
}
