// SPDX-License-Identifier: MIT
/* A dump of one specification record on descriptor 1, for debugging. */
#include "zo_format.h"

// Prints one labelled line per field through two small helpers, leaving out entry, which stays
// unset until the record is converted.
static void zo_fmt_print_number(const char *label, int64_t n) {
    zo_putstr(label);
    zo_putnbr(n);
    zo_putendl("");
}

static void zo_fmt_print_text(const char *label, const char *text) {
    zo_putstr(label);
    zo_putendl(text);
}

void zo_fmt_print(const t_fmt *record) {
    zo_putendl("\n---");
    zo_fmt_print_number("valid: ", record->valid);
    zo_putstr("conv.: ");
    zo_putchar(record->conv);
    zo_putendl("");
    // A flag neutralised by the checks shows as '.', so "-0" prints as "-.".
    zo_fmt_print_text("flags: ", record->flags);
    zo_fmt_print_number("width: ", record->width);
    // Prints 0 both for no precision and for a written ".0".
    zo_fmt_print_number("prec.: ", record->precision);
    zo_fmt_print_text("modifier: ", record->modifier);
    zo_putendl("---");
}
