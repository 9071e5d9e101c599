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
    t_run run;
    run.options = o;
    run.reported = 0;
    run.unparsed = 0;
    check_units(*spelled_database(units, flags), units, {}, &run);
    return run_status(&run);
}

} // namespace

// The check reads the response files' words; the compiler is given the
// command as it was.
int launch(const t_options *o) {
    std::vector<std::string> command;
    std::string error;
    int status = 2;
    if (!expand_response_files(o->launch, &command, &error))
        say_error(error);
    else
        status = check_command(
            o, std::vector<std::string>(command.begin() + compiler_at(command), command.end()));
    if (status != 0 && !o->warn)
        return status;
    return run_command(o->launch);
}
