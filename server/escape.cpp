// SPDX-License-Identifier: MIT
/* escape_for_log: the text of a chunk as the log shows it. The text is read
 * as UTF-8, one character at a time, and each character is kept or escaped
 * as a whole: valid UTF-8 reads as it was sent, but nothing a terminal acts
 * on reaches the log raw, so a peer can neither start a line of its own nor
 * drive the operator's terminal. An escaped byte is written \xHH. */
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

/* The characters a terminal acts on, or that would hide what follows: the
 * C0 controls (0x01-0x1F; a zero byte ends the text before this), DEL, the
 * C1 controls U+0080-U+009F (encoded C2 80 to C2 9F, among them CSI and
 * OSC), and the backslash, so that an escape in the log cannot be forged. */
static int is_escaped_character(const unsigned char *c, size_t length) {
    if (length == 1)
        return c[0] <= 0x1F || c[0] == 0x7F || c[0] == '\\';
    return length == 2 && c[0] == 0xC2 && c[1] <= 0x9F;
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
