/* Number text in a digit alphabet (its length is the radix). The digits are
 * written first, by the digit writer the formatting engine also uses, and
 * then counted: each result is one zeroed heap string of that count + 2
 * bytes, room for a sign and the terminator. */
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

/* digits + 2 zeroed bytes: room for a sign and the terminator. */
static char *zo_number_text(const char *start, const char *end, size_t digits) {
    char *s = zo_strnew(digits + 1);
    memcpy(s, start, (size_t)(end - start));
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

/* The alphabet needs two characters at least, else the result is empty. */
char *zo_lltoa_base(int64_t value, const char *digits, const t_fmt *record) {
    int32_t radix = (int32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    char buf[ZO_DIGITS_MAX];
    char *end = buf + sizeof buf;
    char *start = zo_digits_signed(end, value, digits, (uint32_t)radix, zo_record_sign(record));
    return zo_number_text(start, end, zo_lllen_base(value, radix));
}

char *zo_ulltoa_base(uint64_t value, const char *digits) {
    uint32_t radix = (uint32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    char buf[ZO_DIGITS_MAX];
    char *end = buf + sizeof buf;
    char *start = zo_digits_unsigned(end, value, digits, radix);
    return zo_number_text(start, end, (size_t)(end - start));
}

char *zo_uitoa_base(uint32_t value, const char *digits) {
    return zo_ulltoa_base(value, digits);
}
