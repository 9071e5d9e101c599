/* SPDX-License-Identifier: MIT */
// Helpers of the load and fault tests, beside program_harness.h: checking a
// server's log against the exact bytes a peer sent, peers that end badly,
// and /proc views of descriptors and CPU time.
#ifndef RELIABILITY_SUPPORT_H
#define RELIABILITY_SUPPORT_H

#include "program_harness.h"

#include <string>
#include <sys/types.h>

// The log of one peer's stream, read from the front of a server's output.
struct t_stream_check {
    size_t stream_done = 0; // bytes of the stream accounted for by whole lines
    size_t output_used = 0; // bytes of the output those lines took
    int lines = 0;
    pid_t pid = 0;     // the child that wrote them
    std::string error; // set at the first byte that is not as it must be
};

// Lines for one stream, each "==PID== received N bytes: [TEXT]\n" with TEXT
// the chunk's first N - 1 bytes up to any zero byte, every line from one pid.
t_stream_check check_stream_log(const std::string &output, const std::string &stream);

// Reads the server's output until the whole stream is logged, the log goes
// wrong, or the time is up.
t_stream_check read_stream_log(t_output *out, const std::string &stream, int timeout_ms);

// Whole lines until count have come or the time is up.
std::vector<std::string> read_lines(t_output *out, size_t count, int timeout_ms);

// Starts a program with the listed standard descriptors (0, 1, 2) closed;
// the others open on /dev/null, stderr on a pipe. It leads its own group.
t_child spawn_without(const std::vector<std::string> &argv, const std::vector<int> &closed);

// Closes with SO_LINGER 0: the peer sees a reset instead of an end of stream.
void reset_close(int fd);
int connect_nonblocking(int port); // connection may still be in progress

int highest_fd(pid_t pid);
long long cpu_time_ms(pid_t pid); // user + system time so far, -1 when gone
std::string decimal_plus(const std::string &digits, long long addend); // non-negative result

#endif
