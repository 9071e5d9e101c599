/* Number text in a digit alphabet (its length is the radix). Each result is
 * one zeroed heap string sized by a digit count taken first: digits + 2 bytes. */
#include "zo_format.h"

static size_t zo_ulllen_base(uint64_t value, uint64_t radix) {
    size_t count = 1;
    while (value >= radix) {
        value /= radix;
        count++;
    }
    return count;
}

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

static int zo_has_flag(const t_fmt *record, char flag) {
    if (!record)
        return 0;
    for (size_t i = 0; i < sizeof record->flags && record->flags[i]; i++)
        if (record->flags[i] == flag)
            return 1;
    return 0;
}

static char zo_sign_char(int64_t value, const t_fmt *record) {
    if (value < 0)
        return '-';
    if (zo_has_flag(record, '+'))
        return '+';
    return zo_has_flag(record, ' ') ? ' ' : '\0';
}

/* Never negates the value, so INT64_MIN converts; zero gets no sign. The
 * alphabet needs two characters at least, else the result is empty. */
char *zo_lltoa_base(int64_t value, const char *digits, const t_fmt *record) {
    int32_t radix = (int32_t)zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    char *s = zo_strnew(zo_lllen_base(value, radix) + 1);
    if (value == 0) {
        s[0] = digits[0];
        return s;
    }
    char sign = zo_sign_char(value, record);
    size_t i = 0;
    for (; value != 0; value /= radix) {
        int64_t rem = value % radix;
        s[i++] = digits[rem < 0 ? -rem : rem];
    }
    s[i] = sign;
    return zo_strrev(s);
}

char *zo_ulltoa_base(uint64_t value, const char *digits) {
    uint64_t radix = zo_strlen(digits);
    if (radix < 2)
        return zo_strnew(0);
    char *s = zo_strnew(zo_ulllen_base(value, radix) + 1);
    size_t i = 0;
    do {
        s[i++] = digits[value % radix];
        value /= radix;
    } while (value != 0);
    return zo_strrev(s);
}

char *zo_uitoa_base(uint32_t value, const char *digits) {
    return zo_ulltoa_base(value, digits);
}
