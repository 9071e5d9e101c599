// SPDX-License-Identifier: MIT
// Number text: digits and sign in any alphabet, checked against the C
// library's printf where it agrees, and the one-block sizing of each result.
#include "malloc_shim.h"
#include "records.h"
#include "zo_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The length of an alphabet sets the radix, so each constant chooses both the base and the
// characters. With the eight characters of k_oct, 8 comes out as "10".
const char *const k_dec = "0123456789";
const char *const k_oct = "01234567";
const char *const k_hex = "0123456789abcdef";
const char *const k_hex_up = "0123456789ABCDEF";
const char *const k_bin = "01";

// Takes ownership of the heap string.
std::string take(char *s) {
    // A null result becomes the text "(null)", so a failed call shows as an ordinary mismatch;
    // building a std::string from a null pointer is undefined. The copy has to be made before
    // zo_strdel releases the characters.
    std::string out = s ? s : "(null)";
    zo_strdel(&s);
    return out;
}

// Reference for base 2, built from shifts alone so that it shares nothing with the code under
// test. The lowest bit is taken first and each new one goes in front: 5 gives "1", "01", "101".
// Testing v after the body lets 0 yield "0" and not an empty string.
std::string binary_of(uint64_t v) {
    std::string s;
    do {
        s.insert(s.begin(), char('0' + (v & 1)));
        v >>= 1;
    } while (v);
    return s;
}

TEST(ZoLllenBase, DigitCountWithoutSign) {
    // Signs are left out of the count, so -999 and 999 both want 3. INT64_MIN has magnitude 2^63,
    // which takes 64 digits in base 2. A radix below 2 cannot express a number and wants 0.
    const struct {
        int64_t v;
        int32_t radix;
        size_t want;
    } cases[] = {
        {0,         10, 1 },
        {9,         10, 1 },
        {999,       10, 3 },
        {-999,      10, 3 },
        {1000,      10, 4 },
        {-1000,     10, 4 },
        {INT64_MAX, 10, 19},
        {INT64_MIN, 10, 19},
        {255,       16, 2 },
        {256,       16, 3 },
        {INT64_MIN, 2,  64},
        {-1,        2,  1 },
        {42,        1,  0 },
        {42,        0,  0 },
        {42,        -3, 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(zo_lllen_base(c.v, c.radix), c.want) << c.v << " radix " << c.radix;
}

struct t_signed_case {
    int64_t v;
    const char *flags; // null: no record at all
    const char *want;
};

// Zero takes no sign even with '+' or ' ', which differs from printf. When both flags are present
// '+' wins in either order, and a minus sign stays whatever the flags are. The flags '#', '0' and
// '-' leave the digits alone here, since they concern the field and not the number.
const t_signed_case g_signed_cases[] = {
    {0,         "",      "0"                   },
    {0,         "+",     "0"                   },
    {0,         " ",     "0"                   },
    {0,         "+ ",    "0"                   },
    {42,        "",      "42"                  },
    {42,        "+",     "+42"                 },
    {42,        " ",     " 42"                 },
    {42,        "+ ",    "+42"                 },
    {42,        " +",    "+42"                 },
    {42,        "#0-",   "42"                  },
    {42,        "0+",    "+42"                 },
    {-42,       "",      "-42"                 },
    {-42,       "+",     "-42"                 },
    {-42,       " ",     "-42"                 },
    {42,        nullptr, "42"                  },
    {-42,       nullptr, "-42"                 },
    {INT64_MIN, "",      "-9223372036854775808"},
    {INT64_MIN, "+",     "-9223372036854775808"},
    {INT64_MAX, "+",     "+9223372036854775807"},
    {INT32_MIN, "",      "-2147483648"         },
};

TEST(ZoLltoaBase, DecimalWithSignRules) {
    for (const t_signed_case &c : g_signed_cases) {
        t_fmt r = record_with(c.flags ? c.flags : "");
        // A null flags entry passes a null record, to show that it acts like a record without
        // flags. The record r is still built, from "", but goes unused in that case.
        std::string got = take(zo_lltoa_base(c.v, k_dec, c.flags ? &r : nullptr));
        EXPECT_EQ(got, c.want) << c.v << " flags [" << (c.flags ? c.flags : "null") << "]";
    }
}

// Values around every power of the radix, the extremes and their neighbours.
std::vector<int64_t> interesting_values() {
    // The extremes are listed by hand because the loops below stop short of 2^63.
    std::vector<int64_t> v = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1, INT32_MIN};
    // An unsigned p can step from 2^62 to 2^63 without signed overflow, and the loop ends there.
    // The largest power used is thus 2^62, so p + d and its negation both fit in int64_t. Small
    // powers produce duplicates, which do no harm.
    for (uint64_t p = 1; p <= UINT64_MAX / 2; p *= 2)
        for (int64_t d : {-1, 0, 1})
            for (int64_t s : {1, -1})
                v.push_back(s * (static_cast<int64_t>(p) + d));
    // Dividing the limit keeps p *= 10 in range: the last pass has p at 10^17, and the final step
    // to 10^18 still fits.
    for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10)
        for (int64_t d : {-1, 0, 1})
            v.push_back(p + d), v.push_back(-(p + d));
    return v;
}

TEST(ZoLltoaBase, AgreesWithPrintfInEveryUsedBase) {
    t_fmt plus = record_with("+");
    for (int64_t v : interesting_values()) {
        char want[80];
        snprintf(want, sizeof want, "%" PRId64, v);
        ASSERT_EQ(take(zo_lltoa_base(v, k_dec, nullptr)), want);
        snprintf(want, sizeof want, "%+" PRId64, v);
        // The one place where the expected text departs from printf, which writes "+0" for zero.
        ASSERT_EQ(take(zo_lltoa_base(v, k_dec, &plus)), v == 0 ? "0" : want);
        // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN, where 0 -
        // 2^63 wraps to 2^63; -v would overflow.
        uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        const char *sign = v < 0 ? "-" : "";
        // printf's hex and octal conversions would show a negative value as its two's complement,
        // so the sign is printed separately before the magnitude: -255 must read "-ff".
        snprintf(want, sizeof want, "%s%" PRIx64, sign, mag);
        ASSERT_EQ(take(zo_lltoa_base(v, k_hex, nullptr)), want);
        snprintf(want, sizeof want, "%s%" PRIX64, sign, mag);
        ASSERT_EQ(take(zo_lltoa_base(v, k_hex_up, nullptr)), want);
        snprintf(want, sizeof want, "%s%" PRIo64, sign, mag);
        ASSERT_EQ(take(zo_lltoa_base(v, k_oct, nullptr)), want);
        ASSERT_EQ(take(zo_lltoa_base(v, k_bin, nullptr)), sign + binary_of(mag));
    }
}

TEST(ZoUnsignedToa, AgreesWithPrintfInEveryUsedBase) {
    for (int64_t s : interesting_values()) {
        uint64_t v = static_cast<uint64_t>(s);
        // Keeps the low 32 bits, so one list serves both widths: -1 becomes UINT32_MAX, while
        // INT64_MIN becomes 0.
        uint32_t v32 = static_cast<uint32_t>(v);
        char want[80];
        snprintf(want, sizeof want, "%" PRIu64, v);
        ASSERT_EQ(take(zo_ulltoa_base(v, k_dec)), want);
        snprintf(want, sizeof want, "%" PRIx64, v);
        ASSERT_EQ(take(zo_ulltoa_base(v, k_hex)), want);
        snprintf(want, sizeof want, "%" PRIo64, v);
        ASSERT_EQ(take(zo_ulltoa_base(v, k_oct)), want);
        ASSERT_EQ(take(zo_ulltoa_base(v, k_bin)), binary_of(v));
        snprintf(want, sizeof want, "%" PRIu32, v32);
        ASSERT_EQ(take(zo_uitoa_base(v32, k_dec)), want);
        snprintf(want, sizeof want, "%" PRIX32, v32);
        ASSERT_EQ(take(zo_uitoa_base(v32, k_hex_up)), want);
        ASSERT_EQ(take(zo_uitoa_base(v32, k_bin)), binary_of(v32));
    }
}

TEST(ZoUnsignedToa, NamedValues) {
    EXPECT_EQ(take(zo_uitoa_base(UINT32_MAX, k_hex)), "ffffffff");
    EXPECT_EQ(take(zo_uitoa_base(UINT32_MAX, k_dec)), "4294967295");
    EXPECT_EQ(take(zo_uitoa_base(5, k_bin)), "101");
    EXPECT_EQ(take(zo_uitoa_base(8, k_oct)), "10");
    EXPECT_EQ(take(zo_uitoa_base(255, k_hex_up)), "FF");
    EXPECT_EQ(take(zo_uitoa_base(0, k_dec)), "0");
    EXPECT_EQ(take(zo_ulltoa_base(0, k_hex)), "0");
    EXPECT_EQ(take(zo_ulltoa_base(UINT64_MAX, k_hex)), "ffffffffffffffff");
    EXPECT_EQ(take(zo_ulltoa_base(UINT64_MAX, k_dec)), "18446744073709551615");
}

// The digit of value d is the alphabet's character at d, whatever it is.
TEST(NumberText, AnyAlphabetIsUsedPositionally) {
    // 6 is 110 in base 2, hence "bba". Two lines down, 7 is 21 in base 3, hence "-zy" for -7.
    EXPECT_EQ(take(zo_ulltoa_base(6, "ab")), "bba");
    EXPECT_EQ(take(zo_uitoa_base(0, "xyz")), "x");
    EXPECT_EQ(take(zo_lltoa_base(-7, "xyz", nullptr)), "-zy");
    EXPECT_EQ(take(zo_lltoa_base(0, "ab", nullptr)), "a");
    // Ten letters other than the usual digits: not the decimal pairs.
    EXPECT_EQ(take(zo_uitoa_base(1234567890, "abcdefghij")), "bcdefghija");
    // Each digit d maps to 9 - d, so the leading 18446 reads 81553.
    EXPECT_EQ(take(zo_ulltoa_base(UINT64_MAX, "9876543210")), "81553255926290448384");
    // Differs from the usual digits only in its last character, where 9 is written as '8'. A
    // decimal shortcut chosen by length or by the first characters alone would print "-905".
    EXPECT_EQ(take(zo_lltoa_base(-905, "0123456788", nullptr)), "-805");
}

TEST(NumberText, AlphabetBelowTwoCharactersGivesEmptyString) {
    // The cast gives the list a single element type; a bare nullptr would stop its deduction.
    for (const char *alphabet : {"", "0", static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(take(zo_lltoa_base(42, alphabet, nullptr)), "");
        EXPECT_EQ(take(zo_uitoa_base(42, alphabet)), "");
        EXPECT_EQ(take(zo_ulltoa_base(42, alphabet)), "");
    }
}

// One allocation per result, digit count + 2 bytes, zero past the text.
TEST(NumberText, OneBlockOfDigitsPlusTwo) {
    const struct {
        const char *name;
        // Lambdas without captures convert to plain function pointers, which delays each call
        // until the loop has started the allocation watch.
        char *(*make)();
        size_t digits;
    } cases[] = {
        {"lltoa 0",    [] { return zo_lltoa_base(0, k_dec, nullptr); },         1 },
        {"lltoa -42",  [] { return zo_lltoa_base(-42, k_dec, nullptr); },       2 },
        {"lltoa min",  [] { return zo_lltoa_base(INT64_MIN, k_dec, nullptr); }, 19},
        {"lltoa bin",  [] { return zo_lltoa_base(INT64_MIN, k_bin, nullptr); }, 64},
        {"uitoa max",  [] { return zo_uitoa_base(UINT32_MAX, k_hex); },         8 },
        {"uitoa 0",    [] { return zo_uitoa_base(0, k_oct); },                  1 },
        {"ulltoa max", [] { return zo_ulltoa_base(UINT64_MAX, k_bin); },        64},
        {"ulltoa 999", [] { return zo_ulltoa_base(999, k_dec); },               3 },
    };
    for (const auto &c : cases) {
        // Nothing but the conversion may run between start and stop, or allocations made by the
        // test itself would be counted.
        malloc_watch_start();
        char *s = c.make();
        t_malloc_watch w = malloc_watch_stop();
        // Fatal on a mismatch, because sizes[0] describes the result only when exactly one
        // allocation took place.
        ASSERT_EQ(w.calls, 1) << c.name;
        // The two extra bytes hold a sign and the terminator. "-42" fills its 4 bytes exactly,
        // while "0" leaves one spare byte in its 3.
        EXPECT_EQ(w.sizes[0], c.digits + 2) << c.name;
        size_t len = strlen(s);
        // Starts at the terminator and covers the spare byte when there is no sign. The raw block
        // is needed for this, so take() cannot be used.
        for (size_t i = len; i < c.digits + 2; i++)
            EXPECT_EQ(s[i], 0) << c.name << " byte " << i;
        zo_strdel(&s);
    }
}

} // namespace
