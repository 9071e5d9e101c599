/* SPDX-License-Identifier: MIT */
// Runs the built zo-check on a unit written for the test, and keeps what it
// said and its exit status.
#ifndef ZO_TEST_RUN_CHECK_H
#define ZO_TEST_RUN_CHECK_H

#include <string>

struct t_check_run {
    int status; // exit status; -1 when it did not exit normally
    std::string output;
};

// options: zo-check's own; flags: the compiler's, after "--".
t_check_run run_check(const std::string &options, const std::string &file,
                      const std::string &flags);

// zo-check with exactly these words after its name.
t_check_run run_check_words(const std::string &words);

// How many times what occurs in text.
size_t count_of(const std::string &text, const std::string &what);

// A file of the test's own folder holding text; its path.
std::string write_unit(const std::string &name, const std::string &text);

#endif
