// SPDX-License-Identifier: MIT
// Stream-exact log checking, ill-behaved peers and /proc views; see
// reliability_support.h.
#include "reliability_support.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// What a line shows of a chunk: all but its last byte, up to a zero byte,
// escaped.
std::string shown(const std::string &chunk) {
    // The chunk must hold at least one byte, which take_line ensures before calling. The last byte
    // goes whatever it is: "hi\n" and "hi!" both give "hi".
    std::string text = chunk.substr(0, chunk.size() - 1);
    return log_escaped(text.substr(0, text.find('\0')));
}

// One line at pos: 1 whole and right, 0 not all there yet, -1 wrong.
int take_line(const std::string &out, size_t *pos, const std::string &stream, t_stream_check *c) {
    size_t length = 0;
    t_log log = parse_log_at(out, *pos, &length);
    if (!length)
        return 0;
    size_t n = (size_t)log.count;
    // The order of these tests matters: the count is bounded before shown() cuts that many bytes
    // from the stream, so the chunk is neither empty nor past the end. A negative count turns huge
    // in the cast and fails the upper bound. A c->pid of 0 means no line has been accepted yet, so
    // the first line sets the pid for the rest.
    if (!log.ok || n < 1 || n > (size_t)k_read_size || c->stream_done + n > stream.size() ||
        (c->pid && c->pid != log.pid) || log.text != shown(stream.substr(c->stream_done, n)))
        return -1;
    // Nothing in c or pos changes until the line has passed, so after 0 or -1 pos still marks the
    // start of that line.
    c->pid = log.pid;
    c->stream_done += n;
    c->lines++;
    *pos += length;
    return 1;
}

} // namespace

// Goes on from the lines c has already accounted for, so that a long stream
// read in many pieces is not checked again from its start each time.
static t_stream_check continue_stream_log(const std::string &output, const std::string &stream,
                                          t_stream_check c) {
    size_t pos = c.output_used;
    while (c.stream_done < stream.size()) {
        int step = take_line(output, &pos, stream, &c);
        if (step < 0)
            c.error = "log goes wrong at output byte " + std::to_string(pos) + ", stream byte " +
                      std::to_string(c.stream_done) + ": " + output.substr(pos, 80);
        if (step <= 0)
            break;
    }
    // An incomplete line is left unaccounted for and parsed again from its start on the next call.
    // The offset holds only while output grows at its end and loses nothing at its front.
    c.output_used = pos;
    if (c.error.empty() && c.stream_done == stream.size() && pos != output.size())
        c.error = "more output after the whole stream: " + output.substr(pos, 80);
    return c;
}

t_stream_check check_stream_log(const std::string &output, const std::string &stream) {
    return continue_stream_log(output, stream, t_stream_check());
}

t_stream_check read_stream_log(t_output *out, const std::string &stream, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    t_stream_check c = check_stream_log(out->data, stream);
    // Output already buffered was checked first, so no read happens if it settles the matter.
    // Reading stops once the stream is complete, so surplus output is noticed only if it has
    // arrived by then.
    while (c.error.empty() && c.stream_done < stream.size() && output_fill(out, deadline))
        c = continue_stream_log(out->data, stream, c);
    return c;
}

std::vector<std::string> read_lines(t_output *out, size_t count, int timeout_ms) {
    std::vector<std::string> lines;
    long long deadline = now_ms() + timeout_ms;
    while (lines.size() < count) {
        // One deadline covers all the lines together, not each line; once it has passed the wait
        // is 0, never negative.
        int left = (int)(deadline - now_ms());
        std::string line = output_next_line(out, left > 0 ? left : 0);
        if (line.empty())
            break;
        lines.push_back(line);
    }
    return lines;
}

t_child spawn_without(const std::vector<std::string> &argv, const std::vector<int> &closed) {
    t_child child;
    int err[2];
    if (pipe2(err, O_CLOEXEC) < 0)
        return child;
    // These pointers borrow the strings in argv, and the closing null marks the end of the list
    // for exec.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::string path = program_path(argv[0]);
    child.pid = fork();
    if (child.pid == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        // The copy made by dup2 does not inherit close-on-exec, so stderr stays open across the
        // exec.
        dup2(err[1], 2);
        close_range(3, ~0U, 0);
        // Closed last, since the dup2 calls above would open them again.
        for (int fd : closed)
            close(fd);
        exec_program(path, args.data(), environ);
        _exit(127);
    }
    if (child.pid > 0)
        setpgid(child.pid, child.pid);
    // With the parent's writing end gone, the reader gets end of file once no process holds the
    // pipe open.
    close(err[1]);
    child.err.fd = err[0];
    return child;
}

void reset_close(int fd) {
    struct linger abort_on_close = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    close(fd);
}

int connect_nonblocking(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the usual result for a non-blocking connect and counts as success. A failed
    // socket() skips the connect and returns its -1 below.
    if (fd >= 0 && connect(fd, (struct sockaddr *)&a, sizeof a) < 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

int highest_fd(pid_t pid) {
    int highest = -1;
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return -1;
    while (struct dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            highest = std::max(highest, atoi(entry->d_name));
    closedir(dir);
    return highest;
}

// Fields 14 and 15 of /proc/PID/stat, counted after the command's ')'.
long long cpu_time_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
        return -1;
    // The command may itself hold spaces and parentheses, hence the search for the last ')'.
    // Skipping it and the space after it lands on field 3, where the loop starts counting.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; i++) {
        if (i == 14)
            utime = atoll(field.c_str());
        if (i == 15)
            stime = atoll(field.c_str());
    }
    // Clock ticks to milliseconds: at 100 ticks a second, 250 ticks give 2500.
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// Schoolbook addition on decimal text, for numbers past 64 bits.
std::string decimal_plus(const std::string &digits, long long addend) {
    std::string result = digits;
    long long carry = addend;
    for (size_t i = result.size(); i-- > 0 && carry != 0;) {
        long long d = (result[i] - '0') + carry;
        // Brings the remainder into 0 to 9 for a negative d too: d = -3 gives digit 7 and carry
        // -1, a borrow from the next place.
        long long digit = ((d % 10) + 10) % 10;
        carry = (d - digit) / 10;
        result[i] = (char)('0' + digit);
    }
    // A carry left past the first digit grows the number: "99" plus 5 becomes "04" with carry 1,
    // then "104".
    while (carry > 0) {
        result.insert(result.begin(), (char)('0' + carry % 10));
        carry /= 10;
    }
    return result;
}
