// SPDX-License-Identifier: MIT
// The server over time: children reaped and descriptors returned after many
// connections, a failing accept that backs off and recovers, and children that
// survive a standard output nobody reads.
#include "program_harness.h"

#include <cerrno>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

class ServerLifetime : public ServerTest {
  protected:
    size_t zombies() {
        size_t count = 0;
        for (const t_proc &p : children_of(server.pid))
            count += p.state == 'Z';
        return count;
    }
};

// Batches of peers close at the same moment, so several children end while
// one SIGCHLD is pending: every one of them must still be reaped.
TEST_F(ServerLifetime, ManyConnectionsLeaveNoZombieAndNoDescriptor) {
    ASSERT_NE(start_server(), 0);
    int descriptors = open_fd_count(server.pid);
    ASSERT_GT(descriptors, 0);
    const int batches = 10, batch = 30;
    for (int b = 0; b < batches; b++) {
        std::vector<std::unique_ptr<t_socket>> peers;
        for (int i = 0; i < batch; i++) {
            peers.push_back(std::make_unique<t_socket>(connect_loopback(port)));
            ASSERT_GE(peers.back()->fd, 0);
            ASSERT_TRUE(send_all(peers.back()->fd, "hi\n"));
        }
        for (int i = 0; i < batch; i++)
            ASSERT_EQ(next_log().text, "hi") << "batch " << b << " line " << i;
    }
    EXPECT_TRUE(no_children(server.pid, 10000))
        << zombies() << " zombies among " << children_of(server.pid).size() << " children";
    EXPECT_EQ(open_fd_count(server.pid), descriptors);
    EXPECT_TRUE(server_running());
    output_fill(&server.err, now_ms() + 100);
    EXPECT_EQ(server.err.data, "") << "finished children must not show as failed accepts";
}

// A child serves its own peer only: when the parent dies, the port must
// refuse new peers instead of queueing them where no one accepts.
TEST_F(ServerLifetime, ChildrenDoNotHoldTheListeningSocket) {
    ASSERT_NE(start_server(), 0);
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(send_all(peer.fd, "first\n"));
    t_log first = next_log();
    ASSERT_TRUE(first.ok);
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    t_socket late(connect_loopback(port));
    EXPECT_LT(late.fd, 0) << "a peer was queued on a port nobody serves";
    EXPECT_EQ(errno, ECONNREFUSED);
    ASSERT_TRUE(send_all(peer.fd, "second\n"));
    t_log second = next_log();
    EXPECT_EQ(second.text, "second");
    EXPECT_EQ(second.pid, first.pid);
}

// With a soft limit of four descriptors the listening socket is the last one
// the server may open: every accept fails with EMFILE until the limit is
// raised from outside.
TEST_F(ServerLifetime, AcceptOutOfDescriptorsBacksOffAndRecovers) {
    ASSERT_NE(start_server(nullptr, 4), 0);
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(send_all(peer.fd, "late\n"));
    expect_backed_off_reports(&server.err);
    EXPECT_EQ(next_line(0), "") << "no child is forked for a failed accept";
    EXPECT_TRUE(children_of(server.pid).empty());

    struct rlimit roomier = {64, RLIM_INFINITY};
    struct rlimit old;
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, nullptr, &old), 0);
    roomier.rlim_max = old.rlim_max;
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &roomier, nullptr), 0);
    t_log log = next_log(3000);
    EXPECT_TRUE(log.ok) << "the waiting connection is served once descriptors are free";
    EXPECT_EQ(log.text, "late");
    EXPECT_TRUE(server_running());
}

// The reading end of the server's standard output goes away: each log line
// fails to be written, and the child must go on reading all the same. Its
// byte count of reads shows how far it got.
TEST_F(ServerLifetime, ChildGoesOnReadingWhenItsLogCannotBeWritten) {
    ASSERT_NE(start_server(), 0);
    output_close(&server.out);
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(send_all(peer.fd, "one\n"));
    pid_t child = 0;
    long long deadline = now_ms() + 5000;
    while (!child && now_ms() < deadline) {
        for (const t_proc &p : children_of(server.pid))
            if (io_counter(p.pid, "rchar") >= 4)
                child = p.pid;
        sleep_ms(5);
    }
    ASSERT_NE(child, 0) << "no child read the first chunk";
    ASSERT_TRUE(send_all(peer.fd, "two\n"));
    deadline = now_ms() + 5000;
    long long read_bytes = io_counter(child, "rchar");
    while (read_bytes >= 0 && read_bytes < 8 && now_ms() < deadline) {
        sleep_ms(5);
        read_bytes = io_counter(child, "rchar");
    }
    EXPECT_EQ(read_bytes, 8) << "-1: the child died after its first failed log write";
    t_socket again(connect_loopback(port));
    EXPECT_GE(again.fd, 0);
    EXPECT_TRUE(server_running());
}

} // namespace
