// The client against a plain listening socket: exactly the greeting, then the
// end of the stream.
#include "program_harness.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

} // namespace
