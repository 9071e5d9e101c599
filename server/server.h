/* SPDX-License-Identifier: MIT */
/* The server's parts: the listening socket, the signal dispositions, the
 * accept loop with its children and the child that logs what one peer sends. */
#ifndef SERVER_H
#define SERVER_H

#include <signal.h>

/* The parent's children: how many are alive, how many may be, and the
 * signal mask to wait with (SIGCHLD is blocked at all other times). */
typedef struct s_children {
    long live;
    long ceiling;
    sigset_t wait_mask;
} t_children;

/* Room for the escaped form of a text of n bytes: four for each, and the
 * terminator. */
#define ESCAPED_SIZE(n) ((n)*4 + 1)

int create_server(int port);
int open_standard_descriptors(void);
int set_up_signals(void);
int accept_connection(int listener, const char *name);
long longer_pause(long pause_ms);
void pause_for(long pause_ms);
int children_start(t_children *children);
void children_reap(t_children *children);
int children_wait_for_peer(t_children *children, int listener);
void children_leave(const t_children *children);
void serve_in_child(t_children *children, int listener, int conn, const char *name);
char *escape_for_log(char *out, const char *text);
void serve_connection(int conn) __attribute__((noreturn));

#endif
