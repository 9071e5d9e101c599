/* serve_connection: the child's life, one log line per chunk the peer sends
 * until the stream ends or a read fails. The chunk's text is escaped first
 * (escape.cpp), so each chunk gives exactly one line. */
#include "server.h"
#include "zo.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

/* One read takes at most this many bytes; the line shows all but the last. */
#define CHUNK_SIZE 1023

/* A failed log write is not examined: the child goes on reading. A read
 * that a signal interrupts (the SIGCHLD handler inherited from the parent
 * does not restart it) has not failed, and is made again. */
void serve_connection(int conn) {
    char chunk[CHUNK_SIZE];
    char shown[ESCAPED_SIZE(CHUNK_SIZE - 1)];
    ssize_t n;

    for (;;) {
        n = read(conn, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            exit(0);
        chunk[n - 1] = '\0';
        zo_printf("==%i== received %i bytes: [%s]\n", (int)getpid(), (int)n,
                  escape_for_log(shown, chunk));
    }
}
