/* SPDX-License-Identifier: MIT */
/* The client's connection step and the check of its address. */
#ifndef CLIENT_H
#define CLIENT_H

int is_dotted_address(const char *address);
int create_client(const char *address, int port);

#endif
