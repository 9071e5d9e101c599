// SPDX-License-Identifier: MIT
/* Random formats built from the pieces of the format language, with the
 * edges it has to survive: repeated and conflicting flags, '*' fields,
 * overflowing widths, unknown modifiers and letters, broken colour tags, long
 * literal runs and a specification cut short by the end of the format. */
#include "fuzz_gen.h"

#include "fuzz_model.h"

#include <string.h>

typedef struct s_out {
    uint8_t *at;
    uint8_t *end; /* one past the last byte a piece may take */
} t_out;

/* splitmix64: every seed gives its own full-period sequence. */
static uint64_t next(uint64_t *state) {
    uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static unsigned next_byte(t_draw *d) {
    if (d->left == 0)
        return 0;
    d->left--;
    return *d->bytes++;
}

unsigned fuzz_draw(t_draw *d, unsigned n) {
    if (!d->bytes)
        return (unsigned)(next(&d->state) % n);
    unsigned v = next_byte(d);
    if (n > 256)
        v = v << 8 | next_byte(d);
    return v % n;
}

static const char *pick(t_draw *d, const char *const *pool, unsigned n) {
    return pool[fuzz_draw(d, n)];
}

#define PICK_FROM(d, pool) pick(d, pool, sizeof pool / sizeof pool[0])

static void put(t_out *o, const char *s) {
    while (*s && o->at < o->end)
        *o->at++ = (uint8_t)*s++;
}

static void put_byte(t_out *o, unsigned c) {
    if (o->at < o->end)
        *o->at++ = (uint8_t)c;
}

static void put_number(t_out *o, uint64_t n) {
    char digits[24];
    char *p = digits + sizeof digits;
    *--p = '\0';
    do {
        *--p = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    put(o, p);
}

static const char *const g_literals[] = {"a",  "hello ", "==", "\n", " ",        "}",
                                         "\t", "x}y",    "0",  "-",  "\xc3\xa9", "bytes: ["};

/* Any byte but the terminator; '%' only where a mistake may follow. */
static unsigned literal_byte(t_draw *d, int mode) {
    unsigned c = 1 + fuzz_draw(d, 255);
    return mode == FUZZ_GEN_CLEAN && c == '%' ? '%' + 1 : c;
}

static void put_literal(t_draw *d, int mode, t_out *o) {
    unsigned kind = fuzz_draw(d, 16);
    if (kind < 12) {
        put(o, PICK_FROM(d, g_literals));
        return;
    }
    /* a long run now and then: a text past the first room of every entry */
    unsigned n = kind < 15 ? 1 + fuzz_draw(d, 8) : 64 + fuzz_draw(d, 400);
    for (; n > 0; n--)
        put_byte(o, literal_byte(d, mode));
}

/* Plain, '*', long, or past INT_MAX (the whole call then fails). */
static void put_count(t_draw *d, t_out *o) {
    static const char *const overflowing[] = {"2147483648", "99999999999", "4294967296",
                                              "000000000002147483648"};
    unsigned kind = fuzz_draw(d, 100);
    if (kind < 70)
        put_number(o, fuzz_draw(d, kind < 20 ? 3 : 25));
    else if (kind < 88)
        put(o, "*");
    else if (kind < 97)
        put_number(o, 25 + fuzz_draw(d, 600));
    else
        put(o, PICK_FROM(d, overflowing));
}

/* Up to six flags from pool; a clean one keeps out each pair that draws a
 * warning ('0' beside '-', ' ' beside '+'). */
static void put_flags(t_draw *d, int mode, const char *pool, t_out *o) {
    size_t n = strlen(pool);
    char seen[8] = "";
    for (unsigned k = 1 + fuzz_draw(d, 6); n > 0 && k > 0; k--) {
        char f = pool[fuzz_draw(d, (unsigned)n)];
        if (mode == FUZZ_GEN_CLEAN &&
            ((f == '0' && strchr(seen, '-')) || (f == '-' && strchr(seen, '0')) ||
             (f == ' ' && strchr(seen, '+')) || (f == '+' && strchr(seen, ' '))))
            continue;
        size_t len = strlen(seen);
        if (len + 1 < sizeof seen && !strchr(seen, f)) {
            seen[len] = f;
            seen[len + 1] = '\0';
        }
        put_byte(o, (unsigned char)f);
    }
}

/* A modifier that draws no warning on letter: none or 'l' on 's' and 'c',
 * a wide one on 'p' (whose 32 bits a plan refuses), any other elsewhere. */
static void put_clean_modifier(t_draw *d, char letter, t_out *o) {
    static const char *const any[] = {"", "h", "hh", "l", "ll", "j", "z"};
    static const char *const wide[] = {"l", "ll", "j"};
    static const char *const text[] = {"", "l"};
    if (letter == 'p')
        put(o, PICK_FROM(d, wide));
    else if (letter == 's' || letter == 'c')
        put(o, PICK_FROM(d, text));
    else if (fuzz_draw(d, 5) < 2)
        put(o, PICK_FROM(d, any));
}

static void put_spec(t_draw *d, int mode, t_out *o, int last) {
    static const char *const modifiers[] = {"h", "hh", "l", "ll",  "j",   "z",
                                            "L", "q",  "t", "lll", "hhh", "lh"};
    static const char letters[] = "diuoxXbscpDOUCS%";
    char letter = letters[fuzz_draw(d, sizeof letters - 1)];
    unsigned kind = fuzz_draw(d, 100);
    if (mode == FUZZ_GEN_ANY && kind >= 85)
        letter = (char)(1 + fuzz_draw(d, 255)); /* most have no row */
    const char *flags = "#0- +";
    if (mode == FUZZ_GEN_CLEAN && model_row_flags(letter))
        flags = model_row_flags(letter);
    put(o, "%");
    if (fuzz_draw(d, 2))
        put_flags(d, mode, flags, o);
    if (fuzz_draw(d, 2))
        put_count(d, o);
    if (fuzz_draw(d, 5) < 2) {
        put(o, ".");
        if (fuzz_draw(d, 6))
            put_count(d, o);
    }
    if (mode == FUZZ_GEN_CLEAN)
        put_clean_modifier(d, letter, o);
    else if (fuzz_draw(d, 5) < 2)
        put(o, PICK_FROM(d, modifiers));
    if (mode == FUZZ_GEN_ANY && last && kind < 5)
        return; /* cut short by the end of the format */
    put_byte(o, (unsigned char)letter);
}

static void put_tag(t_draw *d, t_out *o) {
    static const char *const tags[] = {"{red}", "{gre}", "{yel}", "{blu}", "{mag}", "{cya}",
                                       "{bla}", "{eoc}", "{bol}", "{und}", "{inv}", "{ran}"};
    static const char *const broken[] = {"{", "{re", "{}", "{RED}", "{ranx}", "{ra", "{{red}"};
    if (fuzz_draw(d, 10) < 7)
        put(o, PICK_FROM(d, tags));
    else
        put(o, PICK_FROM(d, broken));
}

size_t fuzz_gen_input(t_draw *d, int mode, uint8_t *out) {
    t_out o = {out, out + FUZZ_GEN_MAX - 1};
    put_byte(&o, 1 + fuzz_draw(d, 255)); /* the argument seed */
    unsigned pieces = 1 + fuzz_draw(d, 8);
    for (unsigned i = 0; i < pieces; i++) {
        unsigned kind = fuzz_draw(d, 10);
        if (kind < 3)
            put_literal(d, mode, &o);
        else if (kind < 8)
            put_spec(d, mode, &o, i + 1 == pieces);
        else
            put_tag(d, &o);
    }
    *o.at = '\0';
    return (size_t)(o.at - out);
}
