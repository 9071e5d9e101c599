/* SPDX-License-Identifier: MIT */
/* A reference model of the four specification checks, written apart from
 * the engine: what each does to a record and which warning lines it writes. */
#ifndef FUZZ_MODEL_H
#define FUZZ_MODEL_H

#include <stddef.h>
#include <stdint.h>

typedef struct s_model {
    char flags[6];
    int32_t width;
    int32_t precision;
    char modifier[3];
    char conv;
} t_model;

/* Expected warning text, appended line by line. */
typedef struct s_lines {
    char text[1024];
    size_t len;
} t_lines;

/* The flags the row of a letter takes, after its rewrite; null: no row. */
const char *model_row_flags(char letter);
void model_validate_mod(t_model *m, t_lines *out);
void model_validate_flags(t_model *m, t_lines *out);
void model_simplify(t_model *m);
int model_validate_conv(const t_model *m, t_lines *out);

#endif
