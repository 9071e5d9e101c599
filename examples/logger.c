/* SPDX-License-Identifier: MIT */
/* A coloured logger: one row per level holds the format of its lines, colour
 * tags included, and each line reaches the descriptor in one write, so lines
 * of processes sharing a log (a pipe, up to PIPE_BUF bytes) never mix. */
#include <stdarg.h>
#include <zo.h>

typedef enum { LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR } t_level;

typedef struct s_level_row {
    const char *line; /* the level's prefix, then the caller's text */
} t_level_row;

static const t_level_row g_levels[] = {
    [LOG_DEBUG] = {"{cya}debug{eoc} %s\n"},
    [LOG_INFO] = {"{gre}info {eoc} %s\n"},
    [LOG_WARN] = {"{yel}warn {eoc} %s\n"},
    [LOG_ERROR] = {"{bol}{red}error{eoc} %s\n"},
};

/* The caller's text first, as a heap string of its own (a %s argument is
 * never read as markup), then the whole line in one call. */
static int log_line(int fd, t_level level, const char *format, ...) {
    char *text = 0;
    va_list ap;
    va_start(ap, format);
    int len = zo_vasprintf(&text, format, ap);
    va_end(ap);
    if (len < 0)
        return -1;
    int written = zo_dprintf(fd, g_levels[level].line, text);
    zo_strdel(&text);
    return written;
}

int main(void) {
    log_line(1, LOG_DEBUG, "listening on port %d", 4242);
    log_line(1, LOG_INFO, "client %s connected (%d of %d)", "127.0.0.1", 3, 20);
    log_line(1, LOG_WARN, "slow peer: %lu bytes in %d ms", 123456789012UL, 1500);
    log_line(1, LOG_INFO, "peer sent [%s]", "50% {red}");
    log_line(1, LOG_ERROR, "%s: %s", "accept", "Too many open files");
    return 0;
}
