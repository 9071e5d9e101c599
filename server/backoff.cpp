// SPDX-License-Identifier: MIT
/* The server's pause after a failure caused by a lack of resources: 10 ms,
 * doubling up to a second, so a lasting shortage neither spins nor floods
 * standard error. Shared by accept and fork. */
#include "server.h"

#include <errno.h>
#include <time.h>

#define FIRST_PAUSE_MS   10
#define LONGEST_PAUSE_MS 1000

long longer_pause(long pause_ms) {
    if (pause_ms == 0)
        return FIRST_PAUSE_MS;
    if (pause_ms * 2 > LONGEST_PAUSE_MS)
        return LONGEST_PAUSE_MS;
    return pause_ms * 2;
}

/* Sleeps the whole pause even when a signal interrupts it. */
void pause_for(long pause_ms) {
    struct timespec left = {pause_ms / 1000, (pause_ms % 1000) * 1000000L};

    while (nanosleep(&left, &left) < 0 && errno == EINTR)
        ;
}
