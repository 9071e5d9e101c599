// SPDX-License-Identifier: MIT
/* Number text in a digit alphabet (its length is the radix). The digits are
 * counted first, then written backwards from their end by the digit writers
 * the formatting engine shares (zo_digits.h): each result is one zeroed
 * heap string of that count + 2 bytes, room for a sign and the terminator,
 * or the empty string for an alphabet too short to count in. */
#include "zo_digits.h"
#include "zo_record.h"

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

/* The alphabet of the decimal conversions takes the pair table. */
static int zo_number_is_decimal(const char *digits, uint32_t radix) {
    return radix == 10 && memcmp(digits, "0123456789", 10) == 0;
}

/* The digits straight into their place, ending at end. */
static void zo_number_digits(char *end, uint64_t value, const char *digits, uint32_t radix) {
    if (zo_number_is_decimal(digits, radix))
        zo_digits_decimal(end, value);
    else
        zo_digits_in(end, value, digits, radix);
}

/* The count digits of value, behind sign when there is one, in a zeroed heap string of
 * count + 2 bytes: room for a sign and the terminator. */
static char *zo_number_text(uint64_t value, const char *digits, uint32_t radix, size_t count,
                            char sign) {
    char *s = zo_strnew(count + 1);
    size_t at = 0;
    if (sign)
        s[at++] = sign;
    zo_number_digits(s + at + count, value, digits, radix);
    return s;
}

/* A neutralised flag reads '.', so it is simply absent here. */
static int zo_record_has_flag(const t_fmt *r, char flag) {
    for (size_t i = 0; i < sizeof r->flags && r->flags[i]; i++)
        if (r->flags[i] == flag)
            return 1;
    return 0;
}

/* The sign of a positive value from the record's flags; a null record has
 * none. */
static char zo_record_sign(const t_fmt *record) {
    if (!record)
        return '\0';
    return zo_digits_positive_sign(zo_record_has_flag(record, '+'),
                                   zo_record_has_flag(record, ' '));
}

/* The alphabet needs two characters at least, else the result is empty. The
 * magnitude is taken in unsigned arithmetic, so INT64_MIN converts; zero
 * takes no sign. */
char *zo_lltoa_base(int64_t value, const char *digits, const t_fmt *record) {
    int32_t radix = (int32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    char sign = value < 0 ? '-' : value == 0 ? '\0' : zo_record_sign(record);
    return zo_number_text(magnitude, digits, (uint32_t)radix, zo_lllen_base(value, radix), sign);
}

char *zo_ulltoa_base(uint64_t value, const char *digits) {
    uint32_t radix = (uint32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    return zo_number_text(value, digits, radix, zo_digits_count(value, radix), '\0');
}

char *zo_uitoa_base(uint32_t value, const char *digits) {
    return zo_ulltoa_base(value, digits);
}
