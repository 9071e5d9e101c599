// SPDX-License-Identifier: MIT
/* The driver: the run-time handler of the walk, which turns each piece of a
 * format into text of one growing text. Every function of the zo_printf
 * family comes here through zo_fmt_build. */
#include "zo_format.h"

#include <errno.h>

/* The walk's events at run time. The walk stops once the text failed:
 * nothing after a failure could be returned. */
namespace {

/* What the text's look-ahead reads: the format, and how many of its valid
 * specifications have begun. Apart from the run, which stays the walk's
 * alone. */
typedef struct s_fmt_ahead {
    const char *format;
    uint32_t fields;
} t_fmt_ahead;

typedef struct s_fmt_run {
    t_text *text;
    const char *format;
    va_list *ap;
    t_fmt_ahead *ahead;

    bool stopped() const {
        return text->failed;
    }
    void literal(size_t offset, size_t length) {
        zo_fmt_text_append(text, format + offset, length);
    }
    /* The search of a long run stores it straight into the text, as far as
     * the text holds it without moving. */
    void run_room(size_t into, t_spec_copy *copy) const {
        size_t room = zo_fmt_text_room(text);
        if (room > into)
            *copy = t_spec_copy{text->data + text->len + into, room - into, into, 0, 0};
    }
    void literal(size_t offset, size_t length, const t_spec_copy *copy) {
        size_t from = copy->upto ? copy->into + copy->from : 0;
        size_t upto = copy->upto ? copy->into + copy->upto : 0;
        zo_fmt_text_append_stored(text, format + offset, length, from, upto);
    }
    void tag(size_t, const t_fmt_tag &tag) {
        size_t len;
        const char *code = zo_fmt_tag_code(&tag, ap, &len);
        zo_fmt_text_append(text, code, len);
    }
    int32_t star(size_t, const t_fmt_spec &) {
        return zo_fmt_pop_int(ap);
    }
    /* A valid specification becomes its field, an invalid one its conv, a
     * cut-short one nothing. A string is written here, inline, rather than
     * through the writers' table: it is most of a log line. */
    void spec(size_t, const t_fmt_spec &s, const t_fmt_warnings &w) {
        if (w.count)
            zo_fmt_say(&w);
        if (!s.valid) {
            if (s.conv)
                zo_fmt_text_put(text, s.conv);
            return;
        }
        ahead->fields++;
        if (s.takes == ZO_TAKES_STRING)
            zo_fmt_write_string(text, &s, zo_fmt_pop_arg(ZO_TAKES_STRING, ap).s);
        else
            zo_fmt_convert_from_list(text, &s, ap);
    }
    void fault(size_t, const t_fmt_spec &) {
        zo_fmt_text_fail(text);
    }
    void end(size_t) {}
} t_fmt_run;

/* The text's look-ahead: what the rest of the format adds after the field
 * being written, read from the format again (a rare case: a field that
 * takes a growing text past a megabyte). */
size_t zo_fmt_run_least(const void *of) {
    const t_fmt_ahead *ahead = static_cast<const t_fmt_ahead *>(of);
    return zo_fmt_least_length(ahead->format, ahead->fields);
}

} // namespace

/* The one road of the family: the whole text of format into t, whichever
 * destination the caller started it with. The caller's list is copied, so
 * it is left as it was. */
void zo_fmt_build(t_text *t, const char *format, va_list ap) {
    va_list args;
    va_copy(args, ap);
    t_fmt_ahead ahead = {format, 0};
    t_fmt_run run = {t, format, &args, &ahead};
    t->ahead = t_text_ahead{zo_fmt_run_least, &ahead};
    zo_spec_walk(format, &run);
    t->ahead.least = 0;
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
