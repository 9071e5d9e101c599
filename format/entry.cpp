// SPDX-License-Identifier: MIT
/* Entry points of the zo_printf family: thin wrappers that start the
 * argument list and take the one road through zo_fmt_build; zo_usage; and
 * zo_fmtcalc, one '%' step for a caller holding its own text. */
#include "zo_format.h"
#include "zo_write.h"

#include <errno.h>
#include <stdlib.h>

/* One write of the whole text, also when it is empty, from where it was
 * built. -1 with EINVAL for a null format, EOVERFLOW for a text that would
 * not fit an int (nothing written then), or the errno of the write that
 * kept the text from being written whole. */
int zo_vdprintf(int fd, const char *format, va_list ap) {
    if (!format) {
        errno = EINVAL;
        return -1;
    }
    t_text text;
    zo_fmt_text_init(&text);
    zo_fmt_build(&text, format, ap);
    return zo_fmt_text_send(&text, fd);
}

/* Writes the finished text and releases it: its length, or -1 with the
 * errno of the failure (EOVERFLOW, or the write's). */
int zo_fmt_text_send(t_text *t, int fd) {
    int len = zo_fmt_text_length(t);
    if (len >= 0 && zo_write_all(fd, t->data, t->len) != 0)
        len = -1;
    zo_fmt_text_release(t);
    return len;
}

int zo_vprintf(const char *format, va_list ap) {
    return zo_vdprintf(1, format, ap);
}

/* The caller's buffer and nothing else: no heap, whatever the length; what
 * does not fit is counted. -1 with EINVAL for a null format (or a null
 * buffer with a size), EOVERFLOW past INT_MAX, the buffer then holding the
 * empty text. Only async-signal-safe calls: write and poll for a warning,
 * and the C library's string and memory functions. */
int zo_vsnprintf(char *buf, size_t size, const char *format, va_list ap) {
    if (!format || (!buf && size > 0)) {
        errno = EINVAL;
        return -1;
    }
    t_text text;
    zo_fmt_text_init_fixed(&text, buf, size);
    zo_fmt_build(&text, format, ap);
    return zo_fmt_text_end_fixed(&text);
}

int zo_snprintf(char *buf, size_t size, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int len = zo_vsnprintf(buf, size, format, ap);
    va_end(ap);
    return len;
}

int zo_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int len = zo_vdprintf(1, format, ap);
    va_end(ap);
    return len;
}

int zo_dprintf(int fd, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int len = zo_vdprintf(fd, format, ap);
    va_end(ap);
    return len;
}

int zo_asprintf(char **ret, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int len = zo_vasprintf(ret, format, ap);
    va_end(ap);
    return len;
}

/* The synopsis goes in as a %s argument, so its text is not read twice. */
void zo_usage(const char *synopsis, ...) {
    va_list ap;
    va_start(ap, synopsis);
    char *line = 0;
    zo_vasprintf(&line, synopsis, ap);
    va_end(ap);
    zo_dprintf(2, "usage: %s\n", line);
    zo_strdel(&line);
    exit(-1);
}

/* One '%' step for a caller holding its own text: *result becomes a new heap
 * string and the old one stays the caller's to release. The specification
 * is converted as read, so its argument is taken as the walk takes it. 1
 * when the parser yields no record (errno EOVERFLOW). */
int zo_fmtcalc(char **result, const char **cursor, va_list *ap) {
    (*cursor)++;
    t_fmt_spec s;
    if (!zo_fmt_parse_step(cursor, ap, &s))
        return 1;
    char *piece = zo_fmt_spec_text(&s, ap);
    *result = zo_strjoin(*result, piece);
    zo_strdel(&piece);
    return 0;
}
