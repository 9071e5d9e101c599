// SPDX-License-Identifier: MIT
/* The four warning lines of the checks, each piece its own write on
 * descriptor 1; a character argument writes its low byte. */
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
