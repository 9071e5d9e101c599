// SPDX-License-Identifier: MIT
/* client <addr> <port>: connects, sends the greeting in one write and closes;
 * an address that is not dotted IPv4, and a greeting the system does not
 * take, are reported. */
#include "client.h"
#include "zo.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

/* Eight bytes on the wire; the terminator is not sent. */
#define GREETING      "bonjour\n"
#define GREETING_SIZE 8

int main(int argc, char **argv) {
    int fd;

    /* A peer that reset the connection, or a closed standard error, must not
     * kill us, not even for the usage line: the write fails instead. */
    signal(SIGPIPE, SIG_IGN);
    if (argc != 3)
        zo_usage("%s <addr> <port>", argv[0]);
    if (!is_dotted_address(argv[1])) {
        zo_dprintf(2, "%s: %s: not a dotted IPv4 address\n", argv[0], argv[1]);
        return 1;
    }
    fd = create_client(argv[1], zo_atoi(argv[2]));
    if (fd < 0) {
        perror(argv[0]);
        return 1;
    }
    /* zo_dprintf completes short writes and returns -1 when the socket
     * refuses the rest (a peer that reset the connection): that, or a
     * failed close, ends with status 1 like a refused connection. Success
     * means the kernel took the eight bytes, not that the server read them:
     * TCP tells a sender that closes at once nothing more. */
    if (zo_dprintf(fd, "%s", GREETING) != GREETING_SIZE || close(fd) < 0) {
        perror(argv[0]);
        return 1;
    }
    return 0;
}
