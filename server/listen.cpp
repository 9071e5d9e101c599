/* create_server: a TCP socket bound to the port on every local IPv4 address,
 * listening. No socket option is set, so a port still held elsewhere fails. */
#include "server.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define BACKLOG 42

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
    if (listen(fd, BACKLOG) < 0)
        return fail_closing(fd);
    return fd;
}
