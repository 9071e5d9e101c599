// SPDX-License-Identifier: MIT
/* The driver: one left-to-right walk of a format into one growing text.
 * Every function of the zo_printf family comes here through zo_fmt_build. */
#include "zo_format.h"

#include <string.h>

/* The three characters that end a run of ordinary ones, as one lookup. */
typedef struct s_stops {
    unsigned char at[256];
} t_stops;

static constexpr t_stops zo_fmt_make_stops() {
    t_stops stops = {};
    stops.at[(unsigned char)'%'] = 1;
    stops.at[(unsigned char)'{'] = 1;
    stops.at[0] = 1;
    return stops;
}

static constexpr t_stops g_fmt_stops = zo_fmt_make_stops();

static int zo_fmt_ends_literal(char c) {
    return g_fmt_stops.at[(unsigned char)c];
}

/* Length of the run of ordinary characters at s. Runs between conversions
 * are mostly short and cheaper to walk here; a long one goes to the C
 * library's vector searches. */
static size_t zo_fmt_literal_len(const char *s) {
    enum { ZO_SHORT_RUN = 16 };
    for (size_t n = 0; n < ZO_SHORT_RUN; n++)
        if (zo_fmt_ends_literal(s[n]))
            return n;
    const char *rest = s + ZO_SHORT_RUN;
    const char *percent = strchrnul(rest, '%');
    const char *brace = (const char *)memchr(rest, '{', (size_t)(percent - rest));
    return (size_t)((brace ? brace : percent) - s);
}

/* A run of ordinary characters goes in with one copy. */
static void zo_fmt_step_literal(t_text *t, const char **cursor) {
    size_t n = zo_fmt_literal_len(*cursor);
    zo_fmt_text_append(t, *cursor, n);
    *cursor += n;
}

/* A '{' that begins no tag is an ordinary character. */
static void zo_fmt_step_color(t_text *t, const char **cursor, va_list *ap) {
    const char *code = zo_fmt_color_code(cursor, ap);
    if (code) {
        zo_fmt_text_append(t, code, zo_fmt_short_len(code));
        return;
    }
    zo_fmt_text_append(t, "{", 1);
    (*cursor)++;
}

/* A number or character was just written byte by byte into the piece; a
 * vector copy of it would stall on those stores, a byte copy does not. */
static void zo_fmt_copy_piece(char *tail, const t_piece *p) {
    if (p->text >= p->buf && p->text < p->buf + sizeof p->buf)
        for (size_t i = 0; i < p->len; i++)
            tail[i] = p->text[i];
    else
        memcpy(tail, p->text, p->len);
    tail[p->len] = '\0';
}

/* Pads the converted text straight in the text's own tail, in the room
 * zo_transform would give it; the size is checked before anything grows. */
static void zo_fmt_step_field(t_text *t, t_fmt *r, va_list *ap) {
    t_piece p;
    zo_fmt_convert(&p, r, ap);
    char *tail = zo_fmt_text_room(t, zo_fmt_min_len(r->width, p.len), zo_fmt_room(r->width, p.len));
    if (!tail)
        return;
    zo_fmt_copy_piece(tail, &p);
    zo_fmt_text_commit(t, zo_fmt_pad(tail, p.len, r));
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

/* The one road of the family: the whole text of format in t, which the
 * caller hands over (zo_fmt_text_finish) or writes and releases. */
void zo_fmt_build(t_text *t, const char *format, va_list ap) {
    va_list args;
    va_copy(args, ap);
    zo_fmt_text_init(t);
    zo_fmt_walk(t, format, &args);
    va_end(args);
}

/* *ret: new heap string, caller releases with zo_strdel. On -1 (errno
 * EOVERFLOW: the text or a width would not fit an int) *ret is untouched. */
int zo_vasprintf(char **ret, const char *format, va_list ap) {
    t_text text;
    zo_fmt_build(&text, format, ap);
    return zo_fmt_text_finish(&text, ret);
}
