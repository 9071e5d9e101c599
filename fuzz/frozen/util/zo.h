/* SPDX-License-Identifier: MIT */
/* libzo: formatted output with colour tags, heap strings, descriptor output
 * and number text. Usable from C and C++; link with libzo.a. */
#ifndef ZO_H
#define ZO_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One parsed conversion specification; defined in the engine's private header. */
typedef struct s_fmt t_fmt;

/* Memory. Allocation failure never returns: it ends the process. */
int zo_isdigit(int c);
void zo_bzero(void *p, size_t n);
void *zo_malloc(size_t n);   /* new block of n bytes, caller frees with zo_memdel */
void *zo_memalloc(size_t n); /* new zeroed block of n bytes, caller frees with zo_memdel */
void *zo_memcpy(void *dst, const void *src, size_t n);
void zo_memdel(void **ap);
char *zo_realloc(char *s, int n); /* new zeroed n-byte block (1 if n <= 0) holding what of
                                     s fits with a terminator; frees s */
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
 * set to EOVERFLOW when it would not fit an int. */
int zo_printf(const char *format, ...);
int zo_dprintf(int fd, const char *format, ...);
int zo_asprintf(char **ret, const char *format, ...); /* *ret: new heap string, caller
                                                          releases with zo_strdel */
int zo_vdprintf(int fd, const char *format, va_list ap);
int zo_vasprintf(char **ret, const char *format, va_list ap); /* as zo_asprintf */
void zo_usage(const char *synopsis, ...) __attribute__((noreturn));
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
char *zo_signed_conversion(t_fmt *r, va_list *ap);
char *zo_unsigned_conversion(t_fmt *r, va_list *ap);
char *zo_char_conversion(t_fmt *r, va_list *ap);
char *zo_str_conversion(t_fmt *r, va_list *ap);
void zo_pad_left(char *text, const t_fmt *r);
void zo_pad_right(char *text, const t_fmt *r);
void zo_pad_sharp_o(char *text, const t_fmt *r);
void zo_pad_sharp_xb(char *text, const t_fmt *r);
void zo_printf_color(char **result, const char **cursor, va_list *ap);

#ifdef __cplusplus
}
#endif

#endif
