// SPDX-License-Identifier: MIT
// zo-check itself. As a launcher, it first asks whether the units can call
// the family at all (shortcut.cpp), and runs the compiler at once when they
// cannot. Otherwise it loads the checker and Clang's libraries with it, so
// that a missing or broken library is told in one line (status 2) instead
// of by the dynamic loader. The checker lives at ZO_CHECK_CORE, relative to
// this program's own folder.
#include "command.h"
#include "options.h"
#include "shortcut.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef int (*t_check_main)(int argc, char **argv);

// This program's folder, from /proc; "." when it cannot be read.
static void own_folder(char *out, size_t size) {
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) {
        snprintf(out, size, ".");
        return;
    }
    out[n] = '\0';
    char *slash = strrchr(out, '/');
    if (slash)
        *slash = '\0';
}

// Null, having said why, when the checker cannot be loaded.
static t_check_main load_checker(void) {
    char folder[PATH_MAX];
    own_folder(folder, sizeof folder);
    char core[PATH_MAX + sizeof ZO_CHECK_CORE + 1];
    snprintf(core, sizeof core, "%s/%s", folder, ZO_CHECK_CORE);
    void *lib = dlopen(core, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "zo-check: cannot load the checker: %s\n", dlerror());
        return nullptr;
    }
    t_check_main check_main = reinterpret_cast<t_check_main>(dlsym(lib, "zo_check_main"));
    if (!check_main)
        fprintf(stderr, "zo-check: %s holds no checker: %s\n", core, dlerror());
    return check_main;
}

// The checker reads the command line again, tells its faults and, as a
// launcher, runs the compiler itself. Under --warn a checker that cannot be
// loaded, or a response file that cannot be read, never keeps the compiler
// from running.
#if defined(__SANITIZE_ADDRESS__)
// In a build under the sanitizers: LeakSanitizer of this toolchain misreads
// the dynamic TLS of a process that loaded the core and ran its threads
// (glibc 2.36), and its tracer crashes at exit. Without the TLS as roots a
// leak is only ever reported more, never less; the blocks the TLS itself
// holds are left out by LeakSanitizer's own suppression, whose count it
// would otherwise print after every run.
extern "C" const char *__lsan_default_options() {
    return "use_tls=0:print_suppressions=0";
}
#endif

int main(int argc, char **argv) {
    t_options o = {};
    std::string error;
    bool launching = read_options(argc, argv, &o, &error) == 0 && o.launching;
    if (launching) {
        std::vector<std::string> words;
        if (!expand_response_files(o.launch, &words, &error)) {
            fprintf(stderr, "zo-check: %s\n", error.c_str());
            return o.warn ? run_command(o.launch) : 2;
        }
        std::vector<std::string> compiler_command(words.begin() + compiler_at(words), words.end());
        if (!command_may_call_zo(compiler_command))
            return run_command(o.launch);
    }
    t_check_main check_main = load_checker();
    if (check_main)
        return check_main(argc, argv);
    return launching && o.warn ? run_command(o.launch) : 2;
}
