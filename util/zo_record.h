/* SPDX-License-Identifier: MIT */
/* The conversion record t_fmt of the engine's public steps and t_conv, the
 * row of g_convs it carries a copy of. Here in util/ because zo_lltoa_base
 * reads a record's flags by its contract; internal, not installed. */
#ifndef ZO_RECORD_H
#define ZO_RECORD_H

#include "zo.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One row of g_convs: what a conversion character accepts and how it converts. */
typedef struct s_conv {
    char conv;                            /* conversion character, unique per row */
    char flags[6];                        /* flags valid for this conversion */
    char base[17];                        /* digit alphabet; empty for s and c */
    char *(*convert)(t_fmt *, va_list *); /* takes one argument, returns a heap string */
    void (*sharp)(char *, const t_fmt *); /* alternate form for '#', or null */
} t_conv;

struct s_fmt {
    char flags[6];     /* at most five of "#0- +", first appearance order; '.' = neutralised */
    int32_t width;     /* 0: none; negative only from a '*' argument */
    int32_t precision; /* 0: none */
    char modifier[3];  /* "", "h", "hh", "l", "ll", "j" or "z" */
    char conv;         /* conversion character, after rewriting */
    int32_t valid;     /* 1: convert with zo_transform; 0: emit conv literally */
    t_conv entry;      /* copy of the g_convs row: set by zo_transform alone, read by
                          zo_pad_left and zo_pad_right for its '#' form */
};

#ifdef __cplusplus
}
#endif

#endif
