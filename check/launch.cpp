// SPDX-License-Identifier: MIT
// zo-check as a compiler launcher: the units of a compiler command are
// checked, then the command itself is run in this process's place. A fault
// keeps it from running, unless --warn.
#include "check.h"
#include "command.h"

namespace {

// Every unit of the command: the front ran the compiler without loading
// the checker when none of them could call the family (shortcut.cpp).
int check_command(const t_options *o, const std::vector<std::string> &compiler_command) {
    std::vector<std::string> units;
    std::vector<std::string> flags;
    split_command(compiler_command, &units, &flags);
    clang::tooling::FixedCompilationDatabase db(".", flags);
    t_run run = {o, 0, 0};
    check_units(db, units, {}, &run);
    return run_status(&run);
}

} // namespace

int launch(const t_options *o) {
    const std::vector<std::string> &command = o->launch;
    std::vector<std::string> compiler_command(command.begin() + compiler_at(command),
                                              command.end());
    int status = check_command(o, compiler_command);
    if (status != 0 && !o->warn)
        return status;
    return run_command(command);
}
