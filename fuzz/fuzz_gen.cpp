// SPDX-License-Identifier: MIT
/* Random formats built from the pieces of the format language, with the
 * edges it has to survive: repeated and conflicting flags, '*' fields,
 * overflowing widths, unknown modifiers and letters, broken colour tags and
 * a specification cut short by the end of the format. */
#include "fuzz_gen.h"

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

static unsigned below(uint64_t *state, unsigned n) {
    return (unsigned)(next(state) % n);
}

static const char *pick(uint64_t *state, const char *const *pool, unsigned n) {
    return pool[below(state, n)];
}

#define PICK_FROM(state, pool) pick(state, pool, sizeof pool / sizeof pool[0])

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

static void put_literal(uint64_t *state, t_out *o) {
    if (below(state, 4) != 0) {
        put(o, PICK_FROM(state, g_literals));
        return;
    }
    /* any byte but the terminator, '%' and '{' included */
    for (unsigned n = 1 + below(state, 8); n > 0; n--)
        put_byte(o, 1 + below(state, 255));
}

/* Plain, '*', long, or past INT_MAX (the whole call then fails). */
static void put_count(uint64_t *state, t_out *o) {
    static const char *const overflowing[] = {"2147483648", "99999999999", "4294967296",
                                              "000000000002147483648"};
    unsigned kind = below(state, 100);
    if (kind < 70)
        put_number(o, below(state, kind < 20 ? 3 : 25));
    else if (kind < 88)
        put(o, "*");
    else if (kind < 97)
        put_number(o, 25 + below(state, 600));
    else
        put(o, PICK_FROM(state, overflowing));
}

static void put_spec(uint64_t *state, t_out *o, int last) {
    static const char *const modifiers[] = {"h", "hh", "l", "ll",  "j",   "z",
                                            "L", "q",  "t", "lll", "hhh", "lh"};
    static const char letters[] = "diuoxXbscpDOUCS%";
    put(o, "%");
    if (below(state, 2))
        for (unsigned n = 1 + below(state, 6); n > 0; n--)
            put_byte(o, (unsigned char)"#0- +"[below(state, 5)]);
    if (below(state, 2))
        put_count(state, o);
    if (below(state, 5) < 2) {
        put(o, ".");
        if (below(state, 6))
            put_count(state, o);
    }
    if (below(state, 5) < 2)
        put(o, PICK_FROM(state, modifiers));
    unsigned kind = below(state, 100);
    if (last && kind < 5)
        return; /* cut short by the end of the format */
    if (kind < 85)
        put_byte(o, (unsigned char)letters[below(state, sizeof letters - 1)]);
    else
        put_byte(o, 1 + below(state, 255));
}

static void put_tag(uint64_t *state, t_out *o) {
    static const char *const tags[] = {"{red}", "{gre}", "{yel}", "{blu}", "{mag}", "{cya}",
                                       "{bla}", "{eoc}", "{bol}", "{und}", "{inv}", "{ran}"};
    static const char *const broken[] = {"{", "{re", "{}", "{RED}", "{ranx}", "{ra", "{{red}"};
    if (below(state, 10) < 7)
        put(o, PICK_FROM(state, tags));
    else
        put(o, PICK_FROM(state, broken));
}

size_t fuzz_gen_input(uint64_t *state, uint8_t *out) {
    t_out o = {out, out + FUZZ_GEN_MAX - 1};
    put_byte(&o, 1 + below(state, 255)); /* the argument seed */
    unsigned pieces = 1 + below(state, 8);
    for (unsigned i = 0; i < pieces; i++) {
        unsigned kind = below(state, 10);
        if (kind < 3)
            put_literal(state, &o);
        else if (kind < 8)
            put_spec(state, &o, i + 1 == pieces);
        else
            put_tag(state, &o);
    }
    *o.at = '\0';
    return (size_t)(o.at - out);
}
