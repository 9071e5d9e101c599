/* The digit writer shared by the number-text functions and the formatting
 * engine: digits of a value in an alphabet, written backwards from the end
 * of a caller's buffer. Internal to the library, not installed. */
#ifndef ZO_DIGITS_H
#define ZO_DIGITS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The longest number text: 64 binary digits and a sign. */
enum { ZO_DIGITS_MAX = 65 };

/* Each writes in front of end and returns where the text starts. The
 * alphabet's length is the radix, at least 2. */
char *zo_digits_unsigned(char *end, uint64_t value, const char *digits, uint32_t radix);

/* '-' for a negative value, positive_sign (or nothing for '\0') in front of
 * a positive one, never a sign on zero. INT64_MIN converts. */
char *zo_digits_signed(char *end, int64_t value, const char *digits, uint32_t radix,
                       char positive_sign);

/* The sign a positive value takes: '+' wins over ' '. */
static inline char zo_digits_positive_sign(int plus, int space) {
    return plus ? '+' : space ? ' ' : '\0';
}

#ifdef __cplusplus
}
#endif

#endif
