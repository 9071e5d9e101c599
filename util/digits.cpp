/* The digit writer: decimal two digits per division, the power-of-two
 * radixes by shifts, any other alphabet by the general division. */
#include "zo_digits.h"

/* The divisions form the chain each digit waits on; the two digits of a
 * pair come off it. */
static char *zo_digits_decimal(char *end, uint32_t value, const char *digits) {
    while (value >= 100) {
        uint32_t pair = value % 100;
        value /= 100;
        *--end = digits[pair % 10];
        *--end = digits[pair / 10];
    }
    if (value >= 10) {
        *--end = digits[value % 10];
        value /= 10;
    }
    *--end = digits[value];
    return end;
}

/* Decimal takes the constant division (in 32 bits when the value fits). */
char *zo_digits_unsigned(char *end, uint64_t value, const char *digits, uint32_t radix) {
    if (radix == 10 && value <= UINT32_MAX) {
        end = zo_digits_decimal(end, (uint32_t)value, digits);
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
