// SPDX-License-Identifier: MIT
/* create_server: a TCP socket bound to the port on every local IPv4 address,
 * listening with the deepest queue the system grants. No socket option is
 * set, so a port still held elsewhere fails. */
#include "server.h"
#include "zo.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* The system's own ceiling on a listen queue; the kernel cuts any larger
 * request down to it. */
#define SYSTEM_BACKLOG_FILE "/proc/sys/net/core/somaxconn"

static void fill_wildcard_address(struct sockaddr_in *address, int port) {
    memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons((uint16_t)port); /* modulo 2^16: 65616 is port 80 */
    address->sin_addr.s_addr = htonl(INADDR_ANY);
}

/* On failure the descriptor is closed with errno kept for the caller's report. */
static int fail_closing(int fd) {
    int saved = errno;

    close(fd);
    errno = saved;
    return -1;
}

/* The number the file begins with, or 0 when it cannot be read. A value
 * that wraps is harmless: listen cuts any queue down to the system's limit. */
static int read_number(const char *path) {
    char text[16];
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    ssize_t n = fd < 0 ? -1 : read(fd, text, sizeof text - 1);

    if (fd >= 0)
        close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    return zo_atoi(text);
}

/* A burst of peers waits in this queue while children are forked, and a
 * peer the full queue has no room for loses what it sent: Linux drops the
 * last packet of its handshake, the peer believes itself connected and its
 * data dies in retransmissions. So the queue is as deep as the system
 * allows: SOMAXCONN, or the system's limit where an administrator raised
 * it above that. */
static int listen_backlog(void) {
    int system_limit = read_number(SYSTEM_BACKLOG_FILE);

    return system_limit > SOMAXCONN ? system_limit : SOMAXCONN;
}

int create_server(int port) {
    struct protoent *proto = getprotobyname("tcp");
    struct sockaddr_in address;
    int fd;

    if (!proto)
        return -1;
    fd = socket(AF_INET, SOCK_STREAM, proto->p_proto);
    if (fd < 0)
        return -1;
    fill_wildcard_address(&address, port);
    if (bind(fd, (struct sockaddr *)&address, sizeof address) < 0)
        return fail_closing(fd);
    if (listen(fd, listen_backlog()) < 0)
        return fail_closing(fd);
    return fd;
}
