// SPDX-License-Identifier: MIT
// Writes that fail, through real descriptors: each entry point of the
// zo_printf family returns -1 with the write's errno, and a full
// non-blocking pipe is waited on until every byte has gone through.
#include "va_forms.h"
#include "zo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// Ignores SIGPIPE for the life of a test, so a broken pipe shows as EPIPE.
struct t_sigpipe_ignored {
    struct sigaction saved;
    t_sigpipe_ignored() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved);
    }
    ~t_sigpipe_ignored() {
        sigaction(SIGPIPE, &saved, nullptr);
    }
};

// A descriptor that every write fails on, and the errno it fails with.
struct t_bad_place {
    const char *name;
    int err;
    std::function<int()> open; // the descriptor; -1 stays -1
};

int closed_descriptor() {
    int fd = open("/dev/null", O_WRONLY);
    close(fd);
    return fd;
}

int broken_pipe() {
    int ends[2];
    if (pipe(ends) != 0)
        return -2;
    close(ends[0]);
    return ends[1];
}

const t_bad_place g_bad_places[] = {
    {"fd_minus_one", EBADF,  [] { return -1; }                         },
    {"closed_fd",    EBADF,  closed_descriptor                         },
    {"read_only_fd", EBADF,  [] { return open("/dev/null", O_RDONLY); }},
    {"dev_full",     ENOSPC, [] { return open("/dev/full", O_WRONLY); }},
    {"broken_pipe",  EPIPE,  broken_pipe                               },
};

// zo_printf writes to descriptor 1: the bad place stands in for it meanwhile
// (a descriptor that is not open leaves 1 closed).
int via_printf(int fd, const char *format, const char *arg) {
    bool is_open = fcntl(fd, F_GETFD) >= 0;
    int saved = dup(1);
    if (is_open)
        dup2(fd, 1);
    else
        close(1);
    int n = zo_printf(format, arg);
    int err = errno;
    dup2(saved, 1);
    close(saved);
    errno = err;
    return n;
}

struct t_entry {
    const char *name;
    std::function<int(int, const char *, const char *)> call;
};

const t_entry g_entries[] = {
    {"zo_dprintf",                                     [](int fd, const char *f, const char *a) { return zo_dprintf(fd, f, a); }},
    {"zo_vdprintf", [](int fd,          const char *f, const char *a) { return via_vdprintf(fd, f, a); }},
    {"zo_printf",                                       via_printf                         },
};

// A short text stays in the call's frame; a long one is on the heap, which
// is released after the failed write and must leave its errno.
TEST(WriteErrors, EveryEntryReturnsMinusOneWithTheWritesErrno) {
    t_sigpipe_ignored quiet;
    const std::string long_text(1000, 'x');
    for (const char *arg : {"some text", long_text.c_str()}) {
        for (const t_bad_place &place : g_bad_places) {
            for (const t_entry &entry : g_entries) {
                int fd = place.open();
                ASSERT_NE(fd, -2) << place.name;
                errno = 0;
                int n = entry.call(fd, "%s and more\n", arg);
                int err = errno;
                if (fd >= 0)
                    close(fd);
                EXPECT_EQ(n, -1) << place.name << " " << entry.name;
                EXPECT_EQ(err, place.err) << place.name << " " << entry.name;
            }
        }
    }
}

TEST(WriteErrors, EmptyTextToABadDescriptorFailsToo) {
    errno = 0;
    EXPECT_EQ(zo_dprintf(-1, ""), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(WriteErrors, GoodDescriptorStillGetsTheLength) {
    int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(zo_dprintf(fd, "%s-%d", "abc", 42), 6);
    EXPECT_EQ(zo_dprintf(fd, ""), 0);
    close(fd);
}

// Reads the pipe only once the writer has filled it, so the writer must
// have met EAGAIN; then takes everything until the writer closes.
struct t_late_reader {
    int fd;
    bool saw_full = false;
    std::string got;

    void run() {
        int room = fcntl(fd, F_GETPIPE_SZ);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int queued = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ioctl(fd, FIONREAD, &queued) == 0 && queued >= room) {
                saw_full = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        char buf[8192];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            got.append(buf, (size_t)n);
        }
    }
};

std::string long_text(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = (char)('a' + i % 23);
    return s;
}

struct t_nonblocking_case {
    const char *name;
    std::function<int(int, const std::string &)> write; // the returned length, or 0
};

const t_nonblocking_case g_nonblocking_cases[] = {
    {"zo_dprintf",   [](int fd, const std::string &s) { return zo_dprintf(fd, "%s", s.c_str()); }},
    {"zo_putstr_fd",
     [](int fd,                 const std::string &s) {
         zo_putstr_fd(s.c_str(), fd);
         return (int)s.size();
     }                                                                            },
};

TEST(WriteErrors, FullNonBlockingPipeIsWaitedOnUntilEveryByteArrives) {
    const std::string text = long_text(200000);
    for (const t_nonblocking_case &c : g_nonblocking_cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
        t_late_reader reader{ends[0], false, std::string()};
        std::thread drain([&reader] { reader.run(); });
        int n = c.write(ends[1], text);
        close(ends[1]);
        drain.join();
        close(ends[0]);
        EXPECT_TRUE(reader.saw_full) << c.name;
        EXPECT_EQ(n, 200000) << c.name;
        EXPECT_EQ(reader.got.size(), text.size()) << c.name;
        EXPECT_TRUE(reader.got == text) << c.name;
    }
}

} // namespace
