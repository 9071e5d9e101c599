// SPDX-License-Identifier: MIT
// What the server logs: one line per received chunk, through the shipped
// client and through a plain socket peer.
#include "program_harness.h"

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Checks the server's log from outside: a plain peer or the client program sends bytes, a child of
// the server logs each chunk, and the test reads the line back to check its byte count, text and
// writer. One fixture starts the server in SetUp; the other leaves that to each test, which passes
// a function that makes the port argument. The parser these checks rest on has its own test, which
// needs no server.
class ServerLog : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test of this fixture
        // runs without a server.
        ASSERT_NE(start_server(), 0) << "server did not come up";
    }

    t_run greet(const std::string &port_argument) {
        t_spawn how;
        how.argv = {"client", "127.0.0.1", port_argument};
        return run_program(how);
    }

    // The line must come from a child, never from the listening process.
    void expect_line_from_child(const std::string &line, int count, const std::string &text) {
        t_log log = parse_log_line(line);
        ASSERT_TRUE(log.ok) << "not a log line: [" << line << "]";
        EXPECT_NE(log.pid, server.pid);
        // Only the pid can't be known beforehand, so the line is rebuilt around the parsed one and
        // compared whole, wording and newline included.
        EXPECT_EQ(line, log_line(log.pid, count, text));
    }
};

TEST_F(ServerLog, ClientGreetingIsLoggedAsOneLine) {
    t_run r = greet(std::to_string(port));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    expect_line_from_child(next_line(), 8, "bonjour");
    // Once no child is left to add a line, the look below can do without a waiting time.
    ASSERT_TRUE(children_gone(server.pid, 10000));
    EXPECT_EQ(next_line(0), "") << "one chunk, one line";
}

struct t_chunk_case {
    const char *name;
    // A std::string rather than a char pointer, so that the zero byte case keeps its full length:
    // its line must report 6 bytes although the text is only "ab".
    std::string sent;
    std::string shown; // the text inside the brackets
};

// The last received byte is overwritten, newline or not.
const t_chunk_case g_chunk_cases[] = {
    {"greeting",                "bonjour\n",                  "bonjour"                 },
    {"no trailing newline",     "abc",                        "ab"                      },
    {"one byte",                "x",                          ""                        },
    {"lone newline",            "\n",                         ""                        },
    {"conversions and colour",  "%d %s %n {red}x{reset}%%\n", "%d %s %n {red}x{reset}%%"},
    {"zero byte ends the text", std::string("ab\0cd\n",       6),                         "ab"},
    {"inner newline escaped",                         "a\nb\n",                               "a\\x0Ab"                        },
};

TEST_F(ServerLog, EachChunkFromAPlainPeerIsLoggedWithoutItsLastByte) {
    for (const t_chunk_case &c : g_chunk_cases) {
        SCOPED_TRACE(c.name);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, c.sent));
        std::string line = next_line();
        size_t inner = std::count(c.shown.begin(), c.shown.end(), '\n');
        for (size_t i = 0; i < inner; i++)
            line += next_line();
        expect_line_from_child(line, (int)c.sent.size(), c.shown);
    }
}

TEST_F(ServerLog, OneByteChunksOnOneConnectionComeFromOneChild) {
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    pid_t child = 0;
    // Each log line is read before the next byte is sent; otherwise TCP could hand the server two
    // bytes in one read, and the count would be 2.
    for (char c : std::string("abc")) {
        ASSERT_TRUE(send_all(peer.fd, std::string(1, c)));
        t_log log = next_log();
        ASSERT_TRUE(log.ok);
        EXPECT_EQ(log.count, 1);
        EXPECT_EQ(log.text, "");
        if (child == 0)
            child = log.pid;
        EXPECT_EQ(log.pid, child);
    }
}

// At most 1023 bytes per read: a longer message takes several lines, each of
// which shows its chunk but for the chunk's last byte.
TEST_F(ServerLog, MessageLongerThanOneReadIsSplitIntoLines) {
    std::string message;
    for (int i = 0; i < 3000; i++)
        message += (char)('a' + i % 26);
    t_socket peer(connect_loopback(port));
    ASSERT_GE(peer.fd, 0);
    ASSERT_TRUE(send_all(peer.fd, message));
    size_t offset = 0;
    int lines = 0;
    while (offset < message.size()) {
        t_log log = next_log();
        ASSERT_TRUE(log.ok) << "after " << offset << " bytes";
        // A count of 0 would make the length below negative and leave the loop at the same offset.
        ASSERT_GE(log.count, 1);
        ASSERT_LE(log.count, k_read_size);
        ASSERT_LE(offset + log.count, message.size());
        EXPECT_EQ(log.text, message.substr(offset, log.count - 1));
        // The count includes the byte missing from the text, so it leads to the start of the next
        // chunk: after a read of 1023 bytes the text holds 1022, and the next one must begin at
        // message[1023], a 'j'.
        offset += log.count;
        lines++;
    }
    // 3000 bytes need at least three reads (1023 + 1023 + 954); more are allowed, since TCP may
    // deliver smaller pieces.
    EXPECT_GE(lines, 3);
}

TEST_F(ServerLog, TwoPeersAtOnceAreServedByTwoChildren) {
    t_socket first(connect_loopback(port));
    t_socket second(connect_loopback(port));
    ASSERT_GE(first.fd, 0);
    ASSERT_GE(second.fd, 0);
    ASSERT_TRUE(send_all(first.fd, "first\n"));
    // The first line is read before the second peer sends, which fixes the order of the two lines
    // although different children write them.
    t_log one = next_log();
    ASSERT_TRUE(send_all(second.fd, "second\n"));
    t_log two = next_log();
    ASSERT_TRUE(one.ok && two.ok);
    EXPECT_EQ(one.text, "first");
    EXPECT_EQ(two.text, "second");
    EXPECT_NE(one.pid, two.pid);
    std::vector<pid_t> alive;
    // Both connections are still open here, so neither child has seen the end of its input and
    // both must still be listed.
    for (const t_proc &p : children_of(server.pid))
        alive.push_back(p.pid);
    EXPECT_NE(std::find(alive.begin(), alive.end(), one.pid), alive.end());
    EXPECT_NE(std::find(alive.begin(), alive.end(), two.pid), alive.end());
}

// The port is the low 16 bits of the argument, in both programs.
class ServerPortArgument : public ServerTest {};

std::string port_plus_65536(int p) {
    return std::to_string(p + 65536);
}

// Takes an int it does not use, so that start_server accepts it just like port_plus_65536.
std::string not_a_number(int) {
    return "http";
}

// The tests' one reader of log lines: what it refuses would hide a fault.
struct t_parse_case {
    const char *line;
    bool ok;
};

const t_parse_case k_parse_cases[] = {
    {"==512== received 8 bytes: [bonjour]\n",   true },
    {"==512== received 1 bytes: []\n",          true },
    {"==512== received 4 bytes: [a]b]\n",       true },
    {"==512== received 8 bytes: [bonjour]",     false}, // no newline
    {"==512== received 8 bytes: [bonjour]\n==", false}, // more than one line
    {"==0512== received 8 bytes: [bonjour]\n",  false}, // not as the server writes it
    {"==0== received 8 bytes: [bonjour]\n",     false},
    {"==512== received bytes: [bonjour]\n",     false},
    {"==512== received 8 bytes: bonjour\n",     false},
    {"512== received 8 bytes: [bonjour]\n",     false},
};

TEST(LogParser, TakesOnlyWholeWellFormedLines) {
    for (const t_parse_case &c : k_parse_cases)
        EXPECT_EQ(parse_log_line(c.line).ok, c.ok) << c.line;
    // The text runs to the last bracket of the line, so a ] sent by a peer stays part of it.
    t_log log = parse_log_line("==512== received 4 bytes: [a]b]\n");
    EXPECT_EQ(log.pid, 512);
    EXPECT_EQ(log.count, 4);
    EXPECT_EQ(log.text, "a]b");
    // Starts at 1 so that the 0 expected for an unfinished line can only come from the parser.
    size_t length = 1;
    EXPECT_FALSE(parse_log_at("x\n==7== received 2 bytes: [a", 2, &length).ok);
    EXPECT_EQ(length, 0u) << "a line still on its way";
    EXPECT_TRUE(parse_log_at("x\n==7== received 2 bytes: [a]\n", 2, &length).ok);
    // Counted from offset 2, not from the start of the string: 27 characters up to the closing
    // bracket, plus the newline.
    EXPECT_EQ(length, 28u);
}

TEST_F(ServerPortArgument, PortsAreTakenModulo65536) {
    int chosen = start_server(port_plus_65536);
    ASSERT_NE(chosen, 0);
    ASSERT_EQ(chosen, picked_port);
    // For a port of 40000 these are 40000, 105536 and -25536, which share their low 16 bits.
    for (std::string client_port :
         {std::to_string(chosen), std::to_string(chosen + 65536), std::to_string(chosen - 65536)}) {
        SCOPED_TRACE("client port " + client_port);
        t_spawn how;
        how.argv = {"client", "127.0.0.1", client_port};
        EXPECT_EQ(run_program(how).status, 0);
        t_log log = next_log();
        EXPECT_TRUE(log.ok);
        EXPECT_EQ(log.text, "bonjour");
    }
}

TEST_F(ServerPortArgument, ANonNumericPortLetsTheSystemChoose) {
    int chosen = start_server(not_a_number);
    ASSERT_NE(chosen, 0);
    EXPECT_NE(chosen, picked_port) << "the argument held no port";
    t_spawn how;
    how.argv = {"client", "127.0.0.1", std::to_string(chosen)};
    EXPECT_EQ(run_program(how).status, 0);
    EXPECT_EQ(next_log().text, "bonjour");
}

} // namespace
