/* The server's parts: the listening socket, the signal dispositions, the
 * accept loop and the child that logs what one peer sends. */
#ifndef SERVER_H
#define SERVER_H

int create_server(int port);
int open_standard_descriptors(void);
int set_up_signals(void);
int accept_connection(int listener, const char *name);
void serve_connection(int conn) __attribute__((noreturn));

#endif
