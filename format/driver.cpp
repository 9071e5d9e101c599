/* The driver: one left-to-right walk of a format into one growing text.
 * Every function of the zo_printf family comes here through zo_vasprintf. */
#include "zo_format.h"

#include <string.h>

/* A run of ordinary characters goes in with one copy. */
static void zo_fmt_step_literal(t_text *t, const char **cursor) {
    size_t n = strcspn(*cursor, "%{");
    zo_fmt_text_append(t, *cursor, n);
    *cursor += n;
}

/* A '{' that begins no tag is an ordinary character. */
static void zo_fmt_step_color(t_text *t, const char **cursor, va_list *ap) {
    const char *code = zo_fmt_color_code(cursor, ap);
    if (code) {
        zo_fmt_text_append(t, code, strlen(code));
        return;
    }
    zo_fmt_text_append(t, "{", 1);
    (*cursor)++;
}

/* Pads the converted text straight in the text's own tail, in the room
 * zo_transform would give it; the size is checked before anything grows. */
static void zo_fmt_step_field(t_text *t, t_fmt *r, va_list *ap) {
    char *converted = zo_fmt_convert(r, ap);
    size_t len = strlen(converted);
    char *tail = zo_fmt_text_room(t, zo_fmt_min_len(r->width, len), zo_fmt_room(r->width, len));
    if (tail) {
        memcpy(tail, converted, len + 1);
        zo_fmt_pad(tail, r);
        zo_fmt_text_commit(t, strlen(tail));
    }
    zo_strdel(&converted);
}

/* An invalid record adds only its conv, and nothing for a cut-short one. */
static void zo_fmt_step_spec(t_text *t, const char **cursor, va_list *ap) {
    t_fmt r;
    zo_fmt_clear(&r);
    (*cursor)++;
    if (zo_fmt_parse_into(&r, cursor, ap) < 0)
        t->failed = 1;
    else if (r.valid)
        zo_fmt_step_field(t, &r, ap);
    else if (r.conv)
        zo_fmt_text_append(t, &r.conv, 1);
}

/* Stops at the first failure: nothing after it could be returned. */
static void zo_fmt_walk(t_text *t, const char *format, va_list *ap) {
    const char *cursor = format;
    while (*cursor && !t->failed) {
        if (*cursor == '%')
            zo_fmt_step_spec(t, &cursor, ap);
        else if (*cursor == '{')
            zo_fmt_step_color(t, &cursor, ap);
        else
            zo_fmt_step_literal(t, &cursor);
    }
}

/* *ret: new heap string, caller releases with zo_strdel. On -1 (errno
 * EOVERFLOW: the text or a width would not fit an int) *ret is untouched. */
int zo_vasprintf(char **ret, const char *format, va_list ap) {
    va_list args;
    va_copy(args, ap);
    t_text text;
    zo_fmt_text_init(&text);
    zo_fmt_walk(&text, format, &args);
    va_end(args);
    return zo_fmt_text_finish(&text, ret);
}
