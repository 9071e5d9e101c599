// SPDX-License-Identifier: MIT
/* The live children, their ceiling, and the parent's waits. The signals
 * that wake the parent (SIGCHLD and the stop signals) stay blocked except
 * while it waits, so a child that ends is counted before the next accept and
 * never between a check and the wait, and a stop is seen at the next wait. */
#include "server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

/* How long a stopped server waits for its children to finish what has
 * arrived before it ends the ones still there. */
#ifndef SERVER_STOP_WAIT_MS
#define SERVER_STOP_WAIT_MS 3000
#endif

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
    sigset_t wakers;

    sigemptyset(&wakers);
    sigaddset(&wakers, SIGCHLD);
    add_stop_signals(&wakers);
    if (sigprocmask(SIG_BLOCK, &wakers, &children->wait_mask) < 0)
        return -1;
    sigdelset(&children->wait_mask, SIGCHLD);
    remove_stop_signals(&children->wait_mask);
    children->live = 0;
    children->asked = 0;
    children->ceiling = ceiling_from_limit();
    return 0;
}

void children_add(t_children *children, pid_t pid) {
    t_child_slot *slot = &children->slots[children->live++];

    slot->pid = pid;
    slot->born_ms = monotonic_ms();
    slot->asked = 0;
}

/* The slot of a child that has ended goes; the last one takes its place. */
static void children_remove(t_children *children, pid_t pid) {
    for (long i = 0; i < children->live; i++) {
        if (children->slots[i].pid != pid)
            continue;
        children->asked -= children->slots[i].asked;
        children->slots[i] = children->slots[--children->live];
        return;
    }
}

void children_reap(t_children *children) {
    pid_t pid;

    while ((pid = waitpid(-1, NULL, WNOHANG)) > 0)
        children_remove(children, pid);
}

/* Asks a child to read what its peer has already sent, log it and end. */
static void ask_to_finish(t_children *children, t_child_slot *slot) {
    if (slot->asked)
        return;
    kill(slot->pid, SIGTERM);
    slot->asked = 1;
    children->asked++;
}

/* At the ceiling with a peer waiting, the child that has lived longest is
 * asked to finish once it is older than the grace period: like sshd's
 * MaxStartups and LoginGraceTime, a slot is held for a bounded time only
 * while others wait, so peers as many as the ceiling that trickle a byte at
 * a time cannot lock every other one out. A younger child is left alone, so
 * a burst of short peers, whose data may still be in flight, loses nothing.
 * How long to wait before looking again: -1 for a child's end. */
static long make_room(t_children *children) {
    t_child_slot *oldest = &children->slots[0];

    if (children->asked > 0)
        return -1;
    for (long i = 1; i < children->live; i++)
        if (children->slots[i].born_ms < oldest->born_ms)
            oldest = &children->slots[i];
    long long age = monotonic_ms() - oldest->born_ms;
    if (age < SERVER_GRACE_MS)
        return (long)(SERVER_GRACE_MS - age);
    ask_to_finish(children, oldest);
    return -1;
}

static int peer_waiting(int listener) {
    struct pollfd watch = {listener, POLLIN, 0};

    return poll(&watch, 1, 0) > 0;
}

/* Waits for a peer; at the ceiling, for room. Where the parent only
 * accepted and forked, it now also frees a slot for a waiting peer
 * (make_room). */
t_wake children_wait_for_peer(t_children *children, int listener) {
    struct pollfd watch = {listener, POLLIN, 0};
    long timeout_ms = -1;
    nfds_t watched = 1;

    children_reap(children);
    if (children->live >= children->ceiling && peer_waiting(listener)) {
        timeout_ms = make_room(children);
        watched = 0;
    }
    int ready = wait_for_events(&watch, watched, timeout_ms, &children->wait_mask);
    if (ready < 0 && errno == EINTR) {
        if (stop_signal())
            return WAKE_STOP;
        children_reap(children);
    }
    return ready > 0 && watched == 1 && children->live < children->ceiling ? WAKE_PEER
                                                                           : WAKE_NOTHING;
}

/* The child serves with the mask the server started with, the stop signals
 * blocked but while it waits for its peer (serve.cpp). */
void children_leave(const t_children *children) {
    sigset_t serving = children->wait_mask;

    add_stop_signals(&serving);
    sigprocmask(SIG_SETMASK, &serving, NULL);
}

/* A stop ends the server, where nothing but a signal's default action did:
 * every child is asked to finish and given SERVER_STOP_WAIT_MS, so that
 * what was sent before the stop is logged whole and once, and no child
 * goes on serving, holding the port, once the server is gone. A child still
 * there after that (one held up by a full standard output) is killed. */
void children_stop(t_children *children) {
    sigset_t only_child_ends = children->wait_mask;
    long long deadline = monotonic_ms() + SERVER_STOP_WAIT_MS;

    add_stop_signals(&only_child_ends);
    for (long i = 0; i < children->live; i++)
        ask_to_finish(children, &children->slots[i]);
    for (;;) {
        children_reap(children);
        long long left = deadline - monotonic_ms();
        if (children->live == 0 || left <= 0)
            break;
        wait_for_events(NULL, 0, (long)left, &only_child_ends);
    }
    for (long i = 0; i < children->live; i++)
        kill(children->slots[i].pid, SIGKILL);
    while (children->live > 0) {
        pid_t pid = waitpid(-1, NULL, 0);
        if (pid < 0 && errno != EINTR)
            break;
        if (pid > 0)
            children_remove(children, pid);
    }
}
