/* SPDX-License-Identifier: MIT */
/* A table printer: column widths measured from the data and passed as '*'
 * arguments, left-aligned text and right-aligned numbers; 64-bit values
 * through %lu, and a signed 64-bit one through zo_lltoa_base, since %d and
 * %ld read an int. */
#include <stdint.h>
#include <zo.h>

typedef struct s_file {
    const char *name;
    uint64_t bytes;
    int64_t change; /* bytes since the last run, may be negative */
} t_file;

static const t_file g_files[] = {
    {"README.md", 6120,    240           },
    {"libzo.a",   499174,  -5123456789012},
    {"server",    1843200, 0             },
};

enum { FILE_COUNT = sizeof g_files / sizeof g_files[0] };

static int widest_name(void) {
    int widest = 4; /* "name" */
    for (int i = 0; i < FILE_COUNT; i++)
        if ((int)zo_strlen(g_files[i].name) > widest)
            widest = (int)zo_strlen(g_files[i].name);
    return widest;
}

int main(void) {
    int w = widest_name();
    zo_printf("{bol}%-*s %10s %15s{eoc}\n", w, "name", "bytes", "change");
    for (int i = 0; i < FILE_COUNT; i++) {
        char *change = zo_lltoa_base(g_files[i].change, "0123456789", 0);
        zo_printf("%-*s %10lu %15s\n", w, g_files[i].name, g_files[i].bytes, change);
        zo_strdel(&change);
    }
    zo_printf("%-*s %#10lx\n", w, "total", (uint64_t)(6120 + 499174 + 1843200));
    return 0;
}
