/* escape_for_log: the text of a chunk as the log shows it. Control bytes,
 * DEL and the backslash become \xHH, so a peer can neither start a line of
 * its own nor drive the operator's terminal; bytes from 0x80 up are left
 * alone, since in UTF-8 text they are not controls. */
#include "server.h"

static const char g_hex_digits[] = "0123456789ABCDEF";

static int needs_escape(unsigned char c) {
    return (c >= 0x01 && c <= 0x1F) || c == 0x7F || c == '\\';
}

/* out has room for ESCAPED_SIZE(strlen(text)) bytes; its text is returned. */
char *escape_for_log(char *out, const char *text) {
    char *at = out;

    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        if (!needs_escape(*c)) {
            *at++ = (char)*c;
            continue;
        }
        *at++ = '\\';
        *at++ = 'x';
        *at++ = g_hex_digits[*c >> 4];
        *at++ = g_hex_digits[*c & 0x0F];
    }
    *at = '\0';
    return out;
}
