// SPDX-License-Identifier: MIT
/* The digit writer's general side: counting in any radix, and any alphabet,
 * the power-of-two radixes by shifts and the others by division. Decimal
 * digits are inline in zo_digits.h. */
#include "zo_digits.h"

uint32_t zo_digits_count(uint64_t value, uint32_t radix) {
    if (radix == 10)
        return zo_digits_decimal_count(value);
    if ((radix & (radix - 1)) == 0)
        return zo_digits_pow2_count(value, zo_bits_low_zeros(radix));
    uint32_t count = 1;
    while (value >= radix) {
        value /= radix;
        count++;
    }
    return count;
}

char *zo_digits_in(char *end, uint64_t value, const char *digits, uint32_t radix) {
    if ((radix & (radix - 1)) == 0)
        return zo_digits_pow2(end, value, digits, zo_bits_low_zeros(radix));
    do {
        *--end = digits[value % radix];
        value /= radix;
    } while (value != 0);
    return end;
}
