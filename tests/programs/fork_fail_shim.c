/* Preloaded into the server by the fault tests: fork works ZO_FORK_FAIL_AFTER
 * times in this process, then fails with EAGAIN as when processes run out. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

typedef pid_t (*t_fork)(void);

static int g_forks_done;

pid_t fork(void) {
    const char *after = getenv("ZO_FORK_FAIL_AFTER");
    t_fork real = (t_fork)dlsym(RTLD_NEXT, "fork");

    if (after && g_forks_done >= atoi(after)) {
        errno = EAGAIN;
        return -1;
    }
    g_forks_done++;
    return real();
}
