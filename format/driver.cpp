/* The driver: one left-to-right walk of a format into one growing text.
 * Every function of the zo_printf family comes here through zo_fmt_build. */
#include "zo_format.h"

#include <errno.h>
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
    size_t len;
    const char *code = zo_fmt_color_code(cursor, ap, &len);
    if (code) {
        zo_fmt_text_append(t, code, len);
        return;
    }
    zo_fmt_text_put(t, '{');
    (*cursor)++;
}

/* A valid specification becomes its field, an invalid one its conv, a
 * cut-short one nothing. */
static void zo_fmt_step_spec(t_text *t, const char **cursor, va_list *ap) {
    t_fmt_spec s;
    (*cursor)++;
    if (zo_fmt_read(&s, cursor, ap) < 0) {
        zo_fmt_text_fail(t);
    } else if (s.valid) {
        const t_conv_rule *rule = &g_conv_rules[s.rule];
        t_piece p;
        zo_fmt_take(&p, &s, rule, ap);
        zo_fmt_field(t, p.text, p.len, &s, rule->alt, cursor);
    } else if (s.conv) {
        zo_fmt_text_put(t, s.conv);
    }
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

/* The one road of the family: the whole text of format into t, whichever
 * destination the caller started it with. The caller's list is copied, so
 * it is left as it was. */
void zo_fmt_build(t_text *t, const char *format, va_list ap) {
    va_list args;
    va_copy(args, ap);
    zo_fmt_walk(t, format, &args);
    va_end(args);
}

/* *ret: new heap string, caller releases with zo_strdel. On -1 (errno
 * EOVERFLOW: the text or a width would not fit an int; EINVAL: a null place
 * or format) *ret is untouched. */
int zo_vasprintf(char **ret, const char *format, va_list ap) {
    if (!ret || !format) {
        errno = EINVAL;
        return -1;
    }
    t_text text;
    zo_fmt_text_init(&text);
    zo_fmt_build(&text, format, ap);
    return zo_fmt_text_finish(&text, ret);
}
