/* SPDX-License-Identifier: MIT */
/* zo_minlog <port>: the least a fork-per-connection logger does, the yardstick
 * of the server benchmark. It accepts, forks, and the child logs each chunk
 * with one snprintf and one write, then ends with exit(0) at the stream's end.
 * No escaping, no child ceiling, no retries: the kernel reaps the children. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { CHUNK = 1023, BACKLOG = 42 };

static void serve(int conn) {
    char chunk[CHUNK];
    char line[CHUNK + 64];
    ssize_t n;

    while ((n = read(conn, chunk, sizeof chunk)) > 0) {
        chunk[n - 1] = '\0';
        int len = snprintf(line, sizeof line, "==%i== received %i bytes: [%s]\n", (int)getpid(),
                           (int)n, chunk);
        /* A line that cannot be written is dropped, as the server drops it. */
        if (write(1, line, (size_t)len) < 0)
            continue;
    }
    exit(0);
}

static int listen_on(int port) {
    struct sockaddr_in address;
    int fd = socket(AF_INET, SOCK_STREAM, 0);

    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd < 0 || bind(fd, (struct sockaddr *)&address, sizeof address) < 0 ||
        listen(fd, BACKLOG) < 0)
        return -1;
    return fd;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <port>\n", argv[0]);
        return 255;
    }
    int listener = listen_on(atoi(argv[1]));
    if (listener < 0) {
        perror(argv[0]);
        return 1;
    }
    signal(SIGCHLD, SIG_IGN);
    for (;;) {
        int conn = accept(listener, NULL, NULL);
        if (conn < 0)
            continue;
        if (fork() == 0)
            serve(conn);
        close(conn);
    }
}
