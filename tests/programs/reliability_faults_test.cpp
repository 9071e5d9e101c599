// SPDX-License-Identifier: MIT
// The server against peers and surroundings that misbehave: resets in mid
// stream, one byte at a time, one and ten megabytes, binary bytes, peers
// that vanish, a standard output nobody reads, too few descriptors and a
// fork that fails.
// Through all of it every byte a peer sent is logged exactly as the log
// format says, and no process is left behind.
#include "reliability_support.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

namespace {

// Kills what is left of a process group whose leader is gone.
struct t_group_kill {
    pid_t group;
    explicit t_group_kill(pid_t g) : group(g) {}
    ~t_group_kill() {
        kill(-group, SIGKILL);
    }
};

class ServerFaults : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_NE(start_server(), 0);
        descriptors = open_fd_count(server.pid);
    }

    // The peer's stream, sent in one go, comes out exactly in the log.
    void expect_stream_logged(const std::string &stream, int timeout_ms = 20000) {
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, stream));
        t_stream_check c = read_stream_log(&server.out, stream, timeout_ms);
        EXPECT_EQ(c.error, "");
        EXPECT_EQ(c.stream_done, stream.size()) << "after " << c.lines << " lines";
        server.out.data.erase(0, c.output_used);
    }

    // Still serving, nothing reported, every child reaped, no descriptor kept.
    void expect_unharmed() {
        EXPECT_TRUE(children_gone(server.pid, 10000))
            << children_of(server.pid).size() << " children left";
        EXPECT_EQ(open_fd_count(server.pid), descriptors);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, "after\n"));
        t_log log = next_log();
        EXPECT_TRUE(log.ok);
        EXPECT_EQ(log.text, "after");
        output_fill(&server.err, now_ms() + 50);
        EXPECT_EQ(server.err.data, "");
    }

    int descriptors = 0;
};

// A line of the reset peers is either the one awaited or a whole chunk of
// what they sent before resetting.
bool awaited_or_tail(const std::string &line, const std::string &awaited) {
    t_log log = parse_log_line(line);
    EXPECT_TRUE(log.ok) << line;
    if (log.ok && log.text == awaited)
        return true;
    EXPECT_EQ(log.text, std::string(log.ok ? log.count - 1 : 0, 'r')) << line;
    return false;
}

TEST_F(ServerFaults, PeersResetInMidStream) {
    for (int i = 0; i < 20; i++) {
        std::string awaited = "part " + std::to_string(i);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, awaited + "\n"));
        bool found = false;
        for (std::string line; !found && !(line = next_line()).empty();)
            found = awaited_or_tail(line, awaited);
        ASSERT_TRUE(found) << awaited << " was not logged";
        // More is on its way when the reset comes: what arrives is logged
        // whole or not at all.
        send_all(peer.fd, std::string(3000, 'r'));
        reset_close(peer.fd);
        peer.fd = -1;
    }
    ASSERT_TRUE(children_gone(server.pid, 10000));
    for (std::string line; !(line = next_line(0)).empty();)
        EXPECT_FALSE(awaited_or_tail(line, "")) << line;
    expect_unharmed();
}

TEST_F(ServerFaults, OneByteAtATime) {
    const std::string stream = "bonjour, one byte at a time\n";
    {
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        int one = 1;
        setsockopt(peer.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Each byte goes once the one before is logged, so that each has a
        // read of its own however busy the machine is.
        for (size_t i = 0; i < stream.size(); i++) {
            ASSERT_TRUE(send_all(peer.fd, stream.substr(i, 1)));
            ASSERT_GE(wait_for_copies(&server.out, "\n", i + 1, 10000), 0) << "byte " << i;
        }
    }
    t_stream_check c = read_stream_log(&server.out, stream, 10000);
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.stream_done, stream.size());
    EXPECT_EQ(c.lines, (int)stream.size()) << "the bytes did not come one by one";
    server.out.data.erase(0, c.output_used);
    expect_unharmed();
}

TEST_F(ServerFaults, OneMegabyte) {
    std::string stream;
    for (int i = 0; stream.size() < (1 << 20); i++)
        stream += "line " + std::to_string(i) + " of a megabyte, with %d and {red} in it\n";
    stream.resize(1 << 20);
    expect_stream_logged(stream);
    expect_unharmed();
}

// Ten megabytes from one peer, sent while the log is read: over ten
// thousand chunks, each cut wherever the reads fall (through UTF-8
// characters too, whose halves are then escaped), and every byte logged.
TEST_F(ServerFaults, TenMegabytesFromOnePeer) {
    std::string stream;
    for (int i = 0; stream.size() < (10 << 20); i++)
        stream += "flood line " + std::to_string(i) + " caf\xc3\xa9 \xe2\x80\xa6 \x1b[0m\n";
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    bool sent = false;
    std::thread sender([&] { sent = send_all(peer.fd, stream); });
    t_stream_check c = read_stream_log(&server.out, stream, 60000);
    // A sender still blocked (the log went wrong) is let go.
    shutdown(peer.fd, SHUT_RDWR);
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.stream_done, stream.size()) << "after " << c.lines << " lines";
    EXPECT_GE(c.lines, (10 << 20) / k_read_size);
    server.out.data.erase(0, c.output_used);
    expect_unharmed();
}

// Zero bytes cut a line's text short. Control bytes, escape sequences among
// them, are escaped as \xHH, so they reach the log as text a terminal does
// not act on; '%' and '{' are written as they came, never read as a format.
TEST_F(ServerFaults, BinaryBytesWithZerosAndEscapes) {
    std::string stream;
    for (int round = 0; round < 64; round++) {
        for (int b = 0; b < 256; b++)
            stream += (char)((b * 7 + round) & 0xff);
        stream += "\033[31mred\033[0m %s%n%d {ran}{red}";
        stream += std::string(1, '\0') + "after a zero\n";
    }
    expect_stream_logged(stream);
    expect_unharmed();
}

TEST_F(ServerFaults, PeersConnectAndVanish) {
    std::vector<std::unique_ptr<t_socket>> peers;
    for (int i = 0; i < 50; i++) {
        peers.push_back(std::make_unique<t_socket>(connect_loopback(port)));
        ASSERT_GE(peers.back()->fd, 0);
    }
    for (size_t i = 0; i < peers.size(); i += 2) {
        reset_close(peers[i]->fd);
        peers[i]->fd = -1;
    }
    peers.clear();
    ASSERT_TRUE(children_gone(server.pid, 10000));
    EXPECT_EQ(next_line(0), "") << "a peer that sent nothing is not logged";
    expect_unharmed();
}

// The reading end of standard output is gone: children fail to write their
// lines and must still read to the end and exit, and the server goes on.
TEST_F(ServerFaults, StandardOutputWhoseReaderHasGone) {
    output_close(&server.out);
    for (int round = 0; round < 3; round++) {
        std::vector<std::unique_ptr<t_socket>> peers;
        for (int i = 0; i < 30; i++) {
            peers.push_back(std::make_unique<t_socket>(connect_loopback(port)));
            ASSERT_GE(peers.back()->fd, 0);
            ASSERT_TRUE(send_all(peers.back()->fd, "into the void\n"));
        }
    }
    EXPECT_TRUE(children_gone(server.pid, 10000))
        << children_of(server.pid).size() << " children left";
    EXPECT_EQ(open_fd_count(server.pid), descriptors);
    EXPECT_TRUE(server_running());
    output_fill(&server.err, now_ms() + 50);
    EXPECT_EQ(server.err.data, "");
}

// Started with standard descriptors closed, the server must not let its
// sockets take their numbers: the log line written to descriptor 1 would
// then go back to the peer, and a report on descriptor 2 to the network.
TEST(ServerDescriptors, ClosedStandardDescriptorsNeverCarryTheLogToAPeer) {
    const std::vector<std::vector<int>> closed_sets = {
        {0,  1},
        {1 },
        {1, 2},
        {0, 1, 2},
        {2 }
    };
    for (const std::vector<int> &closed : closed_sets) {
        std::string shown;
        for (int fd : closed)
            shown += std::to_string(fd) + " ";
        SCOPED_TRACE("closed: " + shown);
        t_child server = spawn_without({"server", std::to_string(free_port())}, closed);
        ASSERT_GT(server.pid, 0);
        t_group_kill cleanup(server.pid);
        int port = await_listening(server.pid);
        ASSERT_NE(port, 0);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, "secret\n"));
        // Once the child has ended, all it wrote to the peer is there to read.
        shutdown(peer.fd, SHUT_WR);
        ASSERT_TRUE(children_gone(server.pid, 10000));
        struct pollfd p = {peer.fd, POLLIN, 0};
        char back[256];
        ssize_t n = poll(&p, 1, 0) == 1 ? recv(peer.fd, back, sizeof back, 0) : 0;
        EXPECT_EQ(n, 0) << "sent back to the peer: " << std::string(back, n > 0 ? n : 0);
        EXPECT_EQ(waitpid(server.pid, nullptr, WNOHANG), 0) << "the server ended";
        kill(-server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
        output_close(&server.err);
    }
}

class ServerLimits : public ServerTest {
  protected:
    // Peers connecting while accept cannot take them: they wait in the
    // backlog or in the system's retries, and send once connected.
    struct t_waiting {
        int fd;
        std::string text;
        bool sent;
    };

    void send_when_connected(std::vector<t_waiting> *peers, int timeout_ms) {
        long long deadline = now_ms() + timeout_ms;
        size_t unsent = peers->size();
        while (unsent > 0 && now_ms() < deadline) {
            unsent = 0;
            for (t_waiting &p : *peers) {
                struct pollfd w = {p.fd, POLLOUT, 0};
                if (!p.sent && poll(&w, 1, 0) == 1 && (w.revents & POLLOUT))
                    p.sent = send_all(p.fd, p.text + "\n");
                unsent += !p.sent;
            }
            sleep_ms(10);
        }
    }

    std::set<std::string> logged_texts(size_t count, int timeout_ms) {
        std::set<std::string> texts;
        for (const std::string &line : read_lines(&server.out, count, timeout_ms)) {
            t_log log = parse_log_line(line);
            EXPECT_TRUE(log.ok) << line;
            texts.insert(log.text);
        }
        return texts;
    }
};

// With 32 descriptors a hundred peers at once are served, since the parent
// keeps none of theirs. Then the limit drops below the next free descriptor
// and a hundred more come: accept fails with EMFILE, the server reports and
// waits instead of spinning, and serves them all once the limit is back.
TEST_F(ServerLimits, OutOfDescriptorsReportsBacksOffAndRecovers) {
    ASSERT_NE(start_server(nullptr, 32), 0);
    int idle = open_fd_count(server.pid);
    std::vector<std::unique_ptr<t_socket>> first;
    for (int i = 0; i < 100; i++) {
        first.push_back(std::make_unique<t_socket>(connect_loopback(port)));
        ASSERT_GE(first.back()->fd, 0);
        ASSERT_TRUE(send_all(first.back()->fd, "first " + std::to_string(i) + "\n"));
    }
    EXPECT_EQ(logged_texts(100, 20000).size(), 100u);
    // The last connection may still be open in the parent, just after its
    // fork: the limit must be set from the descriptors it keeps for good.
    long long settled = now_ms() + 5000;
    while (open_fd_count(server.pid) != idle && now_ms() < settled)
        sleep_ms(5);
    ASSERT_EQ(open_fd_count(server.pid), idle);

    struct rlimit scarce, old;
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, nullptr, &old), 0);
    scarce = {(rlim_t)highest_fd(server.pid) + 1, old.rlim_max};
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &scarce, nullptr), 0);
    std::vector<t_waiting> second;
    for (int i = 0; i < 100; i++) {
        second.push_back({connect_nonblocking(port), "second " + std::to_string(i), false});
        ASSERT_GE(second.back().fd, 0);
    }
    long long cpu_before = cpu_time_ms(server.pid);
    send_when_connected(&second, 100);
    size_t reports = 0;
    long long took = expect_backed_off_reports(&server.err, &reports);
    long long cpu_spent = cpu_time_ms(server.pid) - cpu_before;
    EXPECT_LT(cpu_spent, 500) << "ms of CPU in the shortage: the server spins";
    EXPECT_EQ(next_line(0), "") << "nothing is forked for a failed accept";
    printf("shortage of %lld ms: %zu reports, %lld ms of CPU\n", took, reports, cpu_spent);

    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &old, nullptr), 0);
    send_when_connected(&second, 30000);
    std::set<std::string> texts = logged_texts(100, 30000);
    EXPECT_EQ(texts.size(), 100u) << "peers that waited through the shortage are served";
    for (t_waiting &p : second)
        close(p.fd);
    first.clear();
    EXPECT_TRUE(children_gone(server.pid, 10000));
    t_socket late(connect_loopback(port));
    ASSERT_GE(late.fd, 0);
    ASSERT_TRUE(send_all(late.fd, "late\n"));
    EXPECT_EQ(next_log(3000).text, "late");
}

} // namespace
