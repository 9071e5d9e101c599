// SPDX-License-Identifier: MIT
/* The checks as the format language describes them, one rule per function,
 * so that the fuzz target can compare the engine's records and warnings. */
#include "fuzz_model.h"

#include <stdio.h>
#include <string.h>

// Works out, for one specification record, which warning lines are due and how the record changes,
// without calling the engine. The checks pass data only through the record and the line buffer, so
// a flag that one check blanks is gone for the next. Flag lookups rewrite the letter first, so
// they accept a record before or after model_simplify.
typedef struct s_row {
    char conv;
    const char *flags;
} t_row;

static const t_row g_rows[] = {
    {'d', "0- +"},
    {'i', "0- +"},
    {'u', "0-"  },
    {'o', "#0-" },
    {'x', "#0-" },
    {'X', "#0-" },
    {'b', "#0-" },
    {'s', "-"   },
    {'c', "-"   },
};

/* p is converted as x; the upper-case letters as their lower-case rows. */
static char rewritten(char c) {
    if (c == 'p')
        return 'x';
    // strchr also finds the terminator, so '\0' is excluded first; otherwise it would become a
    // space.
    if (c != '\0' && strchr("DOUCS", c))
        return (char)(c + 32);
    return c;
}

static const char *row_flags(char c) {
    for (size_t i = 0; i < sizeof g_rows / sizeof *g_rows; i++)
        if (g_rows[i].conv == c)
            return g_rows[i].flags;
    return 0;
}

const char *model_row_flags(char letter) {
    return row_flags(rewritten(letter));
}

static void add_line(t_lines *out, const char *line) {
    size_t n = strlen(line);
    // The strict comparison keeps room for the terminator; a line that does not fit is dropped
    // whole.
    if (out->len + n < sizeof out->text) {
        memcpy(out->text + out->len, line, n + 1);
        out->len += n;
    }
}

static int has_flag(const t_model *m, char flag) {
    return flag != '\0' && strchr(m->flags, flag) != 0;
}

// Overwriting with '.' keeps the other flags at their indexes, so a loop over them can go on.
static void neutralise(t_model *m, char flag) {
    char *at = strchr(m->flags, flag);
    if (flag != '\0' && at)
        *at = '.';
}

void model_validate_mod(t_model *m, t_lines *out) {
    char line[160];
    if ((m->conv != 's' && m->conv != 'c') || m->modifier[0] == '\0' ||
        strcmp(m->modifier, "l") == 0)
        return;
    snprintf(line, sizeof line,
             "warning: length modifier '%s' results in undefined behaviour or no effect with "
             "'%c' conversion specifier\n",
             m->modifier, m->conv);
    add_line(out, line);
}

static void flags_against_row(t_model *m, t_lines *out) {
    const char *valid = row_flags(rewritten(m->conv));
    char line[160];
    // A letter without a row gives a null valid, so nothing is checked.
    for (size_t i = 0; valid && m->flags[i]; i++) {
        if (m->flags[i] == '.' || strchr(valid, m->flags[i]))
            continue;
        snprintf(line, sizeof line,
                 "warning: flag '%c' results in undefined behaviour with '%c' conversion "
                 "specifier\n",
                 m->flags[i], m->conv);
        add_line(out, line);
        // Only '#' is blanked; other refused flags stay for the pair checks, so " +" on 'u' gives
        // three warnings.
        if (m->flags[i] == '#')
            m->flags[i] = '.';
    }
}

static void flag_pair(t_model *m, char ignored, char present, t_lines *out) {
    char line[80];
    if (!has_flag(m, ignored) || !has_flag(m, present))
        return;
    snprintf(line, sizeof line, "warning: flag '%c' is ignored when flag '%c' is present\n",
             ignored, present);
    add_line(out, line);
    neutralise(m, ignored);
}

void model_validate_flags(t_model *m, t_lines *out) {
    flags_against_row(m, out);
    flag_pair(m, ' ', '+', out);
    flag_pair(m, '0', '-', out);
    // Runs after the pairs, so "-0" with precision 5 still warns before this silent removal.
    if (m->precision > 0)
        neutralise(m, '0');
}

void model_simplify(t_model *m) {
    char to = rewritten(m->conv);
    if (to == m->conv)
        return;
    if (m->conv == 'p') {
        size_t n = strlen(m->flags);
        // Writes no terminator: the byte after the new flag must already be zero.
        if (!has_flag(m, '#') && n < 5)
            m->flags[n] = '#';
    } else {
        // Replaces any modifier already there: "hh" with 'D' becomes "l" with 'd'.
        strcpy(m->modifier, "l");
    }
    m->conv = to;
}

int model_validate_conv(const t_model *m, t_lines *out) {
    char line[80];
    if (m->conv != '\0' && strchr("sSpdDioOuUxXcCb", m->conv))
        return 0;
    // '%' and the end of the format also return 1, but without a warning.
    if (m->conv != '\0' && m->conv != '%') {
        snprintf(line, sizeof line, "Warning: invalid or unsupported conversion specifier '%c'\n",
                 m->conv);
        add_line(out, line);
    }
    return 1;
}
