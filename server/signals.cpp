/* Signal dispositions of the server: finished children are reaped as they
 * end, and a write to a closed pipe or socket fails instead of killing. */
#include "server.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/wait.h>

typedef struct s_disposition {
    int signal;
    void (*handler)(int);
    int flags;
} t_disposition;

/* Runs between any two instructions of the accept loop, hence errno kept. */
static void reap_children(int) {
    int saved = errno;

    while (waitpid(-1, NULL, WNOHANG) > 0)
        ;
    errno = saved;
}

static const t_disposition g_dispositions[] = {
    {SIGCHLD, reap_children, SA_RESTART | SA_NOCLDSTOP},
    {SIGPIPE, SIG_IGN,       0                        },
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
