// SPDX-License-Identifier: MIT
// The server under load: 5,000 connections one after another, 5,000 more
// fifty at a time, and a burst of 2,000 opened at once. Every peer's line
// comes out once and whole, and afterwards no child is left, not even a
// zombie, and the parent holds the descriptors it held before.
#include "reliability_support.h"

#include <errno.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <thread>

namespace {

const int k_connections = 5000;
const int k_at_once = 50;

std::string peer_text(const char *kind, int i) {
    char text[32];
    snprintf(text, sizeof text, "%s-%05d", kind, i);
    return text;
}

class ServerLoad : public ServerTest {
  protected:
    // Each expected text once, in a whole line of the exact log format.
    void expect_each_once(const std::vector<std::string> &lines, const char *kind, int count) {
        std::set<std::string> seen;
        for (const std::string &line : lines) {
            t_log log = parse_log_line(line);
            ASSERT_TRUE(log.ok) << "not one whole line: " << line;
            EXPECT_EQ(log.count, (int)log.text.size() + 1) << line;
            EXPECT_TRUE(seen.insert(log.text).second) << "logged twice: " << line;
        }
        for (int i = 0; i < count; i++)
            EXPECT_EQ(seen.count(peer_text(kind, i)), 1u) << "missing " << peer_text(kind, i);
        EXPECT_EQ(lines.size(), (size_t)count);
    }

    bool children_at_least(size_t count, int timeout_ms) {
        long long deadline = now_ms() + timeout_ms;
        while (children_of(server.pid).size() < count && now_ms() < deadline)
            sleep_ms(1);
        return children_of(server.pid).size() >= count;
    }

    void expect_nothing_left(int descriptors) {
        EXPECT_TRUE(children_gone(server.pid, 20000))
            << children_of(server.pid).size() << " children left";
        EXPECT_EQ(open_fd_count(server.pid), descriptors);
        EXPECT_TRUE(server_running());
        output_fill(&server.err, now_ms() + 50);
        EXPECT_EQ(server.err.data, "");
    }
};

// Each peer is logged before the next one connects.
TEST_F(ServerLoad, FiveThousandConnectionsOneAfterAnother) {
    ASSERT_NE(start_server(), 0);
    int descriptors = open_fd_count(server.pid);
    std::vector<std::string> lines;
    for (int i = 0; i < k_connections; i++) {
        {
            t_socket peer(connect_loopback(port));
            ASSERT_GE(peer.fd, 0) << "connection " << i;
            ASSERT_TRUE(send_all(peer.fd, peer_text("seq", i) + "\n"));
        }
        std::string line = next_line(5000);
        ASSERT_NE(line, "") << "connection " << i << " was not logged";
        lines.push_back(line);
    }
    expect_each_once(lines, "seq", k_connections);
    expect_nothing_left(descriptors);
}

// Each wave has fifty peers connected at once, so fifty children live side
// by side and write to the one pipe at the same moment: their lines must not
// mix. Each half of a wave waits for its children before the next connects.
TEST_F(ServerLoad, FiveThousandConnectionsFiftyAtATime) {
    ASSERT_NE(start_server(), 0);
    int descriptors = open_fd_count(server.pid);
    std::vector<std::string> lines;
    for (int wave = 0; wave < k_connections / k_at_once; wave++) {
        ASSERT_TRUE(no_children(server.pid, 5000)) << "wave " << wave;
        std::vector<std::unique_ptr<t_socket>> peers;
        for (int i = 0; i < k_at_once; i++) {
            peers.push_back(std::make_unique<t_socket>(connect_loopback(port)));
            ASSERT_GE(peers.back()->fd, 0) << "wave " << wave << " peer " << i;
            if (i + 1 == k_at_once / 2 || i + 1 == k_at_once) {
                ASSERT_TRUE(children_at_least(i + 1, 5000)) << "wave " << wave;
            }
        }
        for (int i = 0; i < k_at_once; i++)
            ASSERT_TRUE(send_all(peers[i]->fd, peer_text("con", wave * k_at_once + i) + "\n"));
        std::vector<std::string> got = read_lines(&server.out, k_at_once, 10000);
        ASSERT_EQ(got.size(), (size_t)k_at_once) << "wave " << wave;
        std::set<pid_t> pids;
        for (const std::string &line : got)
            pids.insert(parse_log_line(line).pid);
        EXPECT_EQ(pids.size(), (size_t)k_at_once) << "one child per peer in wave " << wave;
        lines.insert(lines.end(), got.begin(), got.end());
    }
    expect_each_once(lines, "con", k_connections);
    expect_nothing_left(descriptors);
}

// One sender's share of a burst: all its connections opened at once, then
// one line sent on each as soon as it is connected, and each closed.
// Returns how many it could not connect or send on.
int send_burst(int port, int first, int count, long long deadline) {
    std::vector<struct pollfd> waiting;
    std::vector<int> index;
    for (int i = 0; i < count; i++) {
        int fd = connect_nonblocking(port);
        if (fd < 0)
            continue;
        waiting.push_back({fd, POLLOUT, 0});
        index.push_back(first + i);
    }
    int failed = count - (int)waiting.size();
    size_t open = waiting.size();
    while (open > 0 && now_ms() < deadline) {
        if (poll(waiting.data(), waiting.size(), 100) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < waiting.size(); i++) {
            if (waiting[i].fd < 0 || !waiting[i].revents)
                continue;
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(waiting[i].fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0 || !send_all(waiting[i].fd, peer_text("burst", index[i]) + "\n"))
                failed++;
            close(waiting[i].fd);
            waiting[i].fd = -1;
            open--;
        }
    }
    for (struct pollfd &w : waiting) {
        if (w.fd >= 0) {
            close(w.fd);
            failed++;
        }
    }
    return failed;
}

// 2,000 connections opened at once by eight senders, each sending one line
// and closing at once. A full accept queue makes Linux drop the last packet
// of a handshake: the peer believes itself connected, sends, and its line is
// lost without a word. The server's queue is as deep as the system allows,
// so while children are forked none is dropped: every line is logged, once,
// in a bounded time.
TEST_F(ServerLoad, BurstOfTwoThousandConnectionsLosesNoLine) {
    const int senders = 8, each = 250;
    struct rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * senders * each && files.rlim_max >= 2 * senders * each) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < 2 * senders * each)
        GTEST_SKIP() << "too few descriptors for the burst: " << files.rlim_cur;
    ASSERT_NE(start_server(), 0);
    long long deadline = now_ms() + 30000;
    std::vector<int> failed(senders, 0);
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; s++)
        threads.emplace_back([&, s] { failed[s] = send_burst(port, s * each, each, deadline); });
    for (std::thread &t : threads)
        t.join();
    for (int s = 0; s < senders; s++)
        EXPECT_EQ(failed[s], 0) << "sender " << s;
    long long start = now_ms();
    std::vector<std::string> lines = read_lines(&server.out, senders * each, 30000);
    printf("burst of %d: the last line %lld ms after the last send\n", senders * each,
           now_ms() - start);
    expect_each_once(lines, "burst", senders * each);
    EXPECT_TRUE(children_gone(server.pid, 20000));
}

} // namespace
