/* SPDX-License-Identifier: MIT */
/* The digit writer shared by the number-text functions and the formatting
 * engine: the digits of a value in an alphabet, counted first and then
 * written backwards from the end of their final place. Decimal is inline,
 * two digits per division from a table of pairs: it runs for most
 * conversions. Internal to the library, not installed. */
#ifndef ZO_DIGITS_H
#define ZO_DIGITS_H

#include <stdint.h>
#include <string.h>

/* The longest number text: 64 binary digits and a sign. */
enum { ZO_DIGITS_MAX = 65 };

/* Any alphabet, its length the radix (at least 2): writes the digits of
 * value so that they end right before end and returns where they start. */
char *zo_digits_in(char *end, uint64_t value, const char *digits, uint32_t radix);
/* How many digits value has in radix, at least 1. */
uint32_t zo_digits_count(uint64_t value, uint32_t radix);

/* "00" to "99", so one division by 100 gives two digits as one copy. */
typedef struct s_digit_pairs {
    char at[200];
} t_digit_pairs;

constexpr t_digit_pairs zo_digits_make_pairs() {
    t_digit_pairs pairs = {};
    for (int i = 0; i < 100; i++) {
        pairs.at[2 * i] = (char)('0' + i / 10);
        pairs.at[2 * i + 1] = (char)('0' + i % 10);
    }
    return pairs;
}

static constexpr t_digit_pairs g_digit_pairs = zo_digits_make_pairs();

/* 10^0 to 10^19, the largest that fits 64 bits. */
typedef struct s_powers {
    uint64_t of[20];
} t_powers;

constexpr t_powers zo_digits_make_powers() {
    t_powers p = {};
    p.of[0] = 1;
    for (int i = 1; i < 20; i++)
        p.of[i] = p.of[i - 1] * 10;
    return p;
}

static constexpr t_powers g_powers = zo_digits_make_powers();

/* The bit scans: the compiler's own instructions where it has them
 * (ZO_BIT_BUILTINS, GCC and Clang), else loops; both are tested. */
#ifndef ZO_BIT_BUILTINS
#if defined(__GNUC__) || defined(__clang__)
#define ZO_BIT_BUILTINS 1
#else
#define ZO_BIT_BUILTINS 0
#endif
#endif

/* Zero bits below the lowest one of value, which is not 0. */
static inline uint32_t zo_bits_low_zeros_loop(uint32_t value) {
    uint32_t n = 0;
    for (; (value & 1) == 0; value >>= 1)
        n++;
    return n;
}

/* Zero bits above the highest one of value, which is not 0. */
static inline uint32_t zo_bits_high_zeros_loop(uint64_t value) {
    uint32_t n = 0;
    for (; (value & ((uint64_t)1 << 63)) == 0; value <<= 1)
        n++;
    return n;
}

static inline uint32_t zo_bits_low_zeros(uint32_t value) {
#if ZO_BIT_BUILTINS
    return (uint32_t)__builtin_ctz(value);
#else
    return zo_bits_low_zeros_loop(value);
#endif
}

static inline uint32_t zo_bits_high_zeros(uint64_t value) {
#if ZO_BIT_BUILTINS
    return (uint32_t)__builtin_clzll(value);
#else
    return zo_bits_high_zeros_loop(value);
#endif
}

static inline uint32_t zo_digits_bits(uint64_t value) {
    return 64 - zo_bits_high_zeros(value | 1);
}

/* From the bit length: 1233 / 4096 is just below log10(2), so the estimate
 * is the count or one less, and one comparison settles it. Setting the low
 * bit changes no count (no power of ten is odd but 1) and gives 0 its digit. */
static inline uint32_t zo_digits_decimal_count(uint64_t value) {
    value |= 1;
    uint32_t guess = (zo_digits_bits(value) * 1233) >> 12;
    return guess + 1 - (value < g_powers.of[guess]);
}

/* In 32 bits when the value fits: the divisions by a constant are cheaper. */
template <class T> static inline char *zo_digits_pairs(char *end, T value) {
    while (value >= 100) {
        end -= 2;
        memcpy(end, &g_digit_pairs.at[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        memcpy(end, &g_digit_pairs.at[2 * value], 2);
    } else {
        *--end = (char)('0' + value);
    }
    return end;
}

/* The decimal digits of value, ending right before end. */
static inline char *zo_digits_decimal(char *end, uint64_t value) {
    if (value <= UINT32_MAX)
        return zo_digits_pairs(end, (uint32_t)value);
    return zo_digits_pairs(end, value);
}

/* The digits of a value in a radix of 1 << shift. */
static inline uint32_t zo_digits_pow2_count(uint64_t value, uint32_t shift) {
    return (zo_digits_bits(value) + shift - 1) / shift;
}

static inline char *zo_digits_pow2(char *end, uint64_t value, const char *digits, uint32_t shift) {
    uint64_t mask = ((uint64_t)1 << shift) - 1;
    do {
        *--end = digits[value & mask];
        value >>= shift;
    } while (value != 0);
    return end;
}

/* The sign a positive value takes: '+' wins over ' '. */
static inline char zo_digits_positive_sign(int plus, int space) {
    return plus ? '+' : space ? ' ' : '\0';
}

#endif
