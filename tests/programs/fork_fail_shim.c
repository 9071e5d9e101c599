/* SPDX-License-Identifier: MIT */
/* Preloaded into the server by the fault tests: fork fails with EAGAIN, as
 * when processes run out, for the first ZO_FORK_FAIL_FIRST calls, or for
 * every call once it has worked ZO_FORK_FAIL_AFTER times. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

typedef pid_t (*t_fork)(void);

static int g_forks_done;
static int g_forks_failed;

static int fork_must_fail(void) {
    const char *first = getenv("ZO_FORK_FAIL_FIRST");
    const char *after = getenv("ZO_FORK_FAIL_AFTER");

    if (first && g_forks_failed < atoi(first))
        return 1;
    return after && g_forks_done >= atoi(after);
}

pid_t fork(void) {
    t_fork real = (t_fork)dlsym(RTLD_NEXT, "fork");

    if (fork_must_fail()) {
        g_forks_failed++;
        errno = EAGAIN;
        return -1;
    }
    g_forks_done++;
    return real();
}
