// SPDX-License-Identifier: MIT
/* Memory files read back whole; any failure of the harness itself aborts. */
#include "fuzz_io.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

int fuzz_memory_file(const char *name) {
    int fd = memfd_create(name, 0);
    if (fd < 0)
        abort();
    return fd;
}

void fuzz_reset_file(int fd) {
    if (ftruncate(fd, 0) < 0 || lseek(fd, 0, SEEK_SET) < 0)
        abort();
}

char *fuzz_read_file(int fd, size_t *len) {
    off_t size = lseek(fd, 0, SEEK_END);
    char *s = (char *)malloc((size_t)size + 1);
    if (size < 0 || !s || pread(fd, s, (size_t)size, 0) != size)
        abort();
    s[size] = '\0';
    *len = (size_t)size;
    return s;
}

/* Descriptor 1 shares its offset with the returned one, so resetting either
 * empties both. */
int fuzz_catch_stdout(void) {
    int fd = fuzz_memory_file("zo-stdout");
    if (dup2(fd, 1) < 0)
        abort();
    return fd;
}
