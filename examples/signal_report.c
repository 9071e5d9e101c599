/* SPDX-License-Identifier: MIT */
/* A report from inside a signal handler: zo_snprintf formats into a buffer on
 * the stack with no heap and no lock, and write(2) sends it; errno is kept
 * for the code the signal interrupted. */
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>
#include <zo.h>

static volatile sig_atomic_t g_received;

/* The line is cut to the buffer, less one byte kept for its newline. */
static void on_signal(int sig) {
    int saved = errno;
    char line[40];
    int n = zo_snprintf(line, sizeof line - 1, "signal %d, #%d: %s", sig, (int)++g_received,
                        "a text longer than the line's buffer");
    if (n >= 0) {
        size_t len = n < (int)sizeof line - 1 ? (size_t)n : sizeof line - 2;
        line[len] = '\n';
        (void)write(1, line, len + 1);
    }
    errno = saved;
}

int main(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGUSR1, &action, 0) != 0)
        return 1;
    for (int i = 0; i < 3; i++)
        raise(SIGUSR1);
    zo_printf("%d signals handled\n", (int)g_received);
    return g_received == 3 ? 0 : 1;
}
