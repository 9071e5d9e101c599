// SPDX-License-Identifier: MIT
/* serve_connection: the child's life, one log line per chunk the peer sends
 * until the stream ends, a read fails or the peer stays silent too long. The
 * chunk's text is escaped first (escape.cpp), so each chunk gives exactly one
 * line. */
#include "server.h"
#include "zo.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

/* One read takes at most this many bytes; the line shows all but the last. */
#define CHUNK_SIZE 1023

/* A peer that sends nothing for this long is treated as gone. Without it a
 * peer that stays connected and silent, or one that vanished without a
 * word (a half-open connection, which TCP never reports to a reader), holds
 * its child, and its slot under the ceiling, for ever. The tests build a
 * server with a short one. */
#ifndef SERVER_IDLE_MS
#define SERVER_IDLE_MS 30000
#endif

static long long monotonic_ms(void) {
    struct timespec now;

    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

/* 1 once the peer has sent something (or closed, or failed: the read then
 * tells which), 0 when the idle time ran out or poll failed. A signal does
 * not start the wait again: the time left is counted from a fixed end. */
static int peer_speaks_in_time(int conn) {
    struct pollfd watch = {conn, POLLIN, 0};
    long long deadline = monotonic_ms() + SERVER_IDLE_MS;
    long long left = SERVER_IDLE_MS;
    int ready;

    for (;;) {
        ready = poll(&watch, 1, (int)left);
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
        left = deadline - monotonic_ms();
        if (left < 0)
            left = 0;
    }
}

/* A failed log write is not examined: the child goes on reading. A read
 * that a signal interrupts (the SIGCHLD handler inherited from the parent
 * does not restart it) has not failed, and is made again. */
void serve_connection(int conn) {
    char chunk[CHUNK_SIZE];
    char shown[ESCAPED_SIZE(CHUNK_SIZE - 1)];
    ssize_t n;

    for (;;) {
        if (!peer_speaks_in_time(conn))
            exit(0);
        n = read(conn, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            exit(0);
        chunk[n - 1] = '\0';
        zo_printf("==%i== received %i bytes: [%s]\n", (int)getpid(), (int)n,
                  escape_for_log(shown, chunk));
    }
}
