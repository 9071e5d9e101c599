// SPDX-License-Identifier: MIT
/* Unbuffered descriptor output: characters, strings, lines and integers,
 * straight to write(2). */
#include "zo.h"

#include <errno.h>
#include <stdint.h>
#include <unistd.h>

int zo_putchar_fd(int c, int fd) {
    char byte = (char)c;
    (void)!write(fd, &byte, 1);
    return 0;
}

int zo_putchar(int c) {
    return zo_putchar_fd(c, 1);
}

/* One write in the normal case (also for an empty text); a short write is
 * completed and EINTR retried, any other error ends the attempt. */
void zo_putstr_fd(const char *s, int fd) {
    size_t left = zo_strlen(s);
    const char *p = s ? s : "";
    for (;;) {
        ssize_t done = write(fd, p, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 || (done == 0 && left > 0))
            return;
        p += done;
        left -= (size_t)done;
        if (left == 0)
            return;
    }
}

void zo_putstr(const char *s) {
    zo_putstr_fd(s, 1);
}

void zo_putendl_fd(const char *s, int fd) {
    zo_putstr_fd(s, fd);
    zo_putstr_fd("\n", fd);
}

void zo_putendl(const char *s) {
    zo_putendl_fd(s, 1);
}

static const char g_digits[] = "0123456789abcdef";

static void zo_putnbr_unsigned(uint64_t n, uint64_t base, int fd) {
    if (n >= base)
        zo_putnbr_unsigned(n / base, base, fd);
    zo_putchar_fd(g_digits[n % base], fd);
}

/* A negative n is written as its magnitude; a base outside 2..16 writes
 * nothing, since the alphabet has only 16 digits. */
void zo_putnbr_loop(int64_t n, int base, int fd) {
    if (base < 2 || base > 16)
        return;
    uint64_t magnitude = n < 0 ? 0 - (uint64_t)n : (uint64_t)n;
    zo_putnbr_unsigned(magnitude, (uint64_t)base, fd);
}

void zo_putnbr_fd(int64_t n, int fd) {
    if (n < 0)
        zo_putchar_fd('-', fd);
    zo_putnbr_loop(n, 10, fd);
}

void zo_putnbr(int64_t n) {
    zo_putnbr_fd(n, 1);
}

/* The value's bits are written as unsigned 64-bit, so a set top bit gives
 * sixteen digits rather than a sign. */
void zo_putnbr_hex_fd(int64_t n, int fd) {
    zo_putstr_fd("0x", fd);
    zo_putnbr_unsigned((uint64_t)n, 16, fd);
}

void zo_putnbr_hex(int64_t n) {
    zo_putnbr_hex_fd(n, 1);
}
