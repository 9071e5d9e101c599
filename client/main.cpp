/* client <addr> <port>: connects, sends the greeting in one write and closes;
 * a greeting that cannot be sent is reported. */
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
    fd = create_client(argv[1], zo_atoi(argv[2]));
    if (fd < 0) {
        perror(argv[0]);
        return 1;
    }
    /* Short writes are completed; a greeting that cannot be sent whole, or a
     * close that fails, is a failure like a refused connection. */
    if (zo_dprintf(fd, "%s", GREETING) != GREETING_SIZE || close(fd) < 0) {
        perror(argv[0]);
        return 1;
    }
    return 0;
}
