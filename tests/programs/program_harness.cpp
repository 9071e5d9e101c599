// SPDX-License-Identifier: MIT
// Process, pipe, socket and /proc helpers behind the program tests.
#include "program_harness.h"
#include "server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

std::string program_path(const std::string &name) {
    return std::string(ZO_BIN_DIR) + "/" + name;
}

static std::vector<char *> pointers_to(const std::vector<std::string> &texts);

// Decides by the first character of ZO_EMULATOR, while exec_program decides by whether any word is
// found in it.
bool under_emulator() {
    return ZO_EMULATOR[0] != '\0';
}

// Under an emulator the program's name and the loader's variables become the
// emulator's options, so that they reach the program and not the emulator.
void exec_program(const std::string &path, char *const argv[], char *const envp[]) {
    // Splitting on blanks lets ZO_EMULATOR carry options of its own after the command. There is no
    // quoting, so a path with a space in it would become two words.
    std::istringstream emulator(ZO_EMULATOR);
    std::vector<std::string> words;
    for (std::string word; emulator >> word;)
        words.push_back(word);
    // execve comes back only on failure, and so does this function: the caller has to end the
    // child itself.
    if (words.empty()) {
        execve(path.c_str(), argv, envp);
        return;
    }
    std::vector<std::string> vars;
    for (char *const *e = envp; *e; e++) {
        if (strncmp(*e, "LD_", 3) == 0)
            words.insert(words.end(), {"-E", *e});
        else
            vars.push_back(*e);
    }
    // Without even a program name the emulator gives the program its path.
    if (argv[0])
        words.insert(words.end(), {"-0", argv[0]});
    // The path must follow all emulator options. argv[0] already went in after -0, so only argv[1]
    // onward is copied: {"server", "4242"} ends as -0 server PATH 4242. The test of *a covers an
    // argv with no entries.
    words.push_back(path);
    for (char *const *a = argv; *a && a[1]; a++)
        words.push_back(a[1]);
    // These pointers lead into words and vars, so neither may change from here on. execvpe looks
    // the emulator up in PATH, which allows a bare command name.
    std::vector<char *> args = pointers_to(words);
    std::vector<char *> kept = pointers_to(vars);
    execvpe(args[0], args.data(), kept.data());
}

long long now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// nanosleep writes the time left back into t, so a sleep cut short by a signal resumes with the
// remainder instead of starting over.
void sleep_ms(int ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) < 0 && errno == EINTR) {
    }
}

// Makes one poll and at most one read, so callers loop. False means closed, ended, failed or out
// of time; out->eof tells an ended pipe from a late one.
bool output_fill(t_output *out, long long deadline_ms) {
    if (out->fd < 0 || out->eof)
        return false;
    long long left = deadline_ms - now_ms();
    struct pollfd p = {out->fd, POLLIN, 0};
    // A negative timeout would make poll wait forever, hence the test of left first. With left at
    // 0 poll still looks once, so bytes already there are taken.
    if (left < 0 || poll(&p, 1, (int)left) <= 0)
        return false;
    char buf[4096];
    ssize_t n = read(out->fd, buf, sizeof buf);
    // A read error counts as the end too, so that loops waiting for eof stop.
    if (n <= 0) {
        out->eof = true;
        return false;
    }
    out->data.append(buf, (size_t)n);
    return true;
}

std::string output_next_line(t_output *out, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        // Text already held is searched before reading, so lines that arrived together are handed
        // out one per call. An unfinished line stays in data for the next call, and the newline is
        // kept, so a blank line differs from "".
        size_t end = out->data.find('\n');
        if (end != std::string::npos) {
            std::string line = out->data.substr(0, end + 1);
            out->data.erase(0, end + 1);
            return line;
        }
        if (!output_fill(out, deadline))
            return "";
    }
}

void output_close(t_output *out) {
    if (out->fd >= 0)
        close(out->fd);
    out->fd = -1;
}

// The inherited environment with how.env applied, built before the fork.
static std::vector<std::string> child_environment(const t_spawn &how) {
    std::vector<std::string> vars;
    for (char **e = environ; *e; e++)
        vars.push_back(*e);
    for (const std::string &change : how.env) {
        // The "=" belongs to the name compared, so changing NO_COLOR leaves a variable such as
        // NO_COLOR_X alone. Old entries are dropped before the new one is added, which avoids
        // duplicates: "NO_COLOR=" leaves one empty variable, a bare "NO_COLOR" leaves none.
        std::string name = change.substr(0, change.find('=')) + "=";
        std::vector<std::string> kept;
        for (const std::string &var : vars)
            if (var.compare(0, name.size(), name) != 0)
                kept.push_back(var);
        if (change.find('=') != std::string::npos)
            kept.push_back(change);
        vars = kept;
    }
    return vars;
}

// Copies no text: the result is valid only while texts lives unchanged. The closing null is what
// the exec calls need to find the end.
static std::vector<char *> pointers_to(const std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (const std::string &t : texts)
        pointers.push_back(const_cast<char *>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child and never returns. The order matters: the pipe ends are put on 1 and 2
// before everything from 3 up is closed, so the program starts with just its three standard
// descriptors.
static void exec_child(const t_spawn &how, const std::string &path, int out, int err,
                       std::vector<char *> &args, std::vector<char *> &envp) {
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out, 1);
    dup2(err, 2);
    close_range(3, ~0U, 0);
    if (how.nofile) {
        struct rlimit limit;
        // Reading the limit first keeps the hard limit as it was; only the soft one changes.
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = how.nofile;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // An ignored signal stays ignored across exec. Without this, a test runner that ignores
    // SIGPIPE would hide the deaths that decode_status reports as 1013.
    signal(SIGPIPE, SIG_DFL);
    exec_program(path, args.data(), envp.data());
    // Reached only when the exec failed. _exit skips the exit handlers and buffered output copied
    // from the test process.
    _exit(127);
}

t_child spawn(const t_spawn &how) {
    int out[2];
    int err[2];
    t_child child;
    if (pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0)
        return child;
    // The reader is closed before the fork, so no process ever holds it and the child's first
    // write to stderr already fails. The -1 makes output_fill and run_program treat this pipe as
    // finished.
    if (how.closed_stderr)
        close(err[0]), err[0] = -1;
    std::vector<char *> args = pointers_to(how.argv);
    std::vector<std::string> vars = child_environment(how);
    std::vector<char *> envp = pointers_to(vars);
    std::string path = program_path(how.binary.empty() ? how.argv[0] : how.binary);
    child.pid = fork();
    if (child.pid == 0)
        exec_child(how, path, out[1], err[1], args, envp);
    // Done here as well as in the child, since either may run first: once spawn returns, a kill of
    // the group -pid finds its target.
    if (child.pid > 0)
        setpgid(child.pid, child.pid);
    // The parent has to give up its writing ends, or its own copies would keep the pipes open and
    // eof would never come.
    close(out[1]);
    close(err[1]);
    child.out.fd = out[0];
    child.err.fd = err[0];
    return child;
}

// Exit statuses stop at 255, so 1000 plus a signal number cannot be mistaken for one: SIGPIPE, 13,
// becomes 1013.
static int decode_status(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 1000 + WTERMSIG(status);
    return -1;
}

t_run run_program(const t_spawn &how, int timeout_ms) {
    t_run result;
    t_child child = spawn(how);
    if (child.pid <= 0)
        return result;
    long long deadline = now_ms() + timeout_ms;
    // Both pipes are drained in turn, 20 ms each, because a program blocked on a full pipe would
    // never end. End of output does not prove that the program has exited, so that is awaited
    // separately under the same deadline.
    while (now_ms() < deadline &&
           !((child.out.fd < 0 || child.out.eof) && (child.err.fd < 0 || child.err.eof))) {
        output_fill(&child.out, now_ms() + 20);
        output_fill(&child.err, now_ms() + 20);
    }
    int status = 0;
    bool finished = false;
    while (!finished && now_ms() < deadline) {
        finished = waitpid(child.pid, &status, WNOHANG) == child.pid;
        if (!finished)
            sleep_ms(5);
    }
    if (!finished) {
        // The negative pid kills the whole group, including what the program forked into it. The
        // blocking waitpid then reaps the program, and the output read so far is still returned.
        kill(-child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    result.status = finished ? decode_status(status) : -1;
    result.out = child.out.data;
    result.err = child.err.data;
    output_close(&child.out);
    output_close(&child.err);
    return result;
}

// Takes host and port in host byte order and converts both; it serves the wildcard address as well
// as loopback.
static void fill_loopback(struct sockaddr_in *a, in_addr_t host, int port) {
    memset(a, 0, sizeof *a);
    a->sin_family = AF_INET;
    a->sin_port = htons((uint16_t)port);
    a->sin_addr.s_addr = htonl(host);
}

int bind_wildcard(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a;
    fill_loopback(&a, INADDR_ANY, port);
    if (fd >= 0 && bind(fd, (struct sockaddr *)&a, sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

int bound_port(int fd) {
    struct sockaddr_in a;
    socklen_t size = sizeof a;
    if (getsockname(fd, (struct sockaddr *)&a, &size) < 0)
        return 0;
    return ntohs(a.sin_port);
}

// Binding the wildcard address finds a port free on all local IPv4 addresses. It is released
// before returning, so it is a candidate and not a reservation.
int free_port() {
    int fd = bind_wildcard(0);
    int port = fd < 0 ? 0 : bound_port(fd);
    if (fd >= 0)
        close(fd);
    return port;
}

int connect_loopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a;
    fill_loopback(&a, INADDR_LOOPBACK, port);
    if (fd >= 0 && connect(fd, (struct sockaddr *)&a, sizeof a) == 0)
        return fd;
    // close may change errno, and callers are promised the reason of the failed connect.
    int saved = errno;
    if (fd >= 0)
        close(fd);
    errno = saved;
    return -1;
}

bool send_all(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into a false result instead of a SIGPIPE that would kill the test.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

t_socket::~t_socket() {
    if (fd >= 0)
        close(fd);
}

static bool read_stat(pid_t pid, char *state, pid_t *ppid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The program name stands in parentheses and may itself hold blanks or ")", so parsing starts
    // after the last one: "12 (a) b) S 7" gives state S and parent 7.
    size_t close_paren = line.rfind(')');
    if (close_paren == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close_paren + 1));
    return static_cast<bool>(rest >> *state >> *ppid);
}

std::vector<t_proc> children_of(pid_t parent) {
    std::vector<t_proc> children;
    DIR *dir = opendir("/proc");
    if (!dir)
        return children;
    while (struct dirent *entry = readdir(dir)) {
        char *end;
        long pid = strtol(entry->d_name, &end, 10);
        char state;
        pid_t ppid;
        // Names that are not all digits, such as "self", leave *end on a letter. A process that
        // vanished since readdir fails in read_stat and is passed over.
        if (*end == '\0' && pid > 0 && read_stat((pid_t)pid, &state, &ppid) && ppid == parent)
            children.push_back({(pid_t)pid, state});
    }
    closedir(dir);
    return children;
}

static std::vector<std::string> fd_links(pid_t pid) {
    std::vector<std::string> links;
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return links;
    while (struct dirent *entry = readdir(dir)) {
        char target[256];
        if (entry->d_name[0] == '.')
            continue;
        ssize_t n = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        // A link that cannot be read is kept as an empty string, so that open_fd_count still
        // counts its descriptor.
        links.push_back(n > 0 ? std::string(target, (size_t)n) : std::string());
    }
    closedir(dir);
    return links;
}

int open_fd_count(pid_t pid) {
    return (int)fd_links(pid).size();
}

long long io_counter(pid_t pid, const char *field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value;
    while (in >> name >> value)
        if (name == std::string(field) + ":")
            return value;
    return -1;
}

// The line of pid's socket in state LISTEN (0A) in its /proc/PID/net/tcp,
// matched by inode: its port, and the connections waiting to be accepted.
static bool listening_entry(pid_t pid, int *port, int *waiting) {
    // The tcp table covers the whole network namespace, not just pid's sockets, so the inodes of
    // pid's own descriptors select the line. "socket:[12345]" has 14 characters: 5 are taken from
    // position 8, giving "12345".
    std::set<std::string> inodes;
    for (const std::string &link : fd_links(pid))
        if (link.rfind("socket:[", 0) == 0)
            inodes.insert(link.substr(8, link.size() - 9));
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/tcp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        // Port and queue are the hexadecimal parts after the colons: a local address ending in
        // ":1092" is port 4242. For a listening socket the second queue figure is the number of
        // connections waiting.
        if (state != "0A" || !inodes.count(inode))
            continue;
        *port = (int)strtol(local.substr(local.find(':') + 1).c_str(), nullptr, 16);
        *waiting = (int)strtol(queues.substr(queues.find(':') + 1).c_str(), nullptr, 16);
        return true;
    }
    return false;
}

int listening_port(pid_t pid) {
    int port = 0, waiting = 0;
    return listening_entry(pid, &port, &waiting) ? port : 0;
}

int await_listening(pid_t pid, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    char state;
    pid_t ppid;
    while (pid > 0 && now_ms() < deadline) {
        if (int port = listening_port(pid))
            return port;
        // A server that ended stays in /proc as a zombie until it is reaped, so state Z must stop
        // the wait as well as a missing entry.
        if (!read_stat(pid, &state, &ppid) || state == 'Z')
            return 0;
        sleep_ms(5);
    }
    return 0;
}

int accept_queue_length(pid_t pid) {
    int port = 0, waiting = 0;
    return listening_entry(pid, &port, &waiting) ? waiting : -1;
}

// Gone for good: no child, and no connection left in the accept queue that
// would fork another one. Seen twice in a row, since a child may be forked
// between one look at the queue and the next look at the children.
bool children_gone(pid_t parent, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    int quiet = 0;
    while (quiet < 2 && now_ms() < deadline) {
        // Zombies count as children, so parent must have reaped them. A missing listener, -1,
        // passes as an empty queue, since nothing more can be accepted.
        bool idle = children_of(parent).empty() && accept_queue_length(parent) <= 0;
        quiet = idle ? quiet + 1 : 0;
        sleep_ms(idle ? 50 : 10);
    }
    return quiet >= 2;
}

bool no_children(pid_t parent, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    while (!children_of(parent).empty() && now_ms() < deadline)
        sleep_ms(5);
    return children_of(parent).empty();
}

size_t count_of(const std::string &text, const std::string &piece) {
    size_t count = 0;
    // The search moves on by one character, so overlapping copies count: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        count++;
    return count;
}

long long wait_for_copies(t_output *out, const std::string &line, size_t count, int timeout_ms) {
    long long start = now_ms();
    long long deadline = start + timeout_ms;
    // The whole of data is counted and nothing is removed, so copies read earlier count too. The
    // wait also ends with -1 when the pipe closes early.
    while (count_of(out->data, line) < count)
        if (!output_fill(out, deadline))
            return -1;
    return now_ms() - start;
}

// Time is what this measures: the nine reports are spaced by pauses of 10 ms
// doubling up to 640 ms, 2.27 s at the least, so a server that does not
// pause cannot reach the generous bound of 1 s.
long long expect_backed_off_reports(t_output *err, size_t *reports) {
    const std::string report = "server: Too many open files\n";
    long long took = wait_for_copies(err, report, 9, 30000);
    // One read can bring more than nine reports, so they are counted again; the size check below
    // then fails on any other text or a report cut short.
    size_t count = count_of(err->data, report);
    if (reports)
        *reports = count;
    EXPECT_GE(took, 0) << "too few reports: " << err->data.substr(0, 200);
    EXPECT_EQ(err->data.size(), count * report.size()) << err->data.substr(0, 200);
    EXPECT_TRUE(took < 0 || took >= 1000) << "no pause between reports: " << took << " ms";
    return took;
}

// Digits at *pos, moved past; -1 when there are none.
static long long take_number(const std::string &s, size_t *pos) {
    size_t start = *pos;
    long long n = 0;
    // At most 12 digits are taken, which cannot overflow n. Any further digit stays in place and
    // makes the next take_exact fail.
    while (*pos < s.size() && s[*pos] >= '0' && s[*pos] <= '9' && *pos - start < 12)
        n = n * 10 + (s[(*pos)++] - '0');
    return *pos == start ? -1 : n;
}

static bool take_exact(const std::string &s, size_t *pos, const char *piece) {
    size_t n = strlen(piece);
    if (s.compare(*pos, n, piece) != 0)
        return false;
    *pos += n;
    return true;
}

// The escaped text holds no newline, so a line ends at the first one.
t_log parse_log_at(const std::string &output, size_t pos, size_t *length) {
    t_log log;
    size_t newline = output.find('\n', pos);
    *length = newline == std::string::npos ? 0 : newline + 1 - pos;
    // A length of 0 tells the caller to read more; a length with ok false marks a complete line of
    // the wrong form, which can be stepped over.
    if (!*length)
        return log;
    std::string line = output.substr(pos, *length);
    size_t at = 0;
    // Each step runs only if the one before matched, and -1 carries a failure on to the test
    // below. The end is matched from the back because the text may contain "]" itself.
    long long pid = take_exact(line, &at, "==") ? take_number(line, &at) : -1;
    long long count =
        pid > 0 && take_exact(line, &at, "== received ") ? take_number(line, &at) : -1;
    if (count < 0 || !take_exact(line, &at, " bytes: [") || line.size() < at + 2 ||
        line.compare(line.size() - 2, 2, "]\n") != 0)
        return log;
    log.pid = (pid_t)pid;
    log.count = (int)count;
    log.text = line.substr(at, line.size() - 2 - at);
    // Building the line again catches what the parsing lets through, such as leading zeros: "007"
    // would come back as "7".
    log.ok = line == log_line(log.pid, log.count, log.text);
    return log;
}

t_log parse_log_line(const std::string &line) {
    size_t length = 0;
    t_log log = parse_log_at(line, 0, &length);
    // Bytes after the newline clear ok but leave the other fields filled in. The "" of a timed-out
    // read is not ok either.
    log.ok = log.ok && length == line.size();
    return log;
}

std::string log_line(pid_t pid, int count, const std::string &text) {
    return "==" + std::to_string(pid) + "== received " + std::to_string(count) + " bytes: [" +
           text + "]\n";
}

// Decoded into a code point and judged by its value, not by byte ranges.
static size_t utf8_scalar_length(const std::string &s, size_t i, uint32_t *code) {
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000}; // shortest form per length
    unsigned char lead = (unsigned char)s[i];
    // The top bits of the lead give the length: 0xE2 >> 4 is 14, so three bytes, while a stray
    // continuation byte gives 0. E2 82 AC then builds up as 0x2, 0x82, 0x20AC.
    size_t n = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    *code = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; k++) {
        unsigned char next = (unsigned char)s[i + k];
        if ((next & 0xC0) != 0x80)
            return 0;
        *code = *code << 6 | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, and is refused as too long a
    // form.
    bool surrogate = *code >= 0xD800 && *code <= 0xDFFF;
    return *code < least[n] || *code > 0x10FFFF || surrogate ? 0 : n;
}

// The generated table of the categories Cc, Cf, Zl and Zp, searched in full.
static bool in_escaped_category(uint32_t code) {
    for (unsigned r = 0; r < g_escaped_range_count; r++)
        if (code >= g_escaped_ranges[r].first && code <= g_escaped_ranges[r].last)
            return true;
    return false;
}

std::string log_escaped(const std::string &text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t code = 0;
        size_t n = utf8_scalar_length(text, i, &code);
        bool escaped = n == 0 || code == '\\' || in_escaped_category(code);
        // An invalid sequence costs only its first byte and decoding resumes at the next, so E2
        // followed by "A" gives \xE2A. A valid character in an escaped category has each of its
        // bytes escaped: U+0085 becomes \xC2\x85.
        size_t take = n == 0 ? 1 : n;
        for (size_t k = i; k < i + take; k++) {
            unsigned char b = (unsigned char)text[k];
            if (escaped) {
                const char pair[] = {'\\', 'x', hex[b >> 4], hex[b & 0x0F]};
                out.append(pair, sizeof pair);
            } else {
                out += (char)b;
            }
        }
        i += take;
    }
    return out;
}

void ServerTest::SetUp() {
    // Children of a killed server come back to us so that they can be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Also runs between the attempts of start_server, so it must cope with a server that never started
// and leave the fixture ready for another.
void ServerTest::TearDown() {
    if (server.pid > 0) {
        kill(-server.pid, SIGKILL);
        kill(server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
    }
    long long deadline = now_ms() + 3000;
    while (now_ms() < deadline) {
        // The server is reaped first, so its orphans now belong to this process. The wait takes
        // any child, including others a test started, and ends when none is left, a negative
        // result, or after 3 s.
        pid_t reaped = waitpid(-1, nullptr, WNOHANG);
        if (reaped < 0)
            break;
        if (reaped == 0)
            sleep_ms(5);
    }
    output_close(&server.out);
    output_close(&server.err);
    server.pid = -1;
}

static std::string port_itself(int p) {
    return std::to_string(p);
}

// The chosen port can be taken by someone else before the server binds it:
// a server that ends with status 1 is started again on another port.
int ServerTest::start_server(std::string (*argument)(int port), rlim_t nofile) {
    if (!argument)
        argument = port_itself;
    for (int attempt = 0; attempt < 5; attempt++) {
        t_spawn how;
        picked_port = free_port();
        how.argv = {"server", argument(picked_port)};
        how.binary = binary;
        how.nofile = nofile;
        server = spawn(how);
        // A server that does not listen in time is retried just like one that ended. The port is
        // the one seen in /proc, which need not be picked_port when argument makes something else
        // of it.
        port = await_listening(server.pid);
        if (port)
            return port;
        TearDown();
    }
    return 0;
}

bool ServerTest::server_running() {
    int status;
    // A result of 0 means still running. A server that has ended is reaped by this look and its
    // status dropped; later looks fail and still give false.
    return server.pid > 0 && waitpid(server.pid, &status, WNOHANG) == 0;
}

std::string ServerTest::next_line(int timeout_ms) {
    return output_next_line(&server.out, timeout_ms);
}

t_log ServerTest::next_log(int timeout_ms) {
    return parse_log_line(next_line(timeout_ms));
}
