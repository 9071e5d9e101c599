// zo-check as a compiler launcher: the units of a compiler command are
// checked, then the command itself is run in this process's place. A fault
// keeps it from running, unless --warn.
#include "check.h"

#include <llvm/Support/Path.h>
#include <llvm/Support/raw_ostream.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

// Launchers that take the compiler as their first argument: the check
// reads the compiler's command, the run keeps them.
const char *const g_caches[] = {"ccache", "sccache"};

// Options whose value is the next word, which is never a unit.
const char *const g_options_with_value[] = {
    "-o",       "-MF",      "-MT",      "-MQ",
    "-include", "-imacros", "-x",       "-Xclang",
    "-I",       "-isystem", "-iquote",  "-idirafter",
    "-D",       "-U",       "-Xlinker", "-Xpreprocessor",
    "--param",  "-target",  "-arch",
};

const char *const g_unit_extensions[] = {".c",   ".cc", ".cp",  ".cpp", ".cxx",
                                         ".c++", ".C",  ".CPP", ".i",   ".ii"};

template <size_t N> bool is_one_of(const std::string &word, const char *const (&list)[N]) {
    for (const char *row : list)
        if (word == row)
            return true;
    return false;
}

bool is_unit(const std::string &word) {
    return word[0] != '-' && is_one_of(llvm::sys::path::extension(word).str(), g_unit_extensions);
}

bool is_cache(const std::string &word) {
    return is_one_of(llvm::sys::path::filename(word).str(), g_caches);
}

// The compiler's arguments parted into its units and the other flags; a
// C++ driver keeps its mode, so that a .c file it compiles as C++ is read
// as C++.
void split_command(const std::vector<std::string> &compiler_command,
                   std::vector<std::string> *units, std::vector<std::string> *flags) {
    if (llvm::sys::path::filename(compiler_command[0]).contains("++"))
        flags->push_back("--driver-mode=g++");
    for (size_t i = 1; i < compiler_command.size(); i++) {
        const std::string &word = compiler_command[i];
        if (is_one_of(word, g_options_with_value) && i + 1 < compiler_command.size()) {
            flags->push_back(word);
            flags->push_back(compiler_command[++i]);
        } else if (is_unit(word)) {
            units->push_back(word);
        } else {
            flags->push_back(word);
        }
    }
}

// Only a unit whose preprocessed text names something zo_ is parsed.
int check_command(const t_options *o, const std::vector<std::string> &compiler_command) {
    std::vector<std::string> units;
    std::vector<std::string> flags;
    split_command(compiler_command, &units, &flags);
    clang::tooling::FixedCompilationDatabase db(".", flags);
    std::vector<std::string> to_parse;
    for (const std::string &unit : units)
        if (unit_names_zo(db, unit))
            to_parse.push_back(unit);
    t_run run = {o, 0, 0};
    check_units(db, to_parse, {}, &run);
    return run_status(&run);
}

int run_command(const std::vector<std::string> &command) {
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    llvm::errs().flush();
    fflush(stdout);
    execvp(argv[0], argv.data());
    say_error("cannot run " + command[0] + ": " + strerror(errno));
    return 2;
}

} // namespace

int launch(const t_options *o) {
    const std::vector<std::string> &command = o->launch;
    size_t compiler = is_cache(command[0]) && command.size() > 1 ? 1 : 0;
    std::vector<std::string> compiler_command(command.begin() + compiler, command.end());
    int status = check_command(o, compiler_command);
    if (status != 0 && !o->warn)
        return status;
    return run_command(command);
}
