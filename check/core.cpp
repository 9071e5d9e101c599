// SPDX-License-Identifier: MIT
// The checker's entry, loaded by zo-check (front.cpp) with Clang's
// libraries: the command line chooses how the units are named.
#include "check.h"

extern "C" int zo_check_main(int argc, char **argv) {
    t_options o = {};
    std::string error;
    if (read_options(argc, argv, &o, &error) != 0) {
        say_error(error);
        return 2;
    }
    if (o.help) {
        print_help("zo-check");
        return 0;
    }
    if (o.launching)
        return launch(&o);
    if (!o.build_dir.empty())
        return check_database(&o);
    return check_files(&o);
}
