/* The client's connection step. */
#ifndef CLIENT_H
#define CLIENT_H

int create_client(const char *address, int port);

#endif
