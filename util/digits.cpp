/* The digit writer: decimal two digits per division from a table of pairs,
 * the power-of-two radixes by shifts, any other alphabet by the general
 * division. */
#include "zo_digits.h"

#include <string.h>

/* "00" to "99", so one division by 100 gives two digits as one copy. */
typedef struct s_digit_pairs {
    char at[200];
} t_digit_pairs;

static constexpr t_digit_pairs zo_digits_make_pairs() {
    t_digit_pairs pairs = {};
    for (int i = 0; i < 100; i++) {
        pairs.at[2 * i] = (char)('0' + i / 10);
        pairs.at[2 * i + 1] = (char)('0' + i % 10);
    }
    return pairs;
}

static constexpr t_digit_pairs g_digit_pairs = zo_digits_make_pairs();

/* The pairs hold the usual digits; any other ten-letter alphabet takes the
 * general division. */
static int zo_digits_are_decimal(const char *digits) {
    return memcmp(digits, "0123456789", 10) == 0;
}

/* In 32 bits when the value fits: the divisions by a constant are cheaper. */
template <class T> static char *zo_digits_decimal(char *end, T value) {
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

/* Decimal takes the constant division (in 32 bits when the value fits). */
char *zo_digits_unsigned(char *end, uint64_t value, const char *digits, uint32_t radix) {
    if (radix == 10 && zo_digits_are_decimal(digits)) {
        if (value <= UINT32_MAX)
            end = zo_digits_decimal(end, (uint32_t)value);
        else
            end = zo_digits_decimal(end, value);
    } else if (radix == 10) {
        do {
            *--end = digits[value % 10];
            value /= 10;
        } while (value != 0);
    } else if ((radix & (radix - 1)) == 0) {
        unsigned shift = (unsigned)__builtin_ctz(radix);
        do {
            *--end = digits[value & (radix - 1)];
            value >>= shift;
        } while (value != 0);
    } else {
        do {
            *--end = digits[value % radix];
            value /= radix;
        } while (value != 0);
    }
    return end;
}

/* The magnitude is taken in unsigned arithmetic, so INT64_MIN converts. */
char *zo_digits_signed(char *end, int64_t value, const char *digits, uint32_t radix,
                       char positive_sign) {
    if (value == 0) {
        *--end = digits[0];
        return end;
    }
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    char *start = zo_digits_unsigned(end, magnitude, digits, radix);
    char sign = value < 0 ? '-' : positive_sign;
    if (sign)
        *--start = sign;
    return start;
}
