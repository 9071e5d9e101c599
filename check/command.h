/* SPDX-License-Identifier: MIT */
// A compiler command as the launcher reads it: the compiler, after any
// ccache in front, and the units it compiles. Shared by zo-check's front
// and the checker; no Clang here.
#ifndef ZO_CHECK_COMMAND_H
#define ZO_CHECK_COMMAND_H

#include <string>
#include <vector>

// Where the compiler is in the command: 1 after a ccache, else 0.
size_t compiler_at(const std::vector<std::string> &command);

// The compiler's own words (compiler_command[0] the compiler) parted into
// the units it compiles and the other flags.
void split_command(const std::vector<std::string> &compiler_command,
                   std::vector<std::string> *units, std::vector<std::string> *flags);

// Whether an option takes the next word as its value.
bool takes_value(const std::string &word);

// The command with each @file replaced by the words the file holds, read
// as GCC reads them (blanks part words, quotes and backslashes as a shell
// has them, nested files followed); false with *error set when a file
// cannot be read, ends inside a quote or nests too deep.
bool expand_response_files(const std::vector<std::string> &command, std::vector<std::string> *out,
                           std::string *error);

// Runs the command in this process's place; returns 2 only when it could
// not be run, having said why.
int run_command(const std::vector<std::string> &command);

#endif
