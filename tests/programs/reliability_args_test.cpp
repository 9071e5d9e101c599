// SPDX-License-Identifier: MIT
// Every shape of command line for both programs: counts, empty texts, words,
// signs, ports past 2^16 and numbers past 64 bits. A port is zo_atoi of its
// text modulo 2^16 (zo_atoi itself wraps modulo 2^32), without validation.
#include "reliability_support.h"

#include <unistd.h>

namespace {

// 2^64: every one of its multiples is 0 modulo 2^32.
const std::string k_two_to_64 = "18446744073709551616";

// Not even a program name: the system gives an empty one (or none, on
// older kernels), and the usage line still comes, with status 255.
TEST(ArgumentShapes, NoProgramNameAtAll) {
    if (under_emulator())
        GTEST_SKIP() << "qemu-user cannot start a program without a name";
    for (const char *program : {"server", "client"}) {
        SCOPED_TRACE(program);
        t_spawn how;
        how.binary = program;
        t_run r = run_program(how);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err.rfind("usage: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Port texts that all come to the free port p.
struct t_port_case {
    const char *shape;
    std::string (*text)(int p);
};

const t_port_case g_port_cases[] = {
    {"plain",                 [](int p) { return std::to_string(p); }                         },
    {"2^16 + p",              [](int p) { return std::to_string(65536 + p); }                 },
    {"negative, p - 2^16",    [](int p) { return std::to_string(p - 65536); }                 },
    {"spaces and a plus",     [](int p) { return " \t+" + std::to_string(p); }                },
    {"trailing garbage",      [](int p) { return std::to_string(p) + "garbage"; }             },
    {"2^32 + p",              [](int p) { return std::to_string(4294967296LL + p); }          },
    {"huge: 2^64 + p",        [](int p) { return decimal_plus(k_two_to_64, p); }              },
    {"huge: 10^6 * 2^64 + p", [](int p) { return decimal_plus(k_two_to_64 + "000000", p); }   },
    {"huge negative",         [](int p) { return "-" + decimal_plus(k_two_to_64, 65536 - p); }},
};

class ArgumentPorts : public ServerTest {};

TEST_F(ArgumentPorts, ServerListensOnThePortItsTextComesTo) {
    for (const t_port_case &c : g_port_cases) {
        SCOPED_TRACE(c.shape);
        ASSERT_NE(start_server(c.text), 0);
        EXPECT_EQ(port, picked_port) << "argument " << c.text(picked_port);
        TearDown();
    }
}

TEST_F(ArgumentPorts, ClientReachesThePortItsTextComesTo) {
    ASSERT_NE(start_server(), 0);
    for (const t_port_case &c : g_port_cases) {
        SCOPED_TRACE(c.shape);
        t_spawn how;
        how.argv = {"client", "127.0.0.1", c.text(port)};
        t_run r = run_program(how);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        t_log log = next_log();
        EXPECT_TRUE(log.ok);
        EXPECT_EQ(log.text, "bonjour");
    }
}

// Texts that come to port 0, where the system picks one the server never
// tells: found through /proc, and served like any other.
TEST_F(ArgumentPorts, ServerOnPortZeroListensWhereTheSystemChose) {
    const char *zero_texts[] = {"", "port", "-", "+", "65536", "4294967296", "0x50"};
    for (const char *text : zero_texts) {
        SCOPED_TRACE(std::string("argument \"") + text + "\"");
        t_spawn how;
        how.argv = {"server", text};
        server = spawn(how);
        port = await_listening(server.pid);
        ASSERT_NE(port, 0);
        t_socket peer(connect_loopback(port));
        ASSERT_GE(peer.fd, 0);
        ASSERT_TRUE(send_all(peer.fd, "zero\n"));
        EXPECT_EQ(next_log().text, "zero");
        TearDown();
    }
}

// The client's texts that reach nothing: each a failed connect, status 1,
// one perror line on the program name.
TEST(ArgumentShapes, ClientThatCannotConnectEndsWith1) {
    t_socket holder(bind_wildcard(0));
    ASSERT_GE(holder.fd, 0);
    std::string held = std::to_string(bound_port(holder.fd));
    const struct {
        std::vector<std::string> argv;
        const char *report; // null: whatever the system says about the address
    } cases[] = {
        {{"client", "127.0.0.1", held},        "client: Connection refused\n"},
        {{"client", "127.0.0.1", ""},          "client: Connection refused\n"},
        {{"client", "127.0.0.1", "port"},      "client: Connection refused\n"},
        {{"client", "127.0.0.1", "-0"},        "client: Connection refused\n"},
        {{"client", "127.0.0.1", k_two_to_64}, "client: Connection refused\n"},
        {{"client", "255.255.255.255", held},  nullptr                       },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("client \"" + c.argv[1].substr(0, 20) + "\" \"" + c.argv[2] + "\"");
        t_spawn how;
        how.argv = c.argv;
        t_run r = run_program(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (c.report) {
            EXPECT_EQ(r.err, c.report);
        }
        EXPECT_EQ(r.err.rfind("client: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// Texts inet_addr cannot read: each named in one line, status 1, and no
// connection tried (the port is held, so an attempt would be refused). Only
// "255.255.255.255" itself is taken for the address inet_addr cannot tell
// from its failure; other spellings of it are not.
TEST(ArgumentShapes, ClientNamesEachTextThatIsNoDottedAddress) {
    const std::vector<std::string> texts = {
        "",           "localhost",  "999.1.1.1",
        "1.2.3.4.5",  "127.0.0.1x", "0xffffffff",
        "4294967295", "50%d{red}",  std::string(5000, '1'),
    };
    t_socket holder(bind_wildcard(0));
    ASSERT_GE(holder.fd, 0);
    for (const std::string &text : texts) {
        SCOPED_TRACE("client \"" + text.substr(0, 20) + "\"");
        t_spawn how;
        how.argv = {"client", text, std::to_string(bound_port(holder.fd))};
        t_run r = run_program(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "client: " + text + ": not a dotted IPv4 address\n");
    }
}

// An address inet_addr reads in a short form still reaches the server.
TEST_F(ArgumentPorts, ClientTakesShortDottedForms) {
    ASSERT_NE(start_server(), 0);
    for (const char *address : {"127.1", "127.0.1", "2130706433", "0x7f.1"}) {
        SCOPED_TRACE(address);
        t_spawn how;
        how.argv = {"client", address, std::to_string(port)};
        EXPECT_EQ(run_program(how).status, 0);
        EXPECT_EQ(next_log().text, "bonjour");
    }
}

} // namespace
