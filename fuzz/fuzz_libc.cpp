// SPDX-License-Identifier: MIT
/* Fuzz target: zo_vsnprintf against the C library's vsnprintf where the two
 * languages agree. The input's bytes choose a format of literal text, "%%"
 * and specifications of d i u o x X s c with flags, widths and precisions
 * ('*' ones too), and the values; then each documented difference between
 * the two (the rows of g_differences) mends the specification or its value
 * so that it falls outside it. What is left must give the same return value
 * and the same bytes in buffers of several sizes. */
#include "fuzz_args.h"
#include "fuzz_gen.h"
#include "fuzz_io.h"
#include "fuzz_model.h"
#include "fuzz_scan.h"
#include "zo.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { NONE = -1, PIECES_MAX = 8, FORMAT_MAX = 512 };

/* One specification as drawn: counts NONE when absent, star when from '*'. */
typedef struct s_piece {
    char letter; /* 0: literal text; '%': "%%" */
    const char *literal;
    char flags[6];
    int width;
    int width_star;
    int precision;
    int precision_star;
    const char *modifier;
    t_arg_value value;
} t_piece;

typedef struct s_difference {
    const char *what; /* as the format language's documents say it */
    void (*mend)(t_piece *p);
} t_difference;

static int is_number(char letter) {
    return letter != '\0' && strchr("diuoxX", letter) != 0;
}

static void drop_flag(t_piece *p, char flag) {
    char *at = strchr(p->flags, flag);
    if (at)
        memmove(at, at + 1, strlen(at));
}

/* Flags a row does not take: undefined in C, a warning here. */
static void keep_row_flags(t_piece *p) {
    for (const char *f = "#0- +"; *f; f++)
        if (!strchr(model_row_flags(p->letter), *f))
            drop_flag(p, *f);
}

static void no_number_precision(t_piece *p) {
    if (is_number(p->letter))
        p->precision = NONE, p->precision_star = 0;
}

static void no_negative_width(t_piece *p) {
    if (p->width_star && p->width < 0)
        p->width = -p->width;
}

static void no_zero_precision(t_piece *p) {
    if (p->precision == 0)
        p->precision = p->precision_star ? -1 : NONE;
}

/* h, hh and z, and l where long is 32 bits: what the value is read as. */
static void only_wide_modifiers(t_piece *p) {
    int wide = strcmp(p->modifier, "ll") == 0 || strcmp(p->modifier, "j") == 0;
    if (!wide || !strchr("uoxX", p->letter))
        p->modifier = "";
}

static void no_sign_on_zero(t_piece *p) {
    if ((p->letter == 'd' || p->letter == 'i') && p->value.i == 0) {
        drop_flag(p, '+');
        drop_flag(p, ' ');
    }
}

static void no_prefix_on_zero(t_piece *p) {
    int zero = *p->modifier ? p->value.u64 == 0 : p->value.u == 0;
    if ((p->letter == 'x' || p->letter == 'X') && zero)
        drop_flag(p, '#');
}

static void no_nul_character(t_piece *p) {
    if (p->letter == 'c' && (p->value.i & 0xff) == 0)
        p->value.i |= 'a';
}

static void no_null_string(t_piece *p) {
    if (p->letter == 's' && !p->value.s)
        p->value.s = "NULL";
}

/* The differences of the specification, then those of its value, which is
 * drawn for the modifier that is left. */
static const t_difference g_spec_differences[] = {
    {"flags a conversion does not take draw a warning", keep_row_flags     },
    {"precision never adds digits to a number",         no_number_precision},
    {"a precision of 0 is no precision",                no_zero_precision  },
    {"a negative '*' width pads nothing",               no_negative_width  },
    {"h and hh do not narrow and z takes 32 bits",      only_wide_modifiers},
};

static const t_difference g_value_differences[] = {
    {"zero never takes a + or space sign", no_sign_on_zero  },
    {"%#x of 0 is 0x",                     no_prefix_on_zero},
    {"%c of 0 adds nothing",               no_nul_character },
    {"a null pointer gives NULL",          no_null_string   },
};

/* ---- Drawing ---- */

static const char *const g_literals[] = {"a", "hello ", "==",       "\n",       " ",  "}", "\t",
                                         "0", "-",      "\xc3\xa9", "bytes: [", "] ", "x"};
static const char *const g_modifiers[] = {"", "", "", "h", "hh", "l", "ll", "j", "z"};
static const int g_ints[] = {0, 1, -1, 42, -42, 255, 256, 321, 'A', INT_MAX, INT_MIN, 7, 0x100};
static const unsigned long long g_numbers[] = {
    0, 1, 8, 255, 298, 0x80000000u, 0xffffffffu, 4294967296ull, ~0ull};
static const char *const g_strings[] = {
    "", "hello", "%d{red}%", "-ab", " y", 0, "\033[31m", "a longer argument than most fields"};

#define POOL_SIZE(pool) (unsigned)(sizeof pool / sizeof pool[0])

/* A count of 1 to 30 (a written 0 would be a flag or no precision), or one
 * from '*': -30 to 30. */
static int draw_count(t_draw *d, int *star) {
    unsigned kind = fuzz_draw(d, 4);
    *star = kind == 3;
    if (kind == 0)
        return NONE;
    int n = (int)fuzz_draw(d, 31);
    if (!*star)
        return n ? n : 1;
    return fuzz_draw(d, 2) ? -n : n;
}

static void draw_value(t_draw *d, t_piece *p) {
    if (p->letter == 's')
        p->value.s = g_strings[fuzz_draw(d, POOL_SIZE(g_strings))];
    else if (p->letter == 'd' || p->letter == 'i' || p->letter == 'c')
        p->value.i = g_ints[fuzz_draw(d, POOL_SIZE(g_ints))];
    else if (*p->modifier)
        p->value.u64 = g_numbers[fuzz_draw(d, POOL_SIZE(g_numbers))];
    else
        p->value.u = (unsigned)g_numbers[fuzz_draw(d, POOL_SIZE(g_numbers))];
}

static void draw_spec(t_draw *d, t_piece *p) {
    static const char letters[] = "diuoxXsc";
    p->letter = letters[fuzz_draw(d, sizeof letters - 1)];
    for (unsigned n = fuzz_draw(d, 4), i = 0; i < n; i++) {
        char f = "#0- +"[fuzz_draw(d, 5)];
        if (!strchr(p->flags, f))
            p->flags[strlen(p->flags)] = f;
    }
    p->width = draw_count(d, &p->width_star);
    p->precision = fuzz_draw(d, 3) ? NONE : draw_count(d, &p->precision_star);
    p->modifier = g_modifiers[fuzz_draw(d, POOL_SIZE(g_modifiers))];
    for (const t_difference &diff : g_spec_differences)
        diff.mend(p);
    draw_value(d, p);
    for (const t_difference &diff : g_value_differences)
        diff.mend(p);
}

static void draw_piece(t_draw *d, t_piece *p) {
    memset(p, 0, sizeof *p);
    p->width = p->precision = NONE;
    p->modifier = "";
    unsigned kind = fuzz_draw(d, 10);
    if (kind < 3)
        p->literal = g_literals[fuzz_draw(d, POOL_SIZE(g_literals))];
    else if (kind == 3)
        p->letter = '%';
    else
        draw_spec(d, p);
}

/* ---- The call ---- */

typedef struct s_call {
    char format[FORMAT_MAX];
    t_scan scan;
    t_arg_value values[FUZZ_MAX_ARGS];
} t_call;

static void add_arg(t_call *c, t_arg type, t_arg_value v) {
    c->scan.types[c->scan.count] = type;
    c->values[c->scan.count++] = v;
}

static void add_count(t_call *c, char *at, int value, int star) {
    t_arg_value v = {};
    v.i = value;
    if (star) {
        strcat(at, "*");
        add_arg(c, ARG_COUNT, v);
    } else {
        sprintf(at + strlen(at), "%d", value);
    }
}

static t_arg value_type(const t_piece *p) {
    if (p->letter == 's')
        return ARG_STR;
    if (p->letter == 'd' || p->letter == 'i' || p->letter == 'c')
        return ARG_INT;
    return *p->modifier ? ARG_U64 : ARG_UINT;
}

static void add_piece(t_call *c, const t_piece *p) {
    char *at = c->format + strlen(c->format);
    if (p->letter == '\0') {
        strcat(at, p->literal);
        return;
    }
    strcat(at, p->letter == '%' ? "%%" : "%");
    if (p->letter == '%')
        return;
    strcat(at, p->flags);
    if (p->width != NONE)
        add_count(c, at, p->width, p->width_star);
    if (p->precision != NONE) {
        strcat(at, ".");
        add_count(c, at, p->precision, p->precision_star);
    }
    strcat(at, p->modifier);
    at[strlen(at) + 1] = '\0';
    at[strlen(at)] = p->letter;
    add_arg(c, value_type(p), p->value);
}

/* Pieces while the arguments last: at most three per specification. */
static void draw_call(t_draw *d, t_call *c) {
    memset(c, 0, sizeof *c);
    for (unsigned n = 1 + fuzz_draw(d, PIECES_MAX); n > 0 && c->scan.count + 3 <= FUZZ_MAX_ARGS;
         n--) {
        t_piece p;
        draw_piece(d, &p);
        add_piece(c, &p);
    }
}

typedef int (*t_vsnprintf)(char *buf, size_t size, const char *format, va_list ap);

/* zo_vsnprintf or the C library's vsnprintf: the same signature. */
static int call_list(t_vsnprintf f, char *buf, size_t size, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = f(buf, size, format, ap);
    va_end(ap);
    return n;
}

/* One instance of the argument lists for every call of this target: which
 * function, and into what, are values, not types. */
static int call_with_args(const t_call *c, t_vsnprintf f, char *buf, size_t size) {
    return fuzz_with_args(&c->scan, c->values, 0, [&](auto... args) {
        return call_list(f, buf, size, c->format, args...);
    });
}

enum { UNWRITTEN = 0x5a, SLACK = 16 };

static void fail(const t_call *c, size_t size, int zo_n, int libc_n, const char *zo_text,
                 const char *libc_text) {
    fprintf(stderr,
            "fuzz_libc: zo_vsnprintf differs from vsnprintf at size %zu\nformat: \"%s\"\n"
            "zo: %d \"%.*s\"\nlibc: %d \"%.*s\"\n",
            size, c->format, zo_n, (int)size, zo_text, libc_n, (int)size, libc_text);
    for (int i = 0; i < c->scan.count; i++)
        if (c->scan.types[i] == ARG_STR)
            fprintf(stderr, "argument %d: \"%s\"\n", i + 1, c->values[i].s);
        else if (c->scan.types[i] == ARG_U64)
            fprintf(stderr, "argument %d: %llu\n", i + 1, c->values[i].u64);
        else
            fprintf(stderr, "argument %d: %d\n", i + 1, c->values[i].i);
    abort();
}

static void compare_at(const t_call *c, size_t size, int null_buf) {
    char *zo_buf = (char *)malloc(size + SLACK), *libc_buf = (char *)malloc(size + SLACK);
    memset(zo_buf, UNWRITTEN, size + SLACK);
    memset(libc_buf, UNWRITTEN, size + SLACK);
    int zo_n = call_with_args(c, zo_vsnprintf, null_buf ? 0 : zo_buf, size);
    int libc_n = call_with_args(c, vsnprintf, null_buf ? 0 : libc_buf, size);
    if (zo_n != libc_n || memcmp(zo_buf, libc_buf, size + SLACK) != 0)
        fail(c, size, zo_n, libc_n, zo_buf, libc_buf);
    free(zo_buf);
    free(libc_buf);
}

static int g_stdout = -1; /* the warnings of the pairs of flags, dropped */

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_stdout = fuzz_catch_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_draw d = {0, data, size};
    t_call c;
    draw_call(&d, &c);
    int len = call_with_args(&c, vsnprintf, 0, 0);
    size_t sizes[] = {1, (size_t)len / 2, (size_t)len, (size_t)len + 1, 300};
    compare_at(&c, 0, 1);
    for (size_t s : sizes)
        compare_at(&c, s, 0);
    fuzz_reset_file(g_stdout);
    return 0;
}
