// SPDX-License-Identifier: MIT
/* escape_for_log: the text of a chunk as the log shows it. The text is read
 * as UTF-8, one character at a time, and each character is kept or escaped
 * as a whole: valid UTF-8 reads as it was sent, but nothing that a terminal
 * or a log reader acts on reaches the log raw, so a peer can neither start a
 * line of its own, nor reorder or hide text, nor drive the operator's
 * terminal. The log thus shows the chunk's bytes, not always raw: raw, any
 * peer could forge lines for whoever reads them. An escaped byte is written
 * \xHH. */
#include "server.h"

#include <stddef.h>

static const char g_hex_digits[] = "0123456789ABCDEF";

/* The well-formed UTF-8 sequences by their first byte: how many bytes, and
 * the range of the second one (every later byte is 0x80-0xBF). The narrow
 * second ranges are what shut out overlong forms, the surrogates
 * (U+D800-U+DFFF) and code points past U+10FFFF. Bytes 0x80-0xC1 and
 * 0xF5-0xFF begin none. */
typedef struct s_utf8_row {
    unsigned char first_low, first_high;
    unsigned char length;
    unsigned char second_low, second_high;
} t_utf8_row;

static const t_utf8_row g_utf8_rows[] = {
    {0x00, 0x7F, 1, 0,    0   },
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF}, /* below: overlong */
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, /* above: surrogates */
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, /* below: overlong */
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F}, /* above: past U+10FFFF */
};

static int in_range(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

/* Length of the well-formed character at c, 0 when none begins there. The
 * text's terminator is no continuation byte, so a character cut short by it
 * is not well formed and nothing past the terminator is read. */
static size_t utf8_length(const unsigned char *c) {
    for (size_t r = 0; r < sizeof g_utf8_rows / sizeof *g_utf8_rows; r++) {
        const t_utf8_row *row = &g_utf8_rows[r];
        if (!in_range(c[0], row->first_low, row->first_high))
            continue;
        if (row->length > 1 && !in_range(c[1], row->second_low, row->second_high))
            return 0;
        for (size_t i = 2; i < row->length; i++)
            if (!in_range(c[i], 0x80, 0xBF))
                return 0;
        return row->length;
    }
    return 0;
}

/* The code point of the well-formed character of length bytes at c. */
static unsigned long code_point(const unsigned char *c, size_t length) {
    static const unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned long code = c[0] & lead_bits[length];

    for (size_t i = 1; i < length; i++)
        code = code << 6 | (c[i] & 0x3F);
    return code;
}

/* Binary search of the generated table (unicode_escapes.cpp). */
static int in_escaped_ranges(unsigned long code) {
    unsigned low = 0, high = g_escaped_range_count;

    while (low < high) {
        unsigned middle = low + (high - low) / 2;
        if (code < g_escaped_ranges[middle].first)
            high = middle;
        else if (code > g_escaped_ranges[middle].last)
            low = middle + 1;
        else
            return 1;
    }
    return 0;
}

/* The characters a terminal acts on, or that change how a line reads: the
 * controls (C0, DEL and the C1 controls, among them CSI and OSC; a zero byte
 * ends the text before this), the format characters (bidi controls that
 * reorder what is shown, zero-width characters that hide text, the BOM) and
 * the line and paragraph separators, which readers such as Python's
 * splitlines() take for a line's end; and the backslash, so that an escape
 * in the log cannot be forged. The joiner U+200D and the tag characters,
 * which emoji sequences need, pass (see the generator). */
static int is_escaped_character(const unsigned char *c, size_t length) {
    unsigned long code = code_point(c, length);

    return code == '\\' || in_escaped_ranges(code);
}

static char *escape_byte(char *at, unsigned char c) {
    *at++ = '\\';
    *at++ = 'x';
    *at++ = g_hex_digits[c >> 4];
    *at++ = g_hex_digits[c & 0x0F];
    return at;
}

/* out has room for ESCAPED_SIZE(strlen(text)) bytes; its text is returned.
 * A byte that begins no well-formed character is escaped on its own, and
 * the reading goes on at the next byte: each byte of an invalid, overlong
 * or surrogate sequence comes out as \xHH, and what follows it is read
 * afresh. */
char *escape_for_log(char *out, const char *text) {
    const unsigned char *c = (const unsigned char *)text;
    char *at = out;

    while (*c) {
        size_t length = utf8_length(c);
        if (length == 0) {
            at = escape_byte(at, *c++);
            continue;
        }
        int escaped = is_escaped_character(c, length);
        for (size_t i = 0; i < length; i++) {
            if (escaped)
                at = escape_byte(at, c[i]);
            else
                *at++ = (char)c[i];
        }
        c += length;
    }
    *at = '\0';
    return out;
}
