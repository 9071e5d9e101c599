/* SPDX-License-Identifier: MIT */
// The command line of zo-check, read into one record.
#ifndef ZO_CHECK_OPTIONS_H
#define ZO_CHECK_OPTIONS_H

#include <string>
#include <vector>

typedef struct s_options {
    bool warn;        // report, but exit 0 (and compile, when launching)
    bool nonliteral;  // report a format that is not a string literal
    bool from_printf; // also report where a format prints otherwise than printf(3)
    bool help;
    int jobs;              // -j: units checked side by side; 0: one per core
    bool bad_jobs;         // -j's value is not a count
    bool launching;        // --launch: launch holds the compiler's command
    bool has_flags;        // a "--" was given: flags hold what followed it
    std::string build_dir; // -p: the folder of compile_commands.json
    std::vector<std::string> files;
    std::vector<std::string> flags;
    std::vector<std::string> launch;
} t_options;

// 0, or 2 with *error holding a one-line message.
int read_options(int argc, char **argv, t_options *o, std::string *error);

void print_help(const char *name);

#endif
