// SPDX-License-Identifier: MIT
/* serve_connection: the child's life, one log line per chunk the peer sends
 * until the stream ends, a read fails, the peer stays silent too long, or
 * the child is asked to finish. The chunk's text is escaped first
 * (escape.cpp), so each chunk gives exactly one line. */
#include "server.h"
#include "zo.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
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

/* 1 once the peer has sent something (or closed, or failed: the read then
 * tells which), 0 when the idle time ran out or the wait failed, -1 when
 * the child is asked to finish: the stop signals, blocked at all other
 * times, can arrive only here. Another signal does not start the wait
 * again: the time left is counted from a fixed end. */
static int peer_speaks_in_time(int conn, const sigset_t *wait_mask) {
    struct pollfd watch = {conn, POLLIN, 0};
    long long deadline = monotonic_ms() + SERVER_IDLE_MS;
    long long left = SERVER_IDLE_MS;
    int ready;

    for (;;) {
        ready = wait_for_events(&watch, 1, (long)left, wait_mask);
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
        if (stop_signal())
            return -1;
        left = deadline - monotonic_ms();
        if (left < 0)
            left = 0;
    }
}

/* Reads one chunk and logs it: 0 at the end of the stream or on a failed
 * read. A failed log write is not examined: the child goes on reading. A
 * read that a signal interrupts has not failed, and is made again. */
static int log_next_chunk(int conn) {
    char chunk[CHUNK_SIZE];
    char shown[ESCAPED_SIZE(CHUNK_SIZE - 1)];
    ssize_t n;

    do
        n = read(conn, chunk, sizeof chunk);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    chunk[n - 1] = '\0';
    zo_printf("==%i== received %i bytes: [%s]\n", (int)getpid(), (int)n,
              escape_for_log(shown, chunk));
    return 1;
}

/* Asked to finish, the child logs what has already arrived, without waiting
 * for more, and ends: where it read until the end of the stream, it gives
 * its slot to a waiting peer, or lets a stopped server end. A poll that
 * does not wait, not a socket option, tells whether more has come. */
static void finish(int conn) __attribute__((noreturn));
static void finish(int conn) {
    struct pollfd watch = {conn, POLLIN, 0};

    while (poll(&watch, 1, 0) > 0 && log_next_chunk(conn))
        ;
    exit(0);
}

void serve_connection(int conn, const sigset_t *wait_mask) {
    for (;;) {
        int speaks = peer_speaks_in_time(conn, wait_mask);
        if (speaks < 0)
            finish(conn);
        if (speaks == 0 || !log_next_chunk(conn))
            exit(0);
    }
}
