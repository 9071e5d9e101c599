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
        if (conn < 0)
            return;
        serve_in_child(children, listener, conn, name);
    }
}

/* Returns only when its own set-up fails; a failed fork is retried
 * (spawn.cpp). The listener does not block, so a peer that leaves before it
 * is taken cannot hold up the reaping of children. */
static int accept_forever(int listener, const char *name) {
    t_children children;

    if (children_start(&children) < 0 || fcntl(listener, F_SETFL, O_NONBLOCK) < 0) {
        perror(name);
        return 1;
    }
    for (;;)
        if (children_wait_for_peer(&children, listener))
            serve_waiting_peers(&children, listener, name);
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
    return accept_forever(listener, argv[0]);
}
