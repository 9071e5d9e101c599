// SPDX-License-Identifier: MIT
/* The four warning lines of the checks, each piece its own write on
 * descriptor 1 (a character argument writes its low byte), and the printing
 * of the warning codes the reader returns. */
#include "zo_format.h"

void zo_fmt_error_conv(int c) {
    zo_putstr("Warning: invalid or unsupported conversion specifier '");
    zo_putchar(c);
    zo_putendl("'");
}

void zo_fmt_error_mod_conv(const char *modifier, int c) {
    zo_putstr("warning: length modifier '");
    zo_putstr(modifier);
    zo_putstr("' results in undefined behaviour or no effect with '");
    zo_putchar(c);
    zo_putendl("' conversion specifier");
}

void zo_fmt_error_flag_conv(int flag, int c) {
    zo_putstr("warning: flag '");
    zo_putchar(flag);
    zo_putstr("' results in undefined behaviour with '");
    zo_putchar(c);
    zo_putendl("' conversion specifier");
}

void zo_fmt_error_flag_flag(int ignored, int present) {
    zo_putstr("warning: flag '");
    zo_putchar(ignored);
    zo_putstr("' is ignored when flag '");
    zo_putchar(present);
    zo_putendl("' is present");
}

/* Prints the warnings a step of the reader returned, in their order. */
void zo_fmt_say(const t_fmt_warnings *w) {
    for (uint32_t i = 0; i < w->count; i++) {
        const t_fmt_warning *warning = &w->at[i];
        switch (warning->kind) {
        case ZO_WARN_CONV:
            zo_fmt_error_conv(warning->against);
            break;
        case ZO_WARN_MOD_CONV:
            zo_fmt_error_mod_conv(warning->what, warning->against);
            break;
        case ZO_WARN_FLAG_CONV:
            zo_fmt_error_flag_conv(warning->what[0], warning->against);
            break;
        default:
            zo_fmt_error_flag_flag(warning->what[0], warning->against);
            break;
        }
    }
}
