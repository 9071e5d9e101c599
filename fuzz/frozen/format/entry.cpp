// SPDX-License-Identifier: MIT
/* Entry points of the zo_printf family: thin wrappers that start the
 * argument list and take the one road through zo_fmt_build. */
#include "zo_format.h"

#include <errno.h>
#include <stdlib.h>

/* One write of the whole text, also when it is empty; nothing on -1 (errno
 * EOVERFLOW). Written from where it was built, without a copy. */
int zo_vdprintf(int fd, const char *format, va_list ap) {
    t_text text;
    zo_fmt_build(&text, format, ap);
    int len = -1;
    if (!text.failed) {
        zo_putstr_fd(text.data, fd);
        len = (int)text.len;
    } else {
        errno = EOVERFLOW;
    }
    zo_fmt_text_release(&text);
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

static char *zo_fmt_append_conv(const char *result, char conv) {
    char piece[2] = {conv, '\0'};
    return zo_strjoin(result, piece);
}

/* One '%' step for a caller holding its own text: *result becomes a new heap
 * string and the old one stays the caller's to release. 1 when the parser
 * yields no record (errno EOVERFLOW). */
int zo_fmtcalc(char **result, const char **cursor, va_list *ap) {
    (*cursor)++;
    t_fmt *r = zo_printf_parse(cursor, ap);
    if (!r)
        return 1;
    if (r->valid) {
        char *converted = zo_transform(r, ap);
        *result = zo_strjoin(*result, converted);
        zo_strdel(&converted);
    } else {
        *result = zo_fmt_append_conv(*result, r->conv);
    }
    zo_memdel((void **)&r);
    return 0;
}
