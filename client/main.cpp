/* client <addr> <port>: connects, sends the greeting in one write and closes. */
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
     * kill us, not even for the usage line: a failed write is ignored. */
    signal(SIGPIPE, SIG_IGN);
    if (argc != 3)
        zo_usage("%s <addr> <port>", argv[0]);
    fd = create_client(argv[1], zo_atoi(argv[2]));
    if (fd < 0) {
        perror(argv[0]);
        return 1;
    }
    (void)!write(fd, GREETING, GREETING_SIZE);
    close(fd);
    return 0;
}
