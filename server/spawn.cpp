// SPDX-License-Identifier: MIT
/* serve_in_child: one child for one accepted connection. A failed fork is
 * reported once for each run of failures and retried after a pause, so the
 * connection is never closed unserved, unless a stop comes meanwhile. */
#include "server.h"

#include <stdio.h>
#include <unistd.h>

/* -1 only when a stop has come while fork kept failing. */
static pid_t fork_retrying(t_children *children, const char *name) {
    long pause_ms = 0;
    pid_t pid;

    for (;;) {
        pid = fork();
        if (pid >= 0)
            return pid;
        if (pause_ms == 0)
            perror(name);
        if (stop_signal())
            return -1;
        pause_ms = longer_pause(pause_ms);
        pause_for(pause_ms);
        children_reap(children);
    }
}

/* Returns in the parent only, which then holds no copy of conn: 0, or -1
 * when a stop came while fork failed and the connection is closed unserved. */
int serve_in_child(t_children *children, int listener, int conn, const char *name) {
    pid_t pid = fork_retrying(children, name);

    if (pid == 0) {
        /* Once the parent is gone, nobody may be left to queue peers that no
         * one will ever accept. */
        close(listener);
        children_leave(children);
        serve_connection(conn, &children->wait_mask);
    }
    if (pid > 0)
        children_add(children, pid);
    close(conn);
    return pid > 0 ? 0 : -1;
}
