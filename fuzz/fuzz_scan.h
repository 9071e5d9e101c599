/* SPDX-License-Identifier: MIT */
/* Our own reading of a format, independent of the engine: which arguments a
 * walk takes and of which type, and what one specification holds. */
#ifndef FUZZ_SCAN_H
#define FUZZ_SCAN_H

#include <stddef.h>
#include <stdint.h>

/* Six arguments per format: each count is one instance of the typed call. */
#define FUZZ_MAX_ARGS 6
/* Written widths above this (and up to INT_MAX) are skipped as too slow. */
#define FUZZ_MAX_FIELD       4096
#define FUZZ_MAX_TOTAL_FIELD (1 << 20)

typedef enum e_arg { ARG_NONE, ARG_INT, ARG_COUNT, ARG_UINT, ARG_U64, ARG_STR, ARG_PTR } t_arg;

/* One specification as written, from the character after its '%'. */
typedef struct s_spec {
    char flags[6]; /* each flag once, first appearance order */
    int width_star;
    int64_t width;     /* digits, saturated just past INT_MAX */
    int has_precision; /* a '.' was written */
    int precision_star;
    int64_t precision;
    char modifier[3];
    char conv;     /* 0: cut short by the end of the format */
    size_t length; /* characters after the '%', conv included */
} t_spec;

typedef struct s_scan {
    t_arg types[FUZZ_MAX_ARGS];
    int count;
    int overflow;       /* a written width or precision passes INT_MAX: the call fails */
    int cut_short;      /* the format ends inside a specification */
    int narrow_pointer; /* a 'p' without a modifier that makes it 64 bits */
} t_scan;

void fuzz_scan_spec(const char *at, t_spec *spec);
int fuzz_spec_overflows(const t_spec *spec);
t_arg fuzz_conv_arg(const t_spec *spec);
int fuzz_scan_format(char *format, t_scan *scan);

#endif
