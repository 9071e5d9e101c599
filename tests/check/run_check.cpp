// SPDX-License-Identifier: MIT
// zo-check run through the shell, both of its streams captured together.
#include "run_check.h"

#include <stdio.h>
#include <sys/wait.h>

t_check_run run_check_words(const std::string &words) {
    // The shell splits words as they stand, so a caller quotes whatever must stay in one piece;
    // 2>&1 sends standard error down the same pipe that popen reads.
    std::string command = std::string(ZO_CHECK_BIN) + " " + words + " 2>&1";
    t_check_run run = {-1, ""};
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return run;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0)
        run.output.append(chunk, n);
    int status = pclose(out);
    if (status != -1 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

t_check_run run_check(const std::string &options, const std::string &file,
                      const std::string &flags) {
    // Only file is quoted: options and flags may each hold several words, which the shell then
    // separates.
    return run_check_words(options + " '" + file + "' -- -I" + ZO_UTIL_DIR + " " + flags);
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    // Stepping on by one character counts overlapping places too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

std::string write_unit(const std::string &name, const std::string &text) {
    std::string path = std::string(ZO_CHECK_WORK) + "/" + name;
    FILE *f = fopen(path.c_str(), "w");
    if (f) {
        fputs(text.c_str(), f);
        fclose(f);
    }
    return path;
}
