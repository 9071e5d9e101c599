/* serve_connection: the child's life, one log line per chunk the peer sends
 * until the stream ends or a read fails. */
#include "server.h"
#include "zo.h"

#include <stdlib.h>
#include <unistd.h>

/* One read takes at most this many bytes; the line shows all but the last. */
#define CHUNK_SIZE 1023

void serve_connection(int conn) {
    char chunk[CHUNK_SIZE];
    ssize_t n;

    for (;;) {
        n = read(conn, chunk, sizeof chunk);
        if (n <= 0)
            exit(0);
        chunk[n - 1] = '\0';
        zo_printf("==%i== received %i bytes: [%s]\n", (int)getpid(), (int)n, chunk);
    }
}
