/* SPDX-License-Identifier: MIT */
/* A program that knows nothing of zo: it links the plugin alone. */
#include <stddef.h>
#include <stdio.h>

int plugin_describe(char *buf, size_t size, int value);

int main(void) {
    char text[64];
    int n = plugin_describe(text, sizeof text, 42);
    printf("%s (%d bytes)\n", text, n);
    return n > 0 ? 0 : 1;
}
