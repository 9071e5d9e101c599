/* SPDX-License-Identifier: MIT */
/* Memory files for the fuzz targets: one on descriptor 1 catches warnings,
 * others catch what a call writes, so both can be read back and compared. */
#ifndef FUZZ_IO_H
#define FUZZ_IO_H

#include <stddef.h>

int fuzz_memory_file(const char *name);
void fuzz_reset_file(int fd);
char *fuzz_read_file(int fd, size_t *len); /* new malloc'd, NUL-terminated */
int fuzz_catch_stdout(void);               /* the memory file now on descriptor 1 */

#endif
