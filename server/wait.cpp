// SPDX-License-Identifier: MIT
/* wait_for_events: poll with a signal mask put in place only for the wait,
 * so that a signal kept blocked elsewhere can only arrive there, and the
 * monotonic clock that timed waits count on. ppoll where the system has it;
 * pselect elsewhere (macOS), chosen when the server is configured. */
#include "server.h"

#include <errno.h>
#include <time.h>

#if !ZO_SERVER_HAS_PPOLL
#include <sys/select.h>
#endif

long long monotonic_ms(void) {
    struct timespec now;

    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

static struct timespec *timeout_of(long timeout_ms, struct timespec *room) {
    if (timeout_ms < 0)
        return NULL;
    room->tv_sec = timeout_ms / 1000;
    room->tv_nsec = (timeout_ms % 1000) * 1000000L;
    return room;
}

#if ZO_SERVER_HAS_PPOLL

int wait_for_events(struct pollfd *watch, nfds_t count, long timeout_ms, const sigset_t *mask) {
    struct timespec room;

    return ppoll(watch, count, timeout_of(timeout_ms, &room), mask);
}

#else

/* Only readability is asked of a descriptor here, which is all the server
 * waits for; a descriptor past FD_SETSIZE cannot be watched at all. */
int wait_for_events(struct pollfd *watch, nfds_t count, long timeout_ms, const sigset_t *mask) {
    struct timespec room;
    fd_set readable;
    int highest = -1;

    FD_ZERO(&readable);
    for (nfds_t i = 0; i < count; i++) {
        if (watch[i].fd < 0 || watch[i].fd >= FD_SETSIZE) {
            errno = EINVAL;
            return -1;
        }
        FD_SET(watch[i].fd, &readable);
        if (watch[i].fd > highest)
            highest = watch[i].fd;
    }
    int ready = pselect(highest + 1, &readable, NULL, NULL, timeout_of(timeout_ms, &room), mask);
    for (nfds_t i = 0; i < count; i++)
        watch[i].revents = ready > 0 && FD_ISSET(watch[i].fd, &readable) ? POLLIN : 0;
    return ready;
}

#endif
