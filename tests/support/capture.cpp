// SPDX-License-Identifier: MIT
// Fake write for the unit tests; see capture.h.
#include "capture.h"

#include <cerrno>
#include <unistd.h>

// Takes the place of write: between capture_start and capture_stop each call is recorded and
// answered from the script, and outside them it goes to the real function. Starting clears the
// list and the call count, so no capture sees an earlier one's writes.
extern "C" ssize_t __real_write(int fd, const void *buf, size_t n);

namespace {
bool g_capturing = false;
t_write_script g_script;
int g_calls = 0;
std::vector<t_write> g_writes;
} // namespace

extern "C" ssize_t __wrap_write(int fd, const void *buf, size_t n) {
    if (!g_capturing)
        return __real_write(fd, buf, n);
    int call = g_calls++;
    // Calls count from 0 across all descriptors: with eintr_first 2, calls 0 and 1 fail and call 2
    // goes on.
    if (call < g_script.eintr_first) {
        g_writes.push_back({fd, std::string()});
        errno = EINTR;
        return -1;
    }
    if (g_script.fail_errno) {
        g_writes.push_back({fd, std::string()});
        errno = g_script.fail_errno;
        return -1;
    }
    size_t taken = n;
    // With a limit of 3, a write of 8 bytes records and returns 3, leaving the caller to send the
    // rest.
    if (g_script.max_per_call && taken > g_script.max_per_call)
        taken = g_script.max_per_call;
    g_writes.push_back({fd, std::string(static_cast<const char *>(buf), taken)});
    return static_cast<ssize_t>(taken);
}

void capture_start(const t_write_script &script) {
    g_writes.clear();
    g_script = script;
    g_calls = 0;
    g_capturing = true;
}

std::vector<t_write> capture_stop() {
    g_capturing = false;
    std::vector<t_write> out;
    out.swap(g_writes);
    return out;
}

std::string bytes_on(const std::vector<t_write> &writes, int fd) {
    std::string all;
    for (const t_write &w : writes)
        if (w.fd == fd)
            all += w.bytes;
    return all;
}
