// SPDX-License-Identifier: MIT
/* accept_connection: the next connection on the (non-blocking) listening
 * socket. A failure is reported and retried; a lack of resources first
 * waits (backoff.cpp). */
#include "server.h"

#include <errno.h>
#include <stdio.h>
#include <sys/socket.h>

static const int g_lack_of_resources[] = {EMFILE, ENFILE, ENOBUFS, ENOMEM};

static int lacks_resources(int err) {
    for (size_t i = 0; i < sizeof g_lack_of_resources / sizeof *g_lack_of_resources; i++)
        if (g_lack_of_resources[i] == err)
            return 1;
    return 0;
}

/* -1 when no connection is waiting any more: the peer that made the socket
 * readable went away before it was taken; or when a stop has come while the
 * system lacked resources. */
int accept_connection(int listener, const char *name) {
    long pause_ms = 0;
    int conn;
    int err;

    for (;;) {
        conn = accept(listener, NULL, NULL);
        if (conn >= 0)
            return conn;
        err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK)
            return -1;
        if (err == EINTR)
            continue;
        perror(name);
        if (!lacks_resources(err))
            continue;
        if (stop_signal())
            return -1;
        pause_ms = longer_pause(pause_ms);
        pause_for(pause_ms);
    }
}
