// SPDX-License-Identifier: MIT
/* Signal dispositions of the server: a child's end wakes the parent's wait
 * (children.cpp reaps and counts it), and a write to a closed pipe or socket
 * fails instead of killing. */
#include "server.h"

#include <signal.h>
#include <stddef.h>
#include <string.h>

typedef struct s_disposition {
    int signal;
    void (*handler)(int);
    int flags;
} t_disposition;

/* Only interrupts ppoll; a disposition left at its default would not. */
static void wake_parent(int) {}

static const t_disposition g_dispositions[] = {
    {SIGCHLD, wake_parent, SA_NOCLDSTOP},
    {SIGPIPE, SIG_IGN,     0           },
};

static int set_disposition(const t_disposition *row) {
    struct sigaction action;

    memset(&action, 0, sizeof action);
    action.sa_handler = row->handler;
    action.sa_flags = row->flags;
    sigemptyset(&action.sa_mask);
    return sigaction(row->signal, &action, NULL);
}

int set_up_signals(void) {
    for (size_t i = 0; i < sizeof g_dispositions / sizeof *g_dispositions; i++)
        if (set_disposition(&g_dispositions[i]) < 0)
            return -1;
    return 0;
}
