/* Private header of the formatting engine: g_convs and g_colors as the
 * public header describes them (both made from the rules of zo_spec.hpp),
 * and the internals the files of format/ share. */
#ifndef ZO_FORMAT_H
#define ZO_FORMAT_H

#include "zo.h"
#include "zo_digits.h"
#include "zo_pad.h"
#include "zo_record.h"
#include "zo_spec.hpp"
#include "zo_text.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct s_color {
    const char *tag;  /* "{xxx}", five characters */
    const char *code; /* SGR escape sequence */
} t_color;

/* The named tags: every tag but the one that takes an int. */
enum { ZO_COLOR_COUNT = ZO_TAG_COUNT - 1 };

extern const t_conv g_convs[ZO_CONV_COUNT];
extern const t_color g_colors[ZO_COLOR_COUNT + 1]; /* the named tags and a closing null row */

/* One converted value before padding, with no heap of its own: text points
 * into buf (numbers, characters) or straight at the string argument. */
typedef struct s_piece {
    const char *text;
    size_t len;
    char buf[ZO_DIGITS_MAX];
} t_piece;

void zo_fmt_clear(t_fmt *r);
t_fmt_spec zo_fmt_spec_of(const t_fmt *r);
void zo_fmt_spec_store(t_fmt *r, const t_fmt_spec *s);
void zo_fmt_say(const t_fmt_warnings *w);

const t_conv *zo_fmt_row(char conv);
void zo_fmt_take(t_piece *p, const t_fmt_spec *s, const t_conv_rule *rule, va_list *ap);
size_t zo_fmt_room(int32_t width, size_t len);

void zo_fmt_build(t_text *t, const char *format, va_list ap);

const char *zo_fmt_tag_code(const t_fmt_tag *tag, va_list *ap, size_t *len);

#ifdef __cplusplus
}
#endif

#endif
