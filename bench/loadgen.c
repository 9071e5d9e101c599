/* SPDX-License-Identifier: MIT */
/* Load generator for the server benchmark: short connect-send-close peers on
 * 127.0.0.1, counting the log lines that the server under test writes to our
 * standard input, with at most a window of connections started but not yet
 * logged (0: no window, an open loop). */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

enum { MAX_SENDERS = 64, RUN_SECONDS = 60, CONNECT_SECONDS = 10 };

typedef struct s_load {
    pthread_mutex_t lock;
    pthread_cond_t room;
    struct sockaddr_in peer;
    int total;
    int window;
    int started;
    int failed;
    int logged;
    int done;
} t_load;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int in_flight(const t_load *l) {
    return l->started - l->failed - l->logged;
}

/* Waits for room in the window; 0 once every connection has been started. */
static int take_turn(t_load *l) {
    pthread_mutex_lock(&l->lock);
    while (!l->done && l->started < l->total && l->window > 0 && in_flight(l) >= l->window)
        pthread_cond_wait(&l->room, &l->lock);
    int go = !l->done && l->started < l->total;
    if (go)
        l->started++;
    pthread_mutex_unlock(&l->lock);
    return go;
}

/* A bounded connect, so that a peer stuck in the kernel's retries ends. */
static int greet(const struct sockaddr_in *peer) {
    struct timeval limit = {CONNECT_SECONDS, 0};
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int rc = connect(fd, (const struct sockaddr *)peer, sizeof *peer);
    if (rc == 0 && write(fd, "bonjour\n", 8) != 8)
        rc = -1;
    close(fd);
    return rc;
}

static void count(t_load *l, int *field, int n) {
    pthread_mutex_lock(&l->lock);
    *field += n;
    pthread_cond_broadcast(&l->room);
    pthread_mutex_unlock(&l->lock);
}

static void *sender(void *arg) {
    t_load *l = arg;
    while (take_turn(l))
        if (greet(&l->peer) != 0)
            count(l, &l->failed, 1);
    return NULL;
}

static int newlines(const char *buf, ssize_t n) {
    int lines = 0;
    for (ssize_t i = 0; i < n; i++)
        lines += buf[i] == '\n';
    return lines;
}

static int finished(t_load *l) {
    pthread_mutex_lock(&l->lock);
    int all = l->logged + l->failed >= l->total;
    pthread_mutex_unlock(&l->lock);
    return all;
}

/* Reads the log until every connection is accounted for, the log ends or
 * the time is up; keeps a copy in the log file. Returns the last line's time. */
static double read_log(t_load *l, FILE *copy, double start) {
    char buf[65536];
    double last = start;
    struct pollfd in = {0, POLLIN, 0};
    while (!finished(l) && now() - start < RUN_SECONDS) {
        if (poll(&in, 1, 100) <= 0)
            continue;
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0)
            break;
        fwrite(buf, 1, (size_t)n, copy);
        count(l, &l->logged, newlines(buf, n));
        last = now();
    }
    return last;
}

static int setup(t_load *l, char **argv) {
    memset(l, 0, sizeof *l);
    pthread_mutex_init(&l->lock, NULL);
    pthread_cond_init(&l->room, NULL);
    l->peer.sin_family = AF_INET;
    l->peer.sin_port = htons((unsigned short)atoi(argv[1]));
    l->peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    l->total = atoi(argv[2]);
    l->window = atoi(argv[4]);
    return l->total > 0 && l->window >= 0;
}

int main(int argc, char **argv) {
    t_load l;
    pthread_t senders[MAX_SENDERS];
    int n = argc == 6 ? atoi(argv[3]) : 0;
    if (n < 1 || n > MAX_SENDERS || !setup(&l, argv)) {
        fprintf(stderr, "usage: %s <port> <connections> <senders 1-64> <window, 0: none> <log>\n",
                argv[0]);
        return 2;
    }
    FILE *copy = fopen(argv[5], "w");
    if (!copy) {
        perror(argv[5]);
        return 1;
    }
    double start = now();
    for (int i = 0; i < n; i++)
        pthread_create(&senders[i], NULL, sender, &l);
    double last = read_log(&l, copy, start);
    count(&l, &l.done, 1);
    for (int i = 0; i < n; i++)
        pthread_join(senders[i], NULL);
    fclose(copy);
    printf("logged=%d failed=%d seconds=%.3f per_second=%.0f\n", l.logged, l.failed, last - start,
           l.logged / (last - start > 0 ? last - start : 1));
    return l.logged == l.total ? 0 : 1;
}
