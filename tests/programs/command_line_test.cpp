// SPDX-License-Identifier: MIT
// The programs' command lines and exit statuses: usage on a wrong count,
// failed set-ups reported with perror on the program name.
#include "program_harness.h"

#include <unistd.h>

namespace {

struct t_usage_case {
    const char *binary;
    std::vector<std::string> argv;
    const char *usage;
};

// The usage line names the program as it was invoked, path and all.
const t_usage_case g_usage_cases[] = {
    {"server", {"server"},                                     "usage: server <port>\n"       },
    {"server", {"server", "4242", "4243"},                     "usage: server <port>\n"       },
    {"server", {"server", "", ""},                             "usage: server <port>\n"       },
    {"server", {"server", "1", "2", "3", "4", "5", "6"},       "usage: server <port>\n"       },
    {"client", {"client", ""},                                 "usage: client <addr> <port>\n"},
    {"client", {"client", "", "", "", "", "", "", "", "", ""}, "usage: client <addr> <port>\n"},
    {"server", {"/opt/zo/srv"},                                "usage: /opt/zo/srv <port>\n"  },
    {"client", {"client"},                                     "usage: client <addr> <port>\n"},
    {"client", {"client", "127.0.0.1"},                        "usage: client <addr> <port>\n"},
    {"client", {"client", "127.0.0.1", "4242", "4243"},        "usage: client <addr> <port>\n"},
    {"client", {"./cl", "127.0.0.1"},                          "usage: ./cl <addr> <port>\n"  },
};

TEST(CommandLine, WrongArgumentCountPrintsUsageAndEndsWith255) {
    for (const t_usage_case &c : g_usage_cases) {
        SCOPED_TRACE(c.argv[0] + " with " + std::to_string(c.argv.size() - 1) + " arguments");
        t_spawn how;
        how.binary = c.binary;
        how.argv = c.argv;
        t_run r = run_program(how);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.usage);
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, ServerOnAPortAlreadyBoundEndsWith1) {
    t_socket holder(bind_wildcard(0));
    ASSERT_GE(holder.fd, 0);
    t_spawn how;
    how.argv = {"server", std::to_string(bound_port(holder.fd))};
    t_run r = run_program(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "server: Address already in use\n");
    EXPECT_EQ(r.out, "");
    how.binary = "server";
    how.argv[0] = "srv";
    EXPECT_EQ(run_program(how).err, "srv: Address already in use\n");
}

// A bound socket that does not listen answers a connection with a reset, and
// no one else can take its port meanwhile.
TEST(CommandLine, ClientWithNothingListeningEndsWith1) {
    t_socket holder(bind_wildcard(0));
    ASSERT_GE(holder.fd, 0);
    t_spawn how;
    how.argv = {"client", "127.0.0.1", std::to_string(bound_port(holder.fd))};
    t_run r = run_program(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "client: Connection refused\n");
    EXPECT_EQ(r.out, "");
}

// Not a dotted address: the client says which text it could not read,
// rather than trying 255.255.255.255 and reporting what the system says.
TEST(CommandLine, ClientNamesAnAddressThatIsNotDotted) {
    t_spawn how;
    how.argv = {"client", "not.an.address", "4242"};
    t_run r = run_program(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "client: not.an.address: not a dotted IPv4 address\n");
    EXPECT_EQ(r.out, "");
}

// Their reports go to a pipe nobody reads: the write fails, and the program
// must still end with its own status instead of dying of SIGPIPE.
TEST(CommandLine, ProgramsReportingToAClosedPipeAreNotKilled) {
    t_socket holder(bind_wildcard(0));
    ASSERT_GE(holder.fd, 0);
    std::string held = std::to_string(bound_port(holder.fd));
    const struct {
        std::vector<std::string> argv;
        int status;
    } cases[] = {
        {{"client", "127.0.0.1", held}, 1  },
        {{"client"},                    255},
        {{"server", held},              1  },
        {{"server"},                    255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argv[0] + " with " + std::to_string(c.argv.size() - 1) + " arguments");
        t_spawn how;
        how.argv = c.argv;
        how.closed_stderr = true;
        EXPECT_EQ(run_program(how).status, c.status) << "1013 means killed by SIGPIPE";
    }
}

} // namespace
