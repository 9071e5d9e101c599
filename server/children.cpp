// SPDX-License-Identifier: MIT
/* The live children and their ceiling. SIGCHLD stays blocked except while
 * the parent waits in ppoll, so a child that ends is counted before the
 * next accept and never between a check and the wait. */
#include "server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#define MOST_CHILDREN 1024

/* Half the soft process limit leaves the user room for other processes;
 * the limit is read even for root, whom the kernel does not hold to it. */
static long ceiling_from_limit(void) {
    struct rlimit limit;

    if (getrlimit(RLIMIT_NPROC, &limit) < 0 || limit.rlim_cur == RLIM_INFINITY)
        return MOST_CHILDREN;
    if (limit.rlim_cur / 2 > MOST_CHILDREN)
        return MOST_CHILDREN;
    if (limit.rlim_cur / 2 < 1)
        return 1;
    return (long)(limit.rlim_cur / 2);
}

int children_start(t_children *children) {
    sigset_t chld;

    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    if (sigprocmask(SIG_BLOCK, &chld, &children->wait_mask) < 0)
        return -1;
    sigdelset(&children->wait_mask, SIGCHLD);
    children->live = 0;
    children->ceiling = ceiling_from_limit();
    return 0;
}

void children_reap(t_children *children) {
    while (waitpid(-1, NULL, WNOHANG) > 0)
        children->live--;
}

/* Waits for a peer, or only for a child's end while the ceiling is reached;
 * 1 when the listener has a connection waiting. */
int children_wait_for_peer(t_children *children, int listener) {
    struct pollfd watch = {listener, POLLIN, 0};

    children_reap(children);
    nfds_t watched = children->live < children->ceiling ? 1 : 0;
    int ready = ppoll(&watch, watched, NULL, &children->wait_mask);
    if (ready < 0 && errno == EINTR)
        children_reap(children);
    return ready > 0 && watched == 1;
}

/* The child serves with the mask the server started with, SIGCHLD unblocked. */
void children_leave(const t_children *children) {
    sigprocmask(SIG_SETMASK, &children->wait_mask, NULL);
}
