/* SPDX-License-Identifier: MIT */
// Write capture for unit tests: the unit binary links with --wrap=write, so
// every write the library makes can be recorded instead of reaching a descriptor.
#ifndef ZO_TEST_CAPTURE_H
#define ZO_TEST_CAPTURE_H

#include <string>
#include <sys/types.h>
#include <vector>

struct t_write {
    int fd;
    std::string bytes;
};

// How the fake write answers while capturing; defaults accept every byte.
struct t_write_script {
    size_t max_per_call = 0; // 0: no limit; otherwise a short write of at most this many bytes
    int eintr_first = 0;     // the first N calls fail with EINTR
    int fail_errno = 0;      // non-zero: every call after the EINTRs fails with this error
};

void capture_start(const t_write_script &script = t_write_script());
std::vector<t_write> capture_stop();

// All captured bytes written to fd, in order.
std::string bytes_on(const std::vector<t_write> &writes, int fd);

#endif
