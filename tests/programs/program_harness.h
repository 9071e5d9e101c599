/* SPDX-License-Identifier: MIT */
// Runs the built server and client as real processes over loopback: spawning
// with pipes, reading output against a deadline, loopback sockets, and /proc
// views of a process's children, descriptors and listening port.
#ifndef PROGRAM_HARNESS_H
#define PROGRAM_HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

std::string program_path(const std::string &name);
// execve of a built program, through the build's emulator when it has one.
void exec_program(const std::string &path, char *const argv[], char *const envp[]);
// True in a cross build, whose programs run under an emulator.
bool under_emulator();
long long now_ms();
void sleep_ms(int ms);

// The reading end of a pipe from a child's output.
struct t_output {
    int fd = -1;
    std::string data; // read but not yet taken
    bool eof = false;
};
bool output_fill(t_output *out, long long deadline_ms);      // false when nothing came in time
std::string output_next_line(t_output *out, int timeout_ms); // "" when no whole line came
void output_close(t_output *out);

// How to start a program: the binary in the bin folder (argv[0] when empty)
// and its arguments, argv[0] being the name the program reports with.
struct t_spawn {
    std::vector<std::string> argv;
    std::string binary;
    rlim_t nofile = 0;          // soft descriptor limit; 0 keeps the inherited one
    bool closed_stderr = false; // stderr is a pipe whose reader is already gone
    // Changes to the inherited environment: "NAME=value" sets, a bare "NAME" removes.
    std::vector<std::string> env;
};
struct t_child {
    pid_t pid = -1; // leads its own process group
    t_output out;
    t_output err;
};
t_child spawn(const t_spawn &how);

// status: the exit status, 1000 + signal when killed, -1 when it overran.
struct t_run {
    int status = -1;
    std::string out;
    std::string err;
};
t_run run_program(const t_spawn &how, int timeout_ms = 10000);

// Loopback sockets; every descriptor is close-on-exec.
int bind_wildcard(int port); // bound to 0.0.0.0:port, not listening; -1 on failure
int bound_port(int fd);
int free_port();
int connect_loopback(int port); // -1 with errno on failure
bool send_all(int fd, const std::string &bytes);
struct t_socket {
    int fd = -1;
    explicit t_socket(int d) : fd(d) {}
    t_socket(const t_socket &) = delete;
    t_socket &operator=(const t_socket &) = delete;
    ~t_socket();
};

// /proc views.
struct t_proc {
    pid_t pid;
    char state; // 'Z' for a zombie
};
std::vector<t_proc> children_of(pid_t parent);
int open_fd_count(pid_t pid);
long long io_counter(pid_t pid, const char *field); // -1 once the process is gone
int listening_port(pid_t pid);                      // 0 while pid listens on nothing
// Waits until pid listens: its port, 0 when it ended first or timeout_ms passed.
int await_listening(pid_t pid, int timeout_ms = 5000);
int accept_queue_length(pid_t pid); // connections not yet accepted; -1 without a listener
// No child left, dead or alive, and none about to be forked. Once true, every
// line the children were to log has been written.
bool children_gone(pid_t parent, int timeout_ms);
// No child left, dead or alive: enough once every connection has been
// accepted (each was logged), as then none can be about to be forked.
bool no_children(pid_t parent, int timeout_ms);

size_t count_of(const std::string &text, const std::string &piece);
// Waits for nine reports of a lasting EMFILE from accept on err, and checks
// that err holds nothing else and that they were spaced by the back-off.
// Returns the ms they took and their count, the ms -1 when they did not come.
long long expect_backed_off_reports(t_output *err, size_t *reports = nullptr);
// Reads out until it holds count copies of line: how many ms that took, -1
// when they did not come in time.
long long wait_for_copies(t_output *out, const std::string &line, size_t count, int timeout_ms);

// One server log line: ==PID== received N bytes: [TEXT]
struct t_log {
    bool ok = false;
    pid_t pid = 0;
    int count = 0;
    std::string text;
};
t_log parse_log_line(const std::string &line); // ok only for exactly one whole line
// The line at pos; *length its bytes with the newline, 0 while that has not come.
t_log parse_log_at(const std::string &output, size_t pos, size_t *length);
// The most bytes one read of the server takes, hence one line's count.
constexpr int k_read_size = 1023;
std::string log_line(pid_t pid, int count, const std::string &text);
// The text as a log line shows it, read as UTF-8: every byte of '\\', of a
// control, format character or line or paragraph separator (but U+200D and
// the tags U+E0020-U+E007F), and of anything that is not the shortest
// encoding of a Unicode scalar value as \xHH; other characters as they are.
std::string log_escaped(const std::string &text);

// Owns one running server, its output pipes and every process it forked;
// all of them are killed and reaped when the test ends.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the server on a free port, its argument made from that port
    // (default: the port itself). Returns the port it listens on, 0 on failure.
    int start_server(std::string (*argument)(int port) = nullptr, rlim_t nofile = 0);
    std::string next_line(int timeout_ms = 5000);
    t_log next_log(int timeout_ms = 5000);
    bool server_running();
    t_child server;
    std::string binary = "server"; // in the bin folder; argv[0] is "server" whichever
    int port = 0;                  // the one it listens on
    int picked_port = 0;           // the free one its argument was made from
};

#endif
