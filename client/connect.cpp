// SPDX-License-Identifier: MIT
/* create_client: a TCP socket connected to an IPv4 address and port, and
 * the check of the address's text. */
#include "client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* inet_addr's failure value is also the address 255.255.255.255, so that
 * text alone is taken at its word. Otherwise a name such as "localhost", or
 * a typing error, would send the attempt to the broadcast address, and the
 * user would read about an unreachable network rather than about the text. */
int is_dotted_address(const char *address) {
    return inet_addr(address) != INADDR_NONE || strcmp(address, "255.255.255.255") == 0;
}

/* The address has passed is_dotted_address. */
static void fill_peer_address(struct sockaddr_in *peer, const char *address, int port) {
    memset(peer, 0, sizeof *peer);
    peer->sin_family = AF_INET;
    peer->sin_port = htons((uint16_t)port); /* modulo 2^16, as in the server */
    peer->sin_addr.s_addr = inet_addr(address);
}

int create_client(const char *address, int port) {
    struct protoent *proto = getprotobyname("tcp");
    struct sockaddr_in peer;
    int fd;
    int saved;

    if (!proto)
        return -1;
    fd = socket(AF_INET, SOCK_STREAM, proto->p_proto);
    if (fd < 0)
        return -1;
    fill_peer_address(&peer, address, port);
    if (connect(fd, (struct sockaddr *)&peer, sizeof peer) < 0) {
        saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}
