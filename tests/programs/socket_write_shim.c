/* SPDX-License-Identifier: MIT */
/* Preloaded into the client by its tests: a write to a socket takes at most
 * ZO_SOCKET_WRITE_MOST bytes, or fails with the error number in
 * ZO_SOCKET_WRITE_ERRNO, as a peer that resets the connection makes it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

typedef ssize_t (*t_write)(int, const void *, size_t);

static int is_socket(int fd) {
    struct stat st;

    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

ssize_t write(int fd, const void *data, size_t len) {
    t_write real = (t_write)dlsym(RTLD_NEXT, "write");
    const char *most = getenv("ZO_SOCKET_WRITE_MOST");
    const char *err = getenv("ZO_SOCKET_WRITE_ERRNO");

    if (!is_socket(fd))
        return real(fd, data, len);
    if (err) {
        errno = atoi(err);
        return -1;
    }
    if (most && len > (size_t)atoi(most))
        len = (size_t)atoi(most);
    return real(fd, data, len);
}
