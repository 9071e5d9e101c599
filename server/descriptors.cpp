// SPDX-License-Identifier: MIT
/* open_standard_descriptors: 0, 1 and 2 open before any socket is made. A
 * socket given one of their numbers would carry the log line written to
 * descriptor 1, or a report for descriptor 2, to a peer. */
#include "server.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

/* A closed one is opened on /dev/null; open takes the lowest free number,
 * which is that one since those below it are open by then. */
int open_standard_descriptors(void) {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        if (open("/dev/null", O_RDWR) != fd)
            return -1;
    }
    return 0;
}
