/* accept_connection: the next connection on the listening socket. A failure is
 * reported and retried; a lack of resources first waits, so a lasting shortage
 * neither spins nor floods standard error. */
#include "server.h"

#include <errno.h>
#include <stdio.h>
#include <sys/socket.h>
#include <time.h>

#define FIRST_PAUSE_MS   10
#define LONGEST_PAUSE_MS 1000

static const int g_lack_of_resources[] = {EMFILE, ENFILE, ENOBUFS, ENOMEM};

static int lacks_resources(int err) {
    for (size_t i = 0; i < sizeof g_lack_of_resources / sizeof *g_lack_of_resources; i++)
        if (g_lack_of_resources[i] == err)
            return 1;
    return 0;
}

static long longer_pause(long pause_ms) {
    if (pause_ms == 0)
        return FIRST_PAUSE_MS;
    if (pause_ms * 2 > LONGEST_PAUSE_MS)
        return LONGEST_PAUSE_MS;
    return pause_ms * 2;
}

/* Sleeps the whole pause even when finished children interrupt it. */
static void pause_for(long pause_ms) {
    struct timespec left = {pause_ms / 1000, (pause_ms % 1000) * 1000000L};

    while (nanosleep(&left, &left) < 0 && errno == EINTR)
        ;
}

int accept_connection(int listener, const char *name) {
    long pause_ms = 0;
    int conn;
    int err;

    for (;;) {
        conn = accept(listener, NULL, NULL);
        if (conn >= 0)
            return conn;
        err = errno;
        if (err == EINTR)
            continue;
        perror(name);
        if (!lacks_resources(err))
            continue;
        pause_ms = longer_pause(pause_ms);
        pause_for(pause_ms);
    }
}
