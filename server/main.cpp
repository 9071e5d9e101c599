/* server <port>: listens on the port on every local IPv4 address and serves
 * each connection in a child process of its own. */
#include "server.h"
#include "zo.h"

#include <stdio.h>
#include <unistd.h>

/* Returns only when a fork fails; running children go on serving. */
static int accept_forever(int listener, const char *name) {
    int conn;
    pid_t pid;

    for (;;) {
        conn = accept_connection(listener, name);
        pid = fork();
        if (pid < 0) {
            perror(name);
            return 1;
        }
        if (pid == 0) {
            /* Once the parent is gone, nobody may be left to queue peers
             * that no one will ever accept. */
            close(listener);
            serve_connection(conn);
        }
        close(conn);
    }
}

int main(int argc, char **argv) {
    int listener;

    /* First, so that even the usage line cannot die of a closed stderr. */
    if (open_standard_descriptors() < 0 || set_up_signals() < 0) {
        perror(argv[0]);
        return 1;
    }
    if (argc != 2)
        zo_usage("%s <port>", argv[0]);
    listener = create_server(zo_atoi(argv[1]));
    if (listener < 0) {
        perror(argv[0]);
        return 1;
    }
    return accept_forever(listener, argv[0]);
}
