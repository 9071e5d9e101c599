// SPDX-License-Identifier: MIT
// The client against a plain listening socket: exactly the greeting, then the
// end of the stream.
#include "program_harness.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Everything the peer sends until it closes; "" plus a failure on a timeout.
std::string read_to_end(int fd) {
    t_output in;
    in.fd = fd;
    long long deadline = now_ms() + 5000;
    while (output_fill(&in, deadline)) {
    }
    EXPECT_TRUE(in.eof) << "the client did not close the connection";
    return in.data;
}

TEST(Client, SendsTheGreetingOnceAndCloses) {
    t_socket listener(bind_wildcard(0));
    ASSERT_GE(listener.fd, 0);
    ASSERT_EQ(listen(listener.fd, 8), 0);
    int port = bound_port(listener.fd);
    // The port is the argument modulo 65536, negative numbers included.
    for (int argument : {port, port + 65536, port - 65536, port + 3 * 65536}) {
        SCOPED_TRACE("port argument " + std::to_string(argument));
        t_spawn how;
        how.argv = {"client", "127.0.0.1", std::to_string(argument)};
        t_run r = run_program(how);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        struct pollfd waiting = {listener.fd, POLLIN, 0};
        ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "no connection came";
        t_socket conn(accept(listener.fd, nullptr, nullptr));
        ASSERT_GE(conn.fd, 0);
        EXPECT_EQ(read_to_end(conn.fd), "bonjour\n");
    }
}

// The greeting through a preloaded shim: short writes are completed, and a
// write that fails is reported instead of ending with 0.
struct t_send_case {
    const char *name;
    const char *variable; // of socket_write_shim.c
    const char *value;
    int status;
    const char *err;
    const char *received;
};

const t_send_case g_send_cases[] = {
    {"three_bytes_a_write", "ZO_SOCKET_WRITE_MOST",  "3",   0, "",                                   "bonjour\n"},
    {"connection_reset",    "ZO_SOCKET_WRITE_ERRNO", "104", 1, "client: Connection reset by peer\n",
     ""                                                                                                         },
    {"broken_pipe",         "ZO_SOCKET_WRITE_ERRNO", "32",  1, "client: Broken pipe\n",              ""         },
};

class ClientSend : public testing::TestWithParam<t_send_case> {};

TEST_P(ClientSend, GreetingIsSentWholeOrTheFailureReported) {
    const t_send_case &c = GetParam();
    t_socket listener(bind_wildcard(0));
    ASSERT_GE(listener.fd, 0);
    ASSERT_EQ(listen(listener.fd, 8), 0);
    t_spawn how;
    how.argv = {"client", "127.0.0.1", std::to_string(bound_port(listener.fd))};
    // A sanitized client would refuse a library loaded before its runtime.
    const char *asan = getenv("ASAN_OPTIONS");
    how.env = {std::string("LD_PRELOAD=") + ZO_SOCKET_WRITE_SHIM,
               std::string(c.variable) + "=" + c.value,
               std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                   "verify_asan_link_order=0"};
    t_run r = run_program(how);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    t_socket conn(accept(listener.fd, nullptr, nullptr));
    ASSERT_GE(conn.fd, 0);
    EXPECT_EQ(read_to_end(conn.fd), c.received);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientSend, testing::ValuesIn(g_send_cases),
                         [](const testing::TestParamInfo<t_send_case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
