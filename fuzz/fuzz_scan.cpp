// SPDX-License-Identifier: MIT
/* A small reference reading of the format language, written apart from the
 * engine so that the fuzz targets can type arguments and judge records. */
#include "fuzz_scan.h"

#include <limits.h>
#include <string.h>

static const char *const g_modifiers[] = {"ll", "l", "hh", "h", "j", "z"};

static int is_flag(char c) {
    return c != '\0' && strchr("#0- +", c) != 0;
}

static const char *read_flags(const char *at, t_spec *spec) {
    size_t n = 0;
    for (; is_flag(*at); at++)
        if (!strchr(spec->flags, *at))
            spec->flags[n++] = *at;
    return at;
}

static const char *read_count(const char *at, int *star, int64_t *value) {
    if (*at == '*') {
        *star = 1;
        return at + 1;
    }
    for (; *at >= '0' && *at <= '9'; at++)
        if (*value <= INT_MAX)
            *value = *value * 10 + (*at - '0');
    return at;
}

static const char *read_modifier(const char *at, t_spec *spec) {
    for (size_t i = 0; i < sizeof g_modifiers / sizeof *g_modifiers; i++) {
        size_t len = strlen(g_modifiers[i]);
        if (strncmp(at, g_modifiers[i], len) == 0) {
            memcpy(spec->modifier, g_modifiers[i], len + 1);
            return at + len;
        }
    }
    return at;
}

void fuzz_scan_spec(const char *at, t_spec *spec) {
    const char *start = at;
    memset(spec, 0, sizeof *spec);
    at = read_flags(at, spec);
    at = read_count(at, &spec->width_star, &spec->width);
    if (*at == '.') {
        spec->has_precision = 1;
        at = read_count(at + 1, &spec->precision_star, &spec->precision);
    }
    at = read_modifier(at, spec);
    spec->conv = *at;
    spec->length = (size_t)(at - start) + (*at != '\0');
}

int fuzz_spec_overflows(const t_spec *spec) {
    return spec->width > INT_MAX || spec->precision > INT_MAX;
}

static int is_wide(const char *modifier) {
    return strcmp(modifier, "l") == 0 || strcmp(modifier, "ll") == 0 || strcmp(modifier, "j") == 0;
}

/* The type the conversion takes once the checks have rewritten its letter. */
t_arg fuzz_conv_arg(const t_spec *spec) {
    char c = spec->conv;
    if (c != '\0' && strchr("diDcC", c))
        return ARG_INT;
    if (c != '\0' && strchr("sS", c))
        return ARG_STR;
    if (c == 'U' || c == 'O')
        return ARG_U64;
    if (c == 'p')
        return ARG_PTR;
    if (c != '\0' && strchr("uoxXb", c))
        return is_wide(spec->modifier) ? ARG_U64 : ARG_UINT;
    return ARG_NONE;
}

static void note_spec(const t_spec *spec, t_scan *scan) {
    if (spec->conv == '\0')
        scan->cut_short = 1;
    if (spec->conv == 'p' && !is_wide(spec->modifier))
        scan->narrow_pointer = 1;
}

static int spec_needs(const t_spec *spec) {
    return spec->width_star + spec->precision_star + (fuzz_conv_arg(spec) != ARG_NONE);
}

static void take_spec_args(const t_spec *spec, t_scan *scan) {
    if (spec->width_star)
        scan->types[scan->count++] = ARG_COUNT;
    if (spec->precision_star)
        scan->types[scan->count++] = ARG_COUNT;
    t_arg arg = fuzz_conv_arg(spec);
    if (arg != ARG_NONE)
        scan->types[scan->count++] = arg;
}

/* One '%' step: -1 to skip the input, 1 to stop the walk here, else 0. */
static int scan_spec(char *at, t_scan *scan, int64_t *field_total, size_t *length) {
    t_spec spec;
    fuzz_scan_spec(at + 1, &spec);
    *length = 1 + spec.length;
    if (scan->count + spec_needs(&spec) > FUZZ_MAX_ARGS) {
        *at = '\0';
        return 1;
    }
    if (fuzz_spec_overflows(&spec)) {
        if (spec.width_star) /* taken before the precision's digits fail */
            scan->types[scan->count++] = ARG_COUNT;
        scan->overflow = 1;
        return 1;
    }
    if (spec.width > FUZZ_MAX_FIELD || (*field_total += spec.width) > FUZZ_MAX_TOTAL_FIELD)
        return -1;
    take_spec_args(&spec, scan);
    note_spec(&spec, scan);
    return 0;
}

/* A '{ran}' takes an int where it stands; any other '{' takes nothing. */
static int scan_brace(char *at, t_scan *scan, size_t *length) {
    *length = 1;
    if (strncmp(at, "{ran}", 5) != 0)
        return 0;
    if (scan->count >= FUZZ_MAX_ARGS) {
        *at = '\0';
        return 1;
    }
    scan->types[scan->count++] = ARG_INT;
    *length = 5;
    return 0;
}

/* Fills scan with the arguments the walk takes, in order. The format is cut
 * where a further argument would be needed. -1: skip this input. */
int fuzz_scan_format(char *format, t_scan *scan) {
    int64_t field_total = 0;
    memset(scan, 0, sizeof *scan);
    for (char *at = format; *at;) {
        size_t length = 1;
        int step = 0;
        if (*at == '%')
            step = scan_spec(at, scan, &field_total, &length);
        else if (*at == '{')
            step = scan_brace(at, scan, &length);
        if (step < 0)
            return -1;
        if (step > 0)
            return 0;
        at += length;
    }
    return 0;
}
