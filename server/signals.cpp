// SPDX-License-Identifier: MIT
/* Signal dispositions of the server: a child's end wakes the parent's wait
 * (children.cpp reaps and counts it), a write to a closed pipe or socket
 * fails instead of killing, and SIGTERM or SIGINT asks for a stop instead of
 * killing at once. */
#include "server.h"

#include <signal.h>
#include <stddef.h>
#include <string.h>

typedef struct s_disposition {
    int signal;
    void (*handler)(int);
    unsigned flags;
} t_disposition;

/* Only interrupts a wait; a disposition left at its default would not. */
static void wake(int) {}

/* A stop signal's handler runs once (SA_RESETHAND): its disposition, back at
 * the default afterwards, is what records that a stop was asked, so no flag
 * is kept in memory. Both stay blocked while the handler runs, and outside
 * the waits that expect them (children.cpp, serve.cpp). */
static const t_disposition g_dispositions[] = {
    {SIGCHLD, wake,    SA_NOCLDSTOP},
    {SIGPIPE, SIG_IGN, 0           },
    {SIGTERM, wake,    SA_RESETHAND},
    {SIGINT,  wake,    SA_RESETHAND},
};

static const int g_stop_signals[] = {SIGTERM, SIGINT};

void add_stop_signals(sigset_t *set) {
    for (size_t i = 0; i < sizeof g_stop_signals / sizeof *g_stop_signals; i++)
        sigaddset(set, g_stop_signals[i]);
}

void remove_stop_signals(sigset_t *set) {
    for (size_t i = 0; i < sizeof g_stop_signals / sizeof *g_stop_signals; i++)
        sigdelset(set, g_stop_signals[i]);
}

/* A stop signal that the server was started with ignored stays so, as a
 * shell's background job keeps ignoring SIGINT. */
static int set_disposition(const t_disposition *row) {
    struct sigaction action;

    if ((row->flags & SA_RESETHAND) && sigaction(row->signal, NULL, &action) == 0 &&
        action.sa_handler == SIG_IGN)
        return 0;
    memset(&action, 0, sizeof action);
    action.sa_handler = row->handler;
    action.sa_flags = (int)row->flags;
    sigemptyset(&action.sa_mask);
    add_stop_signals(&action.sa_mask);
    return sigaction(row->signal, &action, NULL);
}

int set_up_signals(void) {
    for (size_t i = 0; i < sizeof g_dispositions / sizeof *g_dispositions; i++)
        if (set_disposition(&g_dispositions[i]) < 0)
            return -1;
    return 0;
}

/* The stop signal that has come, delivered (its handler has run) or still
 * pending behind the mask; 0 when none has. */
int stop_signal(void) {
    sigset_t pending;

    sigpending(&pending);
    for (size_t i = 0; i < sizeof g_stop_signals / sizeof *g_stop_signals; i++) {
        struct sigaction now;
        int signal = g_stop_signals[i];
        if (sigaction(signal, NULL, &now) == 0 && now.sa_handler == SIG_DFL)
            return signal;
        if (sigismember(&pending, signal) == 1)
            return signal;
    }
    return 0;
}

/* Ends the process by the signal's default action, as it would have ended
 * without the stop: whoever waits for the server sees the same status. */
void end_by_signal(int signal) {
    sigset_t only;

    sigemptyset(&only);
    sigaddset(&only, signal);
    struct sigaction fallback;
    memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, NULL);
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &only, NULL);
}
