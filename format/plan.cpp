// SPDX-License-Identifier: MIT
/* The replay of a plan (zo_spec_plan): the steps recorded while a C++ call
 * was compiled, run over an array of its arguments into the same text and
 * through the same writers as the walk's, with no check left to run. The
 * format is still read: a literal step copies a run of it, and the text's
 * look-ahead before a long field walks it. */
#include "zo_format.h"

#include <errno.h>
#include <string.h>

/* The fields of the record that the writers read, and nothing else: the
 * rest of it stays unset. A '*' value, or the written one; a precision from
 * '*' turns '0' off as the checks do, which ran before its value was known. */
static void zo_fmt_step_spec(t_fmt_spec *s, const t_plan_step *step, const t_fmt_arg **args) {
    s->row = (int8_t)step->row;
    s->conv = g_conv_rules[step->row].letter;
    s->flags = step->flags;
    s->takes = step->how & ZO_HOW_VALUE;
    s->wide = (step->how & ZO_HOW_WIDE) != 0;
    s->width = step->a;
    s->precision = step->b;
    if (step->how & (ZO_HOW_WIDTH_ARG | ZO_HOW_PRECISION_ARG)) {
        if (step->how & ZO_HOW_WIDTH_ARG)
            s->width = (int32_t)(*args)++->u;
        if (step->how & ZO_HOW_PRECISION_ARG) {
            s->precision = (int32_t)(*args)++->u;
            if (zo_spec_precision_drops_zero(s))
                s->flags &= (uint8_t)~ZO_FLAG_ZERO;
        }
    }
}

/* A number with no field, in place when it fits, its digits inline: the
 * numbers' rows are decimal or of a power of two. */
static void zo_fmt_replay_number(t_text *t, uint64_t magnitude, char sign,
                                 const t_conv_rule *rule) {
    uint32_t count = zo_fmt_digit_count(magnitude, rule);
    size_t len = count + (sign != '\0');
    if (zo_fmt_text_reserve(t, len) < len) {
        zo_fmt_put_number(t, magnitude, sign, rule);
        return;
    }
    char *at = t->data + t->len;
    t->len += len;
    if (sign)
        *at++ = sign;
    zo_fmt_digits(at + count, magnitude, rule);
}

/* A specification with no field: the sign of d and i is all its flags can
 * give. */
static void zo_fmt_replay_bare(t_text *t, const t_plan_step *step, t_fmt_arg a) {
    const t_conv_rule *rule = &g_conv_rules[step->row];
    switch (step->how & ZO_HOW_VALUE) {
    case ZO_ARG_STRING: {
        const char *text = a.s ? a.s : "NULL";
        zo_fmt_text_append(t, text, strlen(text));
        break;
    }
    case ZO_ARG_INT: {
        uint64_t magnitude;
        char sign = zo_fmt_signed_parts((int32_t)a.u, step->flags, &magnitude);
        zo_fmt_replay_number(t, magnitude, sign, rule);
        break;
    }
    case ZO_ARG_U32:
        zo_fmt_replay_number(t, (uint32_t)a.u, '\0', rule);
        break;
    default:
        zo_fmt_replay_number(t, a.u, '\0', rule);
        break;
    }
}

/* A failed text takes nothing more, so the steps after a failure are
 * harmless and not worth a test on each one. */
static void zo_fmt_replay(t_text *t, const char *format, const t_plan_step *steps, uint32_t count,
                          const t_fmt_arg *args) {
    t->format = format;
    for (const t_plan_step *step = steps; step < steps + count; step++) {
        switch (step->kind) {
        case ZO_STEP_LITERAL:
            zo_fmt_text_append(t, format + step->a, (size_t)step->b);
            break;
        case ZO_STEP_SPEC: {
            t->fields++;
            if (step->how & ZO_HOW_BARE) {
                zo_fmt_replay_bare(t, step, *args++);
                break;
            }
            t_fmt_spec s;
            zo_fmt_step_spec(&s, step, &args);
            zo_fmt_convert(t, &s, &g_conv_rules[step->row], *args++);
            break;
        }
        default: {
            size_t row = step->row;
            if (step->kind == ZO_STEP_RANDOM)
                row = (size_t)zo_spec_random_row((int32_t)args++->u);
            size_t len;
            const char *code = zo_fmt_tag_row_code(row, &len);
            zo_fmt_text_append(t, code, len);
            break;
        }
        }
    }
}

int zo_plan_snprintf(char *buf, size_t size, const char *format, const t_plan_step *steps,
                     uint32_t count, const t_fmt_arg *args) {
    if (!buf && size > 0) {
        errno = EINVAL;
        return -1;
    }
    t_text text;
    zo_fmt_text_init_fixed(&text, buf, size);
    zo_fmt_replay(&text, format, steps, count, args);
    return zo_fmt_text_end_fixed(&text);
}

int zo_plan_store(char *buf, size_t size, const char *format, const t_plan_step *steps,
                  uint32_t count, const t_fmt_arg *args) {
    t_text text;
    zo_fmt_text_init_store(&text, buf, size);
    zo_fmt_replay(&text, format, steps, count, args);
    return zo_fmt_text_length(&text);
}

int zo_plan_dprintf(int fd, const char *format, const t_plan_step *steps, uint32_t count,
                    const t_fmt_arg *args) {
    t_text text;
    zo_fmt_text_init(&text);
    zo_fmt_replay(&text, format, steps, count, args);
    return zo_fmt_text_send(&text, fd);
}
