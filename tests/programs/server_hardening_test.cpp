// SPDX-License-Identifier: MIT
// The server against a peer or an operator that would take it down or forge
// its log: fork failing for a while or for good, a ceiling on live children
// from the process limit, and control and format characters, separators and
// bytes of no valid UTF-8 character escaped in every log line.
#include "reliability_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

// Environment variables set for the server only while it starts.
struct t_env_for_start {
    std::vector<std::string> names;
    std::string asan;
    explicit t_env_for_start(const std::vector<std::pair<std::string, std::string>> &vars) {
        asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        for (const auto &v : vars) {
            setenv(v.first.c_str(), v.second.c_str(), 1);
            names.push_back(v.first);
        }
        // A sanitized server would refuse a library loaded before its runtime.
        std::string relaxed = asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
    }
    ~t_env_for_start() {
        for (const std::string &name : names)
            unsetenv(name.c_str());
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
    }
};

class ServerHardening : public ServerTest {
  protected:
    // The server with the fork shim preloaded and one of its variables set.
    int start_with_failing_fork(const char *variable, int count) {
        t_env_for_start env({
            {"LD_PRELOAD", ZO_FORK_FAIL_SHIM    },
            {variable,     std::to_string(count)}
        });
        return start_server();
    }

    // The server under a soft process limit, as `prlimit --nproc` starts it.
    int start_with_process_limit(rlim_t soft) {
        struct rlimit saved, lowered;
        getrlimit(RLIMIT_NPROC, &saved);
        lowered = {soft, saved.rlim_max};
        setrlimit(RLIMIT_NPROC, &lowered);
        int started = start_server();
        setrlimit(RLIMIT_NPROC, &saved);
        return started;
    }

    // The server with its standard output on a pipe whose writing end does
    // not block; standard error is a pipe as usual.
    int start_on_nonblocking_pipe() {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0)
            return 0;
        fcntl(out[1], F_SETFL, O_NONBLOCK);
        std::string path = program_path("server");
        std::string argument = std::to_string(free_port());
        server.pid = fork();
        if (server.pid == 0) {
            setpgid(0, 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            char *args[] = {const_cast<char *>("server"), argument.data(), nullptr};
            exec_program(path, args, environ);
            _exit(127);
        }
        setpgid(server.pid, server.pid);
        close(out[1]);
        close(err[1]);
        server.out.fd = out[0];
        server.err.fd = err[0];
        port = await_listening(server.pid);
        return port;
    }

    std::string standard_error_after(int ms) {
        long long until = now_ms() + ms;
        while (output_fill(&server.err, until)) {
        }
        return server.err.data;
    }
};

const char *k_fork_report = "server: Resource temporarily unavailable\n";

// Five failures in a row are one run: one report, then the pauses of 10,
// 20, 40, 80 and 160 ms, and the same connection is served.
TEST_F(ServerHardening, ForkFailingFiveTimesIsReportedOnceAndEveryPeerIsServed) {
    ASSERT_NE(start_with_failing_fork("ZO_FORK_FAIL_FIRST", 5), 0);
    std::vector<std::unique_ptr<t_socket>> peers;
    for (int i = 0; i < 3; i++) {
        peers.push_back(std::make_unique<t_socket>(connect_loopback(port)));
        ASSERT_GE(peers.back()->fd, 0);
        ASSERT_TRUE(send_all(peers.back()->fd, "peer " + std::to_string(i) + "\n"));
    }
    std::set<std::string> texts;
    for (const std::string &line : read_lines(&server.out, 3, 20000))
        texts.insert(parse_log_line(line).text);
    EXPECT_EQ(texts, (std::set<std::string>{"peer 0", "peer 1", "peer 2"}));
    EXPECT_EQ(standard_error_after(100), k_fork_report);
    EXPECT_TRUE(server_running());
    peers.clear();
    EXPECT_TRUE(children_gone(server.pid, 10000));
}

// Forks that fail for good after three: still one report, the server keeps
// running and holds the fourth connection open, unserved but not closed,
// while the three children serve their peers to the end.
TEST_F(ServerHardening, LastingForkFailureKeepsTheServerAndTheConnection) {
    ASSERT_NE(start_with_failing_fork("ZO_FORK_FAIL_AFTER", 3), 0);
    std::vector<std::unique_ptr<t_socket>> peers;
    std::set<pid_t> children;
    for (int i = 0; i < 3; i++) {
        peers.push_back(std::make_unique<t_socket>(connect_loopback(port)));
        ASSERT_TRUE(send_all(peers.back()->fd, "before\n"));
        t_log log = next_log();
        EXPECT_EQ(log.text, "before");
        children.insert(log.pid);
    }
    ASSERT_EQ(children.size(), 3u);
    t_socket fourth(connect_loopback(port));
    ASSERT_GE(fourth.fd, 0);
    ASSERT_TRUE(send_all(fourth.fd, "waiting\n"));
    // Past the longest pause, so several retries have failed.
    EXPECT_EQ(standard_error_after(2500), k_fork_report);
    EXPECT_TRUE(server_running());
    struct pollfd watch = {fourth.fd, POLLIN, 0};
    EXPECT_EQ(poll(&watch, 1, 0), 0) << "the waiting connection was closed";

    for (auto &peer : peers)
        ASSERT_TRUE(send_all(peer->fd, "after\n"));
    for (int i = 0; i < 3; i++) {
        t_log log = next_log();
        EXPECT_EQ(log.text, "after");
        EXPECT_EQ(children.count(log.pid), 1u);
    }
    peers.clear();
    long long deadline = now_ms() + 10000;
    while (children_of(server.pid).size() > 0 && now_ms() < deadline)
        sleep_ms(10);
    EXPECT_TRUE(children_of(server.pid).empty()) << "the three children end and are reaped";
    EXPECT_EQ(next_line(0), "") << "nothing served the waiting connection";
}

// Whether pid is inside poll(2) or ppoll(2); aarch64 has only ppoll, which
// its C library's poll calls.
bool waits_in_poll(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    in >> number;
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// A child whose standard output is a full non-blocking pipe waits for room:
// with the reader away until the pipe is full, every line still arrives.
TEST_F(ServerHardening, FullNonBlockingStandardOutputLosesNoLine) {
    if (under_emulator())
        GTEST_SKIP() << "under qemu-user /proc/PID/syscall shows the emulator's own calls";
    ASSERT_NE(start_on_nonblocking_pipe(), 0);
    std::string stream;
    for (int i = 0; stream.size() < 1200 * 1023; i++)
        stream += "line " + std::to_string(i) + " of many\n";
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    std::thread sender([&] { send_all(peer.fd, stream); });
    bool waited = false;
    long long deadline = now_ms() + 20000;
    while (!waited && now_ms() < deadline) {
        sleep_ms(5);
        for (const t_proc &child : children_of(server.pid))
            waited = waited || waits_in_poll(child.pid);
    }
    EXPECT_TRUE(waited) << "the child never waited for the full pipe";
    t_stream_check c = read_stream_log(&server.out, stream, 60000);
    sender.join();
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.stream_done, stream.size()) << "after " << c.lines << " lines";
    EXPECT_GE(c.lines, 1200);
    EXPECT_EQ(standard_error_after(0), "");
}

// Whether pid has taken every signal sent to it, or is gone.
bool signals_taken(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string field, mask;
    while (in >> field) {
        if (field == "SigPnd:" || field == "ShdPnd:") {
            in >> mask;
            if (mask.find_first_not_of('0') != std::string::npos)
                return false;
        }
    }
    return true;
}

// The child inherits the parent's SIGCHLD handler, which does not restart a
// read: the read it interrupts is no failed read, and the peer is still
// served by the same child.
TEST_F(ServerHardening, SignalInterruptingAChildsReadKeepsTheConnection) {
    ASSERT_NE(start_server(), 0);
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(send_all(peer.fd, "first\n"));
    t_log first = next_log();
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(kill(first.pid, SIGCHLD), 0);
    long long deadline = now_ms() + 5000;
    while (!signals_taken(first.pid) && now_ms() < deadline)
        sleep_ms(2);
    ASSERT_TRUE(send_all(peer.fd, "second\n"));
    t_log second = next_log();
    EXPECT_EQ(second.text, "second");
    EXPECT_EQ(second.pid, first.pid);
}

// Whether the kernel holds this user to a soft process limit of 1.
bool kernel_enforces_process_limit() {
    pid_t probe = fork();
    if (probe == 0) {
        struct rlimit one;
        getrlimit(RLIMIT_NPROC, &one);
        one.rlim_cur = 1;
        setrlimit(RLIMIT_NPROC, &one);
        pid_t inner = fork();
        if (inner == 0)
            _exit(0);
        if (inner > 0)
            waitpid(inner, nullptr, 0);
        _exit(inner < 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(probe, &status, 0);
    return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

std::string text_of(const std::string &line) {
    return parse_log_line(line).text;
}

struct t_ceiling_case {
    const char *name;
    rlim_t soft; // the soft process limit the server starts under
    size_t ceiling;
    int peers;
};

// Half the limit, at least 1.
const t_ceiling_case g_ceiling_cases[] = {
    {"forty", 40, 20, 30},
    {"three", 3,  1,  4 },
    {"zero",  0,  1,  3 },
};

// Idle peers hold the children up to the ceiling; the others wait in the
// accept queue and are served, each of them, once the first ones close. The
// server is one whose children are within their grace period throughout, so
// none of them gives way to a waiting peer.
TEST_F(ServerHardening, ChildrenStopAtTheCeilingAndWaitingPeersAreServedInTurn) {
    if (kernel_enforces_process_limit())
        GTEST_SKIP() << "the kernel holds this user to the lowered limit";
    binary = ZO_LONG_GRACE_SERVER;
    for (const t_ceiling_case &c : g_ceiling_cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(start_with_process_limit(c.soft), 0);
        std::map<std::string, std::unique_ptr<t_socket>> peers;
        for (int i = 0; i < c.peers; i++) {
            std::string text = "peer " + std::to_string(i);
            peers[text] = std::make_unique<t_socket>(connect_loopback(port));
            ASSERT_GE(peers[text]->fd, 0);
            ASSERT_TRUE(send_all(peers[text]->fd, text + "\n"));
        }
        std::set<std::string> served;
        for (const std::string &line : read_lines(&server.out, c.ceiling, 20000)) {
            served.insert(text_of(line));
            EXPECT_LE(children_of(server.pid).size(), c.ceiling);
        }
        EXPECT_EQ(served.size(), c.ceiling);
        EXPECT_EQ(next_line(500), "") << "a peer beyond the ceiling was served";
        EXPECT_EQ(children_of(server.pid).size(), c.ceiling);
        EXPECT_EQ(accept_queue_length(server.pid), c.peers - (int)c.ceiling);

        // Each peer closes once it is logged, which makes room for the next.
        for (const std::string &text : served)
            peers.erase(text);
        std::set<std::string> waited;
        while (!peers.empty()) {
            std::string line = next_line(20000);
            if (line.empty())
                break;
            waited.insert(text_of(line));
            EXPECT_EQ(peers.erase(text_of(line)), 1u) << line;
            EXPECT_LE(children_of(server.pid).size(), c.ceiling);
        }
        EXPECT_EQ(waited.size(), (size_t)c.peers - c.ceiling);
        EXPECT_TRUE(peers.empty()) << peers.size() << " waiting peers were never served";
        peers.clear();
        EXPECT_TRUE(children_gone(server.pid, 10000));
        EXPECT_EQ(standard_error_after(0), "");
        TearDown();
    }
}

// Five peers that send once and then say nothing hold the five children a
// process limit of 10 allows, and a sixth waits in the queue. A silent child
// ends after the idle time, closing its peer's connection as at the end of
// the stream, so the sixth is served then instead of never.
TEST_F(ServerHardening, SilentPeersGiveTheirSlotsBackAfterTheIdleTime) {
    if (kernel_enforces_process_limit())
        GTEST_SKIP() << "the kernel holds this user to the lowered limit";
    binary = ZO_SHORT_IDLE_SERVER;
    ASSERT_NE(start_with_process_limit(10), 0);
    std::vector<std::unique_ptr<t_socket>> silent;
    for (int i = 0; i < 5; i++) {
        silent.push_back(std::make_unique<t_socket>(connect_loopback(port)));
        ASSERT_GE(silent.back()->fd, 0);
        ASSERT_TRUE(send_all(silent.back()->fd, "slow\n"));
    }
    std::set<pid_t> children;
    for (const std::string &line : read_lines(&server.out, 5, 5000)) {
        EXPECT_EQ(text_of(line), "slow");
        children.insert(parse_log_line(line).pid);
    }
    ASSERT_EQ(children.size(), 5u);
    t_socket victim(connect_loopback(port));
    ASSERT_GE(victim.fd, 0);
    ASSERT_TRUE(send_all(victim.fd, "victim\n"));
    t_log served = next_log(ZO_SHORT_IDLE_MS + 5000);
    EXPECT_EQ(served.text, "victim") << "the silent peers kept every slot";
    EXPECT_EQ(children.count(served.pid), 0u);
    for (auto &peer : silent) {
        struct pollfd watch = {peer->fd, POLLIN, 0};
        char byte;
        ASSERT_EQ(poll(&watch, 1, 5000), 1) << "a silent peer's connection stayed open";
        EXPECT_EQ(recv(peer->fd, &byte, 1, 0), 0) << "the server sent something back";
    }
    EXPECT_TRUE(children_gone(server.pid, ZO_SHORT_IDLE_MS + 5000))
        << "the victim's child ends once its peer is silent too";
    EXPECT_EQ(standard_error_after(0), "");
}

// The idle time counts from the peer's last chunk, not from the start: a
// peer that speaks more often than that is served by one child throughout,
// however long it stays, and a child held up by a standard output nobody
// reads is not idle either: what its peer sent meanwhile is all logged.
TEST_F(ServerHardening, OnlySilenceFromThePeerEndsAChild) {
    binary = ZO_SHORT_IDLE_SERVER;
    ASSERT_NE(start_server(), 0);
    t_socket talker(connect_loopback(port));
    ASSERT_GE(talker.fd, 0);
    std::set<pid_t> children;
    // Twice the idle time in all, a fifth of it between two ticks.
    for (int i = 0; i < 10; i++) {
        ASSERT_TRUE(send_all(talker.fd, "tick " + std::to_string(i) + "\n"));
        t_log log = next_log();
        EXPECT_EQ(log.text, "tick " + std::to_string(i));
        children.insert(log.pid);
        sleep_ms(ZO_SHORT_IDLE_MS / 5);
    }
    EXPECT_EQ(children.size(), 1u);

    std::string stream;
    for (int i = 0; stream.size() < 3 * (1 << 20); i++)
        stream += "held line " + std::to_string(i) + "\n";
    bool sent = false;
    std::thread sender([&] { sent = send_all(talker.fd, stream); });
    // Nobody reads the log for longer than the idle time: the pipe fills
    // and the child waits in its write, with the peer's data queued.
    sleep_ms(ZO_SHORT_IDLE_MS * 5 / 2);
    t_stream_check c = read_stream_log(&server.out, stream, 30000);
    shutdown(talker.fd, SHUT_RDWR);
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.stream_done, stream.size()) << "after " << c.lines << " lines";
    EXPECT_EQ(children.count(c.pid), 1u) << "another child logged the stream";
}

// A peer that sends a numbered tick now and then, and what the log showed
// of it.
struct t_ticker {
    std::unique_ptr<t_socket> socket;
    std::string name;
    int sent = 0;
    bool closed = false; // the server closed the connection
    std::vector<int> logged;
};

std::string tick_text(const t_ticker &t, int n) {
    return t.name + " tick " + std::to_string(n);
}

bool connection_closed(int fd) {
    struct pollfd watch = {fd, POLLIN, 0};
    char byte;
    return poll(&watch, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

void send_ticks(std::vector<t_ticker> &tickers) {
    for (t_ticker &t : tickers) {
        t.closed = t.closed || connection_closed(t.socket->fd);
        if (!t.closed && send_all(t.socket->fd, tick_text(t, t.sent) + "\n"))
            t.sent++;
    }
}

// Files a log line under the ticker whose ticks it shows; ticks that arrived
// in one chunk show on one line, joined by an escaped newline. False for a
// line of no ticker.
bool file_ticks(std::vector<t_ticker> &tickers, const t_log &log) {
    for (t_ticker &t : tickers) {
        std::string prefix = t.name + " tick ";
        if (log.text.compare(0, prefix.size(), prefix) != 0)
            continue;
        for (size_t at = 0; at != std::string::npos;) {
            size_t end = log.text.find("\\x0A", at);
            std::string one = log.text.substr(at, end == std::string::npos ? end : end - at);
            t.logged.push_back(one.compare(0, prefix.size(), prefix) == 0
                                   ? atoi(one.c_str() + prefix.size())
                                   : -1);
            at = end == std::string::npos ? end : end + 4;
        }
        return true;
    }
    return false;
}

// The ticks of a ticker as logged: 0, 1, 2... in order, each once.
bool logged_in_order(const t_ticker &t) {
    for (size_t i = 0; i < t.logged.size(); i++)
        if (t.logged[i] != (int)i)
            return false;
    return true;
}

std::vector<t_ticker> connect_tickers(int port, int count) {
    std::vector<t_ticker> tickers(count);
    for (int i = 0; i < count; i++) {
        tickers[i].socket = std::make_unique<t_socket>(connect_loopback(port));
        tickers[i].name = "slow " + std::to_string(i);
    }
    return tickers;
}

// Three peers that tick every 100 ms hold the three slots of a process limit
// of 6, and a victim connects. No slot gives way while every child is
// younger than the grace period; then the oldest child is asked to finish,
// logs what its peer has sent and ends, and the victim is logged within 2 s
// of connecting. The other two go on being served. Both ways of waiting,
// ppoll and pselect.
TEST_F(ServerHardening, AtTheCeilingTheLongestHeldSlotGivesWayToAWaitingPeer) {
    if (kernel_enforces_process_limit())
        GTEST_SKIP() << "the kernel holds this user to the lowered limit";
    for (const char *server_binary : {ZO_SHORT_IDLE_SERVER, ZO_PSELECT_SERVER}) {
        SCOPED_TRACE(server_binary);
        binary = server_binary;
        ASSERT_NE(start_with_process_limit(6), 0);
        long long first_connect = now_ms();
        std::vector<t_ticker> tickers = connect_tickers(port, 3);
        for (t_ticker &t : tickers) {
            ASSERT_GE(t.socket->fd, 0);
            send_ticks(tickers);
            t_log log = next_log();
            ASSERT_TRUE(file_ticks(tickers, log)) << log.text;
            sleep_ms(20); // forked in the order of connecting
        }
        t_socket victim(connect_loopback(port));
        ASSERT_GE(victim.fd, 0);
        long long victim_at = now_ms();
        ASSERT_TRUE(send_all(victim.fd, "victim\n"));
        long long victim_logged = -1;
        long long next_tick = now_ms() + 100;
        while (victim_logged < 0 && now_ms() < victim_at + 5000) {
            std::string line = next_line((int)std::max(1LL, next_tick - now_ms()));
            t_log log = parse_log_line(line);
            if (log.ok && log.text == "victim") {
                victim_logged = now_ms();
            } else if (!line.empty()) {
                EXPECT_TRUE(file_ticks(tickers, log)) << line;
            }
            if (now_ms() >= next_tick) {
                send_ticks(tickers);
                next_tick = now_ms() + 100;
            }
        }
        ASSERT_GE(victim_logged, 0) << "the slow peers kept every slot";
        EXPECT_LE(victim_logged - victim_at, 2000);
        EXPECT_GE(victim_logged - first_connect, ZO_GRACE_MS * 9 / 10)
            << "a child gave way within its grace period";
        sleep_ms(100);
        send_ticks(tickers);
        EXPECT_TRUE(tickers[0].closed) << "the longest-held slot is the one that gives way";
        EXPECT_FALSE(tickers[1].closed);
        EXPECT_FALSE(tickers[2].closed);
        for (t_ticker &t : tickers) {
            while (!t.closed && (int)t.logged.size() < t.sent) {
                t_log log = next_log(2000);
                if (!log.ok || !file_ticks(tickers, log))
                    break;
            }
        }
        for (const t_ticker &t : tickers) {
            SCOPED_TRACE(t.name);
            EXPECT_TRUE(logged_in_order(t));
            // The one tick sent while its child finished may be the one
            // not logged; everything before it is.
            EXPECT_GE((int)t.logged.size(), t.closed ? t.sent - 1 : t.sent);
            EXPECT_LE((int)t.logged.size(), t.sent);
        }
        EXPECT_EQ(standard_error_after(0), "");
        TearDown();
    }
}

// Waits for the server's own end: its status, 1000 + signal when killed by
// one, -1 when it did not end within timeout_ms.
int server_end(pid_t pid, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    int status = 0;
    while (now_ms() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
        sleep_ms(5);
    }
    return -1;
}

struct t_stop_case {
    const char *name;
    const char *binary;
    int signal;
    bool to_group; // as a terminal's Ctrl-C sends it: to the children too
};

const t_stop_case g_stop_cases[] = {
    {"SIGTERM",            "server",          SIGTERM, false},
    {"Ctrl-C",             "server",          SIGINT,  true },
    {"SIGTERM on pselect", ZO_PSELECT_SERVER, SIGTERM, false},
};

// Five peers tick while the server is stopped: it takes no more peers, each
// child logs what its peer had sent and ends, and the server ends by the
// signal within a few seconds. No tick is lost or logged twice, and no
// process is left holding the log or the connections.
TEST_F(ServerHardening, AStopLogsWhatHasArrivedAndLeavesNoChild) {
    for (const t_stop_case &c : g_stop_cases) {
        SCOPED_TRACE(c.name);
        binary = c.binary;
        ASSERT_NE(start_server(), 0);
        std::vector<t_ticker> tickers = connect_tickers(port, 5);
        for (int round = 0; round < 5; round++) {
            send_ticks(tickers);
            sleep_ms(50);
        }
        kill(c.to_group ? -server.pid : server.pid, c.signal);
        long long stopped_at = now_ms();
        EXPECT_EQ(server_end(server.pid, 10000), 1000 + c.signal);
        EXPECT_LE(now_ms() - stopped_at, 6000) << "the stop took more than a few seconds";
        server.pid = -1;
        long long deadline = now_ms() + 5000;
        while (output_fill(&server.out, deadline)) {
        }
        EXPECT_TRUE(server.out.eof) << "a child still holds the log";
        for (std::string line = next_line(0); !line.empty(); line = next_line(0))
            EXPECT_TRUE(file_ticks(tickers, parse_log_line(line))) << line;
        EXPECT_EQ(server.out.data, "") << "a line cut short";
        for (t_ticker &t : tickers) {
            SCOPED_TRACE(t.name);
            EXPECT_EQ(t.sent, 5);
            EXPECT_EQ((int)t.logged.size(), t.sent);
            EXPECT_TRUE(logged_in_order(t));
            EXPECT_TRUE(connection_closed(t.socket->fd)) << "the connection stayed open";
        }
        t_socket late(connect_loopback(port));
        EXPECT_LT(late.fd, 0) << "a stopped server still takes peers";
        EXPECT_TRUE(children_of(getpid()).empty()) << "a child outlived the server";
        EXPECT_EQ(standard_error_after(0), "");
        TearDown();
    }
}

// A child held up by a standard output that nobody reads cannot finish: the
// stopped server ends it after its bounded wait, and ends itself.
TEST_F(ServerHardening, AStopEndsAChildThatCannotFinish) {
    ASSERT_NE(start_server(), 0);
    t_socket flood(connect_loopback(port));
    ASSERT_GE(flood.fd, 0);
    std::string stream;
    for (int i = 0; stream.size() < 2 * (1 << 20); i++)
        stream += "held line " + std::to_string(i) + "\n";
    std::thread sender([&] { send_all(flood.fd, stream); });
    long long deadline = now_ms() + 10000;
    while (children_of(server.pid).empty() && now_ms() < deadline)
        sleep_ms(5);
    sleep_ms(300); // the pipe fills and the child waits in its write
    kill(server.pid, SIGTERM);
    EXPECT_EQ(server_end(server.pid, 10000), 1000 + SIGTERM);
    server.pid = -1;
    shutdown(flood.fd, SHUT_RDWR);
    sender.join();
    deadline = now_ms() + 5000;
    while (output_fill(&server.out, deadline)) {
    }
    EXPECT_TRUE(server.out.eof) << "the held child outlived the server";
    EXPECT_TRUE(children_of(getpid()).empty());
}

struct t_escape_case {
    const char *name;
    std::string sent; // one chunk
    std::string shown;
};

const std::string k_forged = "hi]\n==4242== received 8 bytes: [bonjour\n";

// clang-format 14 crashes aligning this table.
// clang-format off
const t_escape_case g_escape_cases[] = {
    {"plain",            "bonjour\n",                      "bonjour"                                  },
    {"carriage return",  "bonjour\r\n",                    "bonjour\\x0D"                             },
    {"inner newline",    "x\ny\n",                         "x\\x0Ay"                                  },
    {"colour sequence",  "a\x1b[31mb\n",                   "a\\x1B[31mb"                              },
    {"backslash",        "C:\\dir\n",                      "C:\\x5Cdir"                               },
    {"percent and tag",  "50% {red}\n",                    "50% {red}"                                },
    {"forged line",      k_forged,                         "hi]\\x0A==4242== received 8 bytes: [bonjour"},
    {"title sequence",   "\x1b]0;title\x07\n",             "\\x1B]0;title\\x07"                       },
    {"delete and tab",   "a\x7f\tb\n",                     "a\\x7F\\x09b"                             },
    {"zero byte ends",   std::string("a\x01\0\x02\n", 5), "a\\x01"                                    },
    // Valid UTF-8 reads as it was sent: two, three and four bytes; U+00A0
    // just past the C1 controls, U+D7FF and U+E000 on either side of the
    // surrogates, and U+10FFFF, the last code point.
    {"utf-8 text",       "caf\xc3\xa9 \xe2\x80\xa6 \xe6\x97\xa5 \xf0\x9f\x99\x82\n",
                         "caf\xc3\xa9 \xe2\x80\xa6 \xe6\x97\xa5 \xf0\x9f\x99\x82"                     },
    {"edges that pass",  "\xc2\xa0\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf\n",
                         "\xc2\xa0\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf"                           },
    // C1 controls, which terminals honouring 8-bit controls act on: CSI and
    // OSC as UTF-8, and the first and last of them.
    {"csi as utf-8",     "a\xc2\x9b" "31mb\n",             "a\\xC2\\x9B31mb"                          },
    {"osc as utf-8",     "\xc2\x9d" "0;title\x07\n",       "\\xC2\\x9D0;title\\x07"                   },
    {"c1 first, last",   "\xc2\x80\xc2\x9f\n",             "\\xC2\\x80\\xC2\\x9F"                     },
    // Bytes of no valid character, each escaped; what follows is read afresh.
    {"lone csi byte",    "a\x9b" "31mb\n",                 "a\\x9B31mb"                               },
    {"lead without tail","\xc3(\n",                        "\\xC3("                                   },
    {"overlong slash",   "\xc0\xaf\n",                     "\\xC0\\xAF"                               },
    {"overlong, 3 bytes","\xe0\x80\xaf\n",                 "\\xE0\\x80\\xAF"                          },
    {"overlong, 4 bytes","\xf0\x80\x80\xaf\n",             "\\xF0\\x80\\x80\\xAF"                     },
    {"surrogate",        "\xed\xa0\x80\n",                 "\\xED\\xA0\\x80"                          },
    {"past U+10FFFF",    "\xf4\x90\x80\x80\n",             "\\xF4\\x90\\x80\\x80"                     },
    {"never a lead",     "\xf5\x80\xfe\xff\n",             "\\xF5\\x80\\xFE\\xFF"                     },
    {"cut by the end",   "ok \xe2\x82\n",                  "ok \\xE2\\x82"                            },
    {"cut by a zero",    std::string("\xe2\x82\0\xac\n", 5), "\\xE2\\x82"                             },
    {"cut by the last",  "caf\xc3\xa9",                    "caf\\xC3"                                 },
};
// clang-format on

TEST_F(ServerHardening, ControlBytesAreEscapedInOneLinePerChunk) {
    ASSERT_NE(start_server(), 0);
    for (const t_escape_case &c : g_escape_cases) {
        SCOPED_TRACE(c.name);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, c.sent));
        t_log log = next_log();
        ASSERT_TRUE(log.ok);
        EXPECT_EQ(log.count, (int)c.sent.size()) << "the count stays the raw n";
        EXPECT_EQ(log.text, c.shown);
    }
    ASSERT_TRUE(children_gone(server.pid, 10000));
    EXPECT_EQ(next_line(0), "") << "one chunk, one line";
}

// The UTF-8 encoding of a code point.
std::string utf8(uint32_t code) {
    std::string out;
    if (code < 0x80)
        return std::string(1, (char)code);
    int tail = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    static const unsigned char lead_marks[] = {0, 0xC0, 0xE0, 0xF0};
    out += (char)(lead_marks[tail] | code >> (6 * tail));
    for (int k = tail - 1; k >= 0; k--)
        out += (char)(0x80 | ((code >> (6 * k)) & 0x3F));
    return out;
}

std::string hex_bytes(const std::string &bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes)
        out += std::string("\\x") + hex[b >> 4] + hex[b & 0x0F];
    return out;
}

struct t_code_point_case {
    const char *name;
    uint32_t code;
    bool escaped;
};

// Format characters (Cf), the line and paragraph separators (Zl, Zp) and
// their neighbours that must pass: spaces, punctuation, marks, symbols and
// unassigned code points beside them. U+200D and the tags U+E0020-U+E007F
// are the format characters that emoji sequences need.
const t_code_point_case g_code_point_cases[] = {
    {"soft hyphen",               0x00AD,  true },
    {"not sign before it",        0x00AC,  false},
    {"registered after it",       0x00AE,  false},
    {"arabic number sign",        0x0600,  true },
    {"arabic sign, last of run",  0x0605,  true },
    {"cube root after the run",   0x0606,  false},
    {"arabic letter mark",        0x061C,  true },
    {"mongolian vowel separator", 0x180E,  true },
    {"hair space",                0x200A,  false},
    {"zero width space",          0x200B,  true },
    {"zero width non-joiner",     0x200C,  true },
    {"zero width joiner",         0x200D,  false},
    {"left-to-right mark",        0x200E,  true },
    {"right-to-left mark",        0x200F,  true },
    {"hyphen",                    0x2010,  false},
    {"hyphenation point",         0x2027,  false},
    {"line separator",            0x2028,  true },
    {"paragraph separator",       0x2029,  true },
    {"left-to-right embedding",   0x202A,  true },
    {"pop directional format",    0x202C,  true },
    {"right-to-left override",    0x202E,  true },
    {"narrow no-break space",     0x202F,  false},
    {"medium math space",         0x205F,  false},
    {"word joiner",               0x2060,  true },
    {"unassigned between",        0x2065,  false},
    {"left-to-right isolate",     0x2066,  true },
    {"pop directional isolate",   0x2069,  true },
    {"nominal digit shapes",      0x206F,  true },
    {"superscript zero",          0x2070,  false},
    {"byte order mark",           0xFEFF,  true },
    {"unassigned before it",      0xFEFE,  false},
    {"annotation anchor",         0xFFF9,  true },
    {"annotation terminator",     0xFFFB,  true },
    {"object replacement",        0xFFFC,  false},
    {"kaithi number sign",        0x110BD, true },
    {"musical begin beam",        0x1D173, true },
    {"combining flag after",      0x1D17B, false},
    {"language tag",              0xE0001, true },
    {"unassigned after it",       0xE0002, false},
    {"tag space",                 0xE0020, false},
    {"cancel tag",                0xE007F, false},
    {"unassigned after tags",     0xE0080, false},
    {"variation selector 17",     0xE0100, false},
};

// Each code point between two letters, in one chunk per case: escaped, each
// of its bytes, or passed whole, the letters around it untouched.
TEST_F(ServerHardening, FormatCharactersAndSeparatorsAreEscaped) {
    ASSERT_NE(start_server(), 0);
    for (const t_code_point_case &c : g_code_point_cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = utf8(c.code);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, "a" + bytes + "b\n"));
        t_log log = next_log();
        ASSERT_TRUE(log.ok);
        EXPECT_EQ(log.text, "a" + (c.escaped ? hex_bytes(bytes) : bytes) + "b");
    }
    ASSERT_TRUE(children_gone(server.pid, 10000));
}

struct t_line_case {
    const char *name;
    std::string sent; // one chunk, without its final newline
    std::string shown;
};

// Whole texts that would read otherwise than they are: a forged second line
// for readers that end lines at U+2028, a reordered word, hidden spaces; and
// emoji sequences, whose joiners and tags pass.
const t_line_case g_line_cases[] = {
    {"separator forges a line", "hello" + utf8(0x2028) + "==4242== received 8 bytes: [bonjour",
     "hello\\xE2\\x80\\xA8==4242== received 8 bytes: [bonjour"                 },
    {"override reorders",       "user=" + utf8(0x202E) + "nimda" + utf8(0x202C),
     "user=\\xE2\\x80\\xAEnimda\\xE2\\x80\\xAC"                                },
    {"invisible characters",    utf8(0xFEFF) + "ad" + utf8(0x200B) + "min",
     "\\xEF\\xBB\\xBFad\\xE2\\x80\\x8Bmin"                                     },
    {"family emoji",            "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"},
    {"flag of scotland",
     utf8(0x1F3F4) + utf8(0xE0067) + utf8(0xE0062) + utf8(0xE0073) + utf8(0xE0063) + utf8(0xE0074) +
         utf8(0xE007F),
     utf8(0x1F3F4) + utf8(0xE0067) + utf8(0xE0062) + utf8(0xE0073) + utf8(0xE0063) + utf8(0xE0074) +
         utf8(0xE007F)                                                         },
};

TEST_F(ServerHardening, TextsThatWouldReadOtherwiseAreEscapedInOneLine) {
    ASSERT_NE(start_server(), 0);
    for (const t_line_case &c : g_line_cases) {
        SCOPED_TRACE(c.name);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, c.sent + "\n"));
        std::string line = next_line();
        EXPECT_EQ(count_of(line, "\n"), 1u);
        EXPECT_EQ(parse_log_line(line).text, c.shown);
    }
    ASSERT_TRUE(children_gone(server.pid, 10000));
    EXPECT_EQ(next_line(0), "") << "one chunk, one line";
}

// Every byte value but zero in one chunk, and a chunk of nothing but control
// bytes: its line is four times longer than the chunk and still one write.
// No byte of 0x80 and up is valid UTF-8 alone, so each of them is escaped.
TEST_F(ServerHardening, BinaryChunksComeOutEscapedAndWhole) {
    ASSERT_NE(start_server(), 0);
    std::string every;
    for (int b = 1; b < 256; b++)
        every += (char)b;
    every += '\n';
    std::string controls(1022, '\x1b');
    controls += '\n';
    for (const std::string &chunk : {every, controls}) {
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, chunk));
        std::string line = next_line();
        t_log log = parse_log_line(line);
        ASSERT_TRUE(log.ok) << line.substr(0, 100);
        EXPECT_EQ(log.count, (int)chunk.size());
        EXPECT_EQ(log.text, log_escaped(chunk.substr(0, chunk.size() - 1)));
        for (unsigned char byte : log.text)
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "raw byte " << (int)byte;
        if (chunk == controls) {
            EXPECT_GT(line.size(), (size_t)PIPE_BUF);
        }
    }
    ASSERT_TRUE(children_gone(server.pid, 10000));
    EXPECT_EQ(next_line(0), "");
}

} // namespace
