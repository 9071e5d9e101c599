/* SPDX-License-Identifier: MIT */
/* Started by the NO_COLOR tests with and without the variable: one line per
 * function of the family, its text and returned length, then the same once
 * the variable has been flipped, which must change nothing. */
#include "zo.h"

#include <stdlib.h>
#include <unistd.h>

/* Two tags, {ran} with its argument 3, then %d of 7: "ab7" without colour. */
#define PROBE_FORMAT "{red}a{ran}b{eoc}%d"

static int probe_vdprintf(int fd, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vdprintf(fd, format, ap);
    va_end(ap);
    return n;
}

static int probe_vprintf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vprintf(format, ap);
    va_end(ap);
    return n;
}

static int probe_vasprintf(char **ret, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vasprintf(ret, format, ap);
    va_end(ap);
    return n;
}

static int probe_vsnprintf(char *buf, size_t size, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = zo_vsnprintf(buf, size, format, ap);
    va_end(ap);
    return n;
}

/* zo_printf_color on its own, at "{ran}" with the argument 3: the text it
 * leaves, then what the cursor moved and the argument read next (7). */
static void probe_color(const char *name, ...) {
    va_list ap;
    va_start(ap, name);
    const char *format = "{ran}";
    const char *cursor = format;
    char *before = zo_strdup("x");
    char *result = before;
    zo_printf_color(&result, &cursor, &ap);
    zo_printf("%s|%s|%d %d\n", name, result, (int)(cursor - format), va_arg(ap, int));
    if (result != before)
        zo_strdel(&result);
    zo_strdel(&before);
    va_end(ap);
}

static void probe_all(void) {
    char *s = 0;
    zo_printf("printf|");
    zo_printf("|%d\n", zo_printf(PROBE_FORMAT, 3, 7));
    zo_printf("dprintf|");
    zo_printf("|%d\n", zo_dprintf(1, PROBE_FORMAT, 3, 7));
    zo_printf("vdprintf|");
    zo_printf("|%d\n", probe_vdprintf(1, PROBE_FORMAT, 3, 7));
    zo_printf("vprintf|");
    zo_printf("|%d\n", probe_vprintf(PROBE_FORMAT, 3, 7));
    int n = zo_asprintf(&s, PROBE_FORMAT, 3, 7);
    zo_printf("asprintf|%s|%d\n", s, n);
    zo_strdel(&s);
    n = probe_vasprintf(&s, PROBE_FORMAT, 3, 7);
    zo_printf("vasprintf|%s|%d\n", s, n);
    zo_strdel(&s);
    char buf[64];
    n = zo_snprintf(buf, sizeof buf, PROBE_FORMAT, 3, 7);
    zo_printf("snprintf|%s|%d\n", buf, n);
    n = probe_vsnprintf(buf, sizeof buf, PROBE_FORMAT, 3, 7);
    zo_printf("vsnprintf|%s|%d\n", buf, n);
    /* Cut short, still the whole text's length. */
    n = zo_snprintf(buf, 3, PROBE_FORMAT, 3, 7);
    zo_printf("snprintf 3|%s|%d\n", buf, n);
    probe_color("printf_color", 3, 7);
}

int main(void) {
    probe_all();
    if (getenv("NO_COLOR"))
        unsetenv("NO_COLOR");
    else
        setenv("NO_COLOR", "1", 1);
    zo_printf("flipped\n");
    probe_all();
    return 0;
}
