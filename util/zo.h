/* SPDX-License-Identifier: MIT */
/* libzo: formatted output with colour tags, heap strings, descriptor output
 * and number text. Usable from C and C++; link with -lzo (libzo.a or libzo.so). */
#ifndef ZO_H
#define ZO_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

/* Marks a function of the caller's own that takes a format: parameter
 * fmt_index (from 1) is the format, its arguments start at parameter
 * first_arg, 0 when they come as a va_list. zo-check then checks its calls
 * as it checks zo_printf's. Clang keeps the mark in the program's syntax
 * tree; other compilers see nothing. */
#if defined(__clang__)
#define ZO_FORMAT_TEXT_(x) #x
#define ZO_FORMAT(fmt_index, first_arg)                                                            \
    __attribute__((                                                                                \
        annotate("zo_format " ZO_FORMAT_TEXT_(fmt_index) " " ZO_FORMAT_TEXT_(first_arg))))
#else
#define ZO_FORMAT(fmt_index, first_arg)
#endif

/* GCC's and Clang's marks, to nothing for a compiler that knows neither. */
#if defined(__GNUC__) || defined(__clang__)
#define ZO_NORETURN __attribute__((noreturn))
#else
#define ZO_NORETURN
#endif

/* Conversions for a type whose width depends on the target, the way
 * <inttypes.h> spells them: zo_printf("%" ZO_PRIuSIZE " items", n). In this
 * language 'l' reads 64 bits and no modifier 32, whatever a long is; a
 * signed 64-bit value has no conversion (use zo_lltoa_base). */
#define ZO_PRIu64 "lu"
#define ZO_PRIx64 "lx"
#if SIZE_MAX > 0xffffffffu
#define ZO_PRIuSIZE "lu"
#define ZO_PRIxSIZE "lx"
#else
#define ZO_PRIuSIZE "u"
#define ZO_PRIxSIZE "x"
#endif
#if UINTPTR_MAX > 0xffffffffu
#define ZO_PRIuPTR "lu"
#define ZO_PRIxPTR "lx"
#define ZO_PRIp    "lp" /* a pointer's every bit */
#else
#define ZO_PRIuPTR "u"
#define ZO_PRIxPTR "x"
#define ZO_PRIp    "p"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library is built with hidden visibility: these are the names it shows. */
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC visibility push(default)
#endif

/* One parsed conversion specification; its fields are internal to the library. */
typedef struct s_fmt t_fmt;

/* Memory. Allocation failure never returns: it ends the process. */
void zo_bzero(void *p, size_t n);
void *zo_malloc(size_t n);   /* new block of n bytes, caller frees with zo_memdel */
void *zo_memalloc(size_t n); /* new zeroed block of n bytes, caller frees with zo_memdel */
void *zo_memcpy(void *dst, const void *src, size_t n);
void zo_memdel(void **ap);
char *zo_realloc(char *s, int n); /* new zeroed n-byte block (1 if n <= 0) holding what of
                                     s fits with a terminator; frees s */

/* Reading decimal text. */
int zo_isdigit(int c); /* the digit character itself, or 0 */
int zo_atoi(const char *s);

/* Strings. In-place functions never test the destination's capacity. */
char *zo_strcat(char *dst, const char *src);
char *zo_strcatf(char *dst, const char *src); /* prepends src */
char *zo_strchr(const char *s, int c);
int zo_strcmp(const char *a, const char *b);
char *zo_strcpy(char *dst, const char *src);
void zo_strdel(char **as);
char *zo_strdup(const char *s); /* new heap string, caller releases with zo_strdel */
int zo_strequ(const char *a, const char *b);
/* new heap string, caller releases with zo_strdel */
char *zo_strjoin(const char *a, const char *b);
size_t zo_strlen(const char *s);
char *zo_strncat(char *dst, const char *src, size_t n);
int zo_strncmp(const char *a, const char *b, int n);
/* new zeroed heap string of n + 1 bytes, caller releases with zo_strdel */
char *zo_strnew(size_t n);
char *zo_strrev(char *s);

/* Descriptor output, unbuffered. */
int zo_putchar_fd(int c, int fd);
int zo_putchar(int c);
void zo_putstr_fd(const char *s, int fd);
void zo_putstr(const char *s);
void zo_putendl_fd(const char *s, int fd);
void zo_putendl(const char *s);
void zo_putnbr_loop(int64_t n, int base, int fd);
void zo_putnbr_fd(int64_t n, int fd);
void zo_putnbr(int64_t n);
void zo_putnbr_hex_fd(int64_t n, int fd);
void zo_putnbr_hex(int64_t n);

/* Number text in a digit alphabet; each result is a new heap string,
 * caller releases with zo_strdel. */
size_t zo_lllen_base(int64_t value, int32_t radix);
char *zo_lltoa_base(int64_t value, const char *digits, const t_fmt *record);
char *zo_uitoa_base(uint32_t value, const char *digits);
char *zo_ulltoa_base(uint64_t value, const char *digits);

/* Formatted output. Each returns the text's length in bytes, or -1 with errno
 * set: EOVERFLOW when it would not fit an int, EINVAL for a null format or
 * place, the write's error when the text could not be written whole. */
int zo_printf(const char *format, ...);
int zo_dprintf(int fd, const char *format, ...);
int zo_asprintf(char **ret, const char *format, ...); /* *ret: new heap string, caller
                                                          releases with zo_strdel */
int zo_vdprintf(int fd, const char *format, va_list ap);
int zo_vasprintf(char **ret, const char *format, va_list ap); /* as zo_asprintf */
int zo_vprintf(const char *format, va_list ap);
/* At most size - 1 bytes and a terminator in buf (null when size is 0);
 * returns the whole text's length. No heap; usable in a signal handler. */
int zo_snprintf(char *buf, size_t size, const char *format, ...);
int zo_vsnprintf(char *buf, size_t size, const char *format, va_list ap);
void zo_usage(const char *synopsis, ...) ZO_NORETURN;
/* *result: a new heap string when the step adds text; the old one stays the
 * caller's too, each released with zo_strdel */
int zo_fmtcalc(char **result, const char **cursor, va_list *ap);

/* Engine steps, callable on their own. */
t_fmt *zo_fmt_init(void); /* new record, caller frees with zo_memdel */
t_fmt *zo_printf_parse(const char **cursor, va_list *ap); /* new record, as zo_fmt_init */
void zo_fmt_print(const t_fmt *record);
void zo_fmt_validate_mod(t_fmt *r);
void zo_fmt_validate_flags(t_fmt *r);
void zo_fmt_simplify(t_fmt *r);
int zo_fmt_validate_conv(t_fmt *r);
void zo_fmt_error_conv(int c);
void zo_fmt_error_mod_conv(const char *modifier, int c);
void zo_fmt_error_flag_conv(int flag, int c);
void zo_fmt_error_flag_flag(int ignored, int present);
char *zo_transform(t_fmt *r, va_list *ap); /* new heap string, caller releases with zo_strdel */
/* The four converters: each returns a new heap string, caller releases with zo_strdel. */
char *zo_signed_conversion(t_fmt *r, va_list *ap);
char *zo_unsigned_conversion(t_fmt *r, va_list *ap);
char *zo_char_conversion(t_fmt *r, va_list *ap);
char *zo_str_conversion(t_fmt *r, va_list *ap);
void zo_pad_left(char *text, const t_fmt *r);
void zo_pad_right(char *text, const t_fmt *r);
void zo_pad_sharp_o(char *text, const t_fmt *r);
void zo_pad_sharp_xb(char *text, const t_fmt *r);
/* On a tag, *result: a new heap string; the old one stays the caller's too,
 * each released with zo_strdel */
void zo_printf_color(char **result, const char **cursor, va_list *ap);

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif
