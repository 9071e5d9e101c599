// SPDX-License-Identifier: MIT
/* Number text in a digit alphabet (its length is the radix). Each result is
 * one zeroed heap string sized by a digit count taken first: digits + 2 bytes.
 * The digits themselves come from zo_fmt_digits, which the formatting engine
 * also uses to write numbers straight into its text. */
#include "zo_format.h"

#include <string.h>

/* 0 for a radix below 2, which no division could ever end. */
size_t zo_lllen_base(int64_t value, int32_t radix) {
    if (radix < 2)
        return 0;
    size_t count = 0;
    do {
        value /= radix;
        count++;
    } while (value != 0);
    return count;
}

/* Two digits per division: the divisions form the chain each digit waits
 * on, the two digits of a pair come off it. */
static char *zo_fmt_decimal(char *end, uint32_t value, const char *digits) {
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

/* Decimal takes the constant division (in 32 bits when the value fits), the
 * power-of-two radixes the shift, any other alphabet the general division. */
char *zo_fmt_digits(char *end, uint64_t value, const char *digits, uint32_t radix) {
    if (radix == 10 && value <= UINT32_MAX) {
        end = zo_fmt_decimal(end, (uint32_t)value, digits);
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

static char zo_sign_char(int64_t value, const t_fmt *record) {
    if (value < 0)
        return '-';
    if (record && zo_fmt_has_flag(record, '+'))
        return '+';
    return record && zo_fmt_has_flag(record, ' ') ? ' ' : '\0';
}

/* The magnitude is taken in unsigned arithmetic, so INT64_MIN converts; zero
 * gets no sign, whatever the flags. */
char *zo_fmt_signed_digits(char *end, int64_t value, const char *digits, uint32_t radix,
                           const t_fmt *record) {
    if (value == 0) {
        *--end = digits[0];
        return end;
    }
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    char *start = zo_fmt_digits(end, magnitude, digits, radix);
    char sign = zo_sign_char(value, record);
    if (sign)
        *--start = sign;
    return start;
}

/* digits + 2 zeroed bytes: room for a sign and the terminator. */
static char *zo_number_text(const char *start, const char *end, size_t digits) {
    char *s = zo_strnew(digits + 1);
    memcpy(s, start, (size_t)(end - start));
    return s;
}

/* The alphabet needs two characters at least, else the result is empty. */
char *zo_lltoa_base(int64_t value, const char *digits, const t_fmt *record) {
    int32_t radix = (int32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    char buf[ZO_FMT_NUMBER_MAX];
    char *end = buf + sizeof buf;
    char *start = zo_fmt_signed_digits(end, value, digits, (uint32_t)radix, record);
    return zo_number_text(start, end, zo_lllen_base(value, radix));
}

char *zo_ulltoa_base(uint64_t value, const char *digits) {
    uint32_t radix = (uint32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    char buf[ZO_FMT_NUMBER_MAX];
    char *end = buf + sizeof buf;
    char *start = zo_fmt_digits(end, value, digits, radix);
    return zo_number_text(start, end, (size_t)(end - start));
}

char *zo_uitoa_base(uint32_t value, const char *digits) {
    return zo_ulltoa_base(value, digits);
}
