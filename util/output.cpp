// SPDX-License-Identifier: MIT
/* Unbuffered descriptor output: characters, strings, lines and integers,
 * straight to write(2) through one loop that completes what it starts. */
#include "zo.h"
#include "zo_write.h"

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <unistd.h>

/* A non-blocking descriptor that is full is waited on rather than given up:
 * nothing is dropped without a word. */
static int zo_wait_writable(int fd) {
    struct pollfd watch = {fd, POLLOUT, 0};
    while (poll(&watch, 1, -1) < 0)
        if (errno != EINTR)
            return -1;
    return 0;
}

/* A short write is completed, EINTR retried and EAGAIN waited out; any other
 * error ends the attempt. A write that takes nothing of a non-empty rest
 * would loop for ever, so it counts as an I/O error. Success leaves errno as
 * it was: zo_malloc's exit status is the allocator's error unless its
 * message could not be written. */
int zo_write_all(int fd, const char *data, size_t len) {
    int caller_errno = errno;

    for (;;) {
        ssize_t done = write(fd, data, len);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (zo_wait_writable(fd) < 0)
                return -1;
            continue;
        }
        if (done < 0)
            return -1;
        if (done == 0 && len > 0) {
            errno = EIO;
            return -1;
        }
        data += done;
        len -= (size_t)done;
        if (len == 0) {
            errno = caller_errno;
            return 0;
        }
    }
}

int zo_putchar_fd(int c, int fd) {
    char byte = (char)c;
    (void)zo_write_all(fd, &byte, 1);
    return 0;
}

int zo_putchar(int c) {
    return zo_putchar_fd(c, 1);
}

/* The void writers have no result to report a failure in. */
void zo_putstr_fd(const char *s, int fd) {
    (void)zo_write_all(fd, s ? s : "", zo_strlen(s));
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
