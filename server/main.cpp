// SPDX-License-Identifier: MIT
/* server <port>: listens on the port on every local IPv4 address and serves
 * each connection in a child process of its own. */
#include "server.h"
#include "zo.h"

#include <fcntl.h>
#include <stdio.h>

/* Connections taken one after another once the listener is ready, before
 * the children that ended are reaped and the listener waited on again
 * (children_wait_for_peer): the peers already in the queue need no wait of
 * their own, and a queue that never empties still lets the reaping in. */
#define ACCEPT_RUN 32

static void serve_waiting_peers(t_children *children, int listener, const char *name) {
    for (int taken = 0; taken < ACCEPT_RUN && children->live < children->ceiling; taken++) {
        int conn = accept_connection(listener, name);
        if (conn < 0 || serve_in_child(children, listener, conn, name) < 0)
            return;
    }
}

/* SIGTERM or SIGINT: no more peers are taken (those still in the queue are
 * refused as the listener closes), the children finish what has arrived,
 * and the server ends by the signal. */
static int stop(t_children *children, int listener) {
    close(listener);
    children_stop(children);
    end_by_signal(stop_signal());
    return 0;
}

/* Returns when its own set-up fails, or after a stop; a failed fork is
 * retried (spawn.cpp). The listener does not block, so a peer that leaves
 * before it is taken cannot hold up the reaping of children. The table of
 * children lives here, in the parent's frame, for its whole life. */
static int accept_until_stopped(int listener, const char *name) {
    static_assert(sizeof(t_children) < 64 * 1024, "the table fits the parent's stack");
    t_children children;

    if (children_start(&children) < 0 || fcntl(listener, F_SETFL, O_NONBLOCK) < 0) {
        perror(name);
        return 1;
    }
    /* A stop that came during the set-up, before the signals were blocked,
     * has already run its handler: no wait would see it. */
    if (stop_signal())
        return stop(&children, listener);
    for (;;) {
        t_wake wake = children_wait_for_peer(&children, listener);
        if (wake == WAKE_STOP)
            return stop(&children, listener);
        if (wake == WAKE_PEER)
            serve_waiting_peers(&children, listener, name);
    }
}

int main(int argc, char **argv) {
    int listener;

    /* First, so that even the usage line cannot die of a closed stderr. */
    if (open_standard_descriptors() < 0 || set_up_signals() < 0) {
        perror(argv[0]);
        return 1;
    }
    if (argc != 2)
        zo_usage("%s <port>", argv[0]);
    listener = create_server(zo_atoi(argv[1]));
    if (listener < 0) {
        perror(argv[0]);
        return 1;
    }
    return accept_until_stopped(listener, argv[0]);
}
