// SPDX-License-Identifier: MIT
// The command line: flags before the files, "--" before the compiler's
// flags, and --launch before a whole compiler command.
#include "options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// What an option does to the record; value is the word after it, or null.
typedef void (*t_set_option)(t_options *o, const char *value);

// A row with takes_value false has its setter called with a null value, so a setter that reads its
// value needs true here.
typedef struct s_option_row {
    const char *name;
    bool takes_value;
    t_set_option set;
} t_option_row;

void set_warn(t_options *o, const char *) {
    o->warn = true;
}

void set_nonliteral(t_options *o, const char *) {
    o->nonliteral = true;
}

void set_from_printf(t_options *o, const char *) {
    o->from_printf = true;
}

void set_help(t_options *o, const char *) {
    o->help = true;
}

void set_build_dir(t_options *o, const char *value) {
    o->build_dir = value;
}

// The whole word has to be a decimal number from 1 to 1024: "8" gives 8, while "8x" stops strtol
// at the x and "" leaves end at value, so both set bad_jobs.
void set_jobs(t_options *o, const char *value) {
    char *end = nullptr;
    long n = strtol(value, &end, 10);
    // A number too big for a long needs no errno check: strtol returns the nearest limit of long,
    // which is out of this range.
    o->bad_jobs = end == value || *end != '\0' || n < 1 || n > 1024;
    o->jobs = o->bad_jobs ? 0 : static_cast<int>(n);
}

// Names are matched whole, so a value is a word of its own: "-j 4" is read, "-j4" is an unknown
// option.
const t_option_row g_option_rows[] = {
    {"--warn",        false, set_warn       },
    {"--nonliteral",  false, set_nonliteral },
    {"--from-printf", false, set_from_printf},
    {"--help",        false, set_help       },
    {"-h",            false, set_help       },
    {"-p",            true,  set_build_dir  },
    {"-j",            true,  set_jobs       },
};

const t_option_row *option_named(const char *word) {
    for (const t_option_row &row : g_option_rows)
        if (strcmp(row.name, word) == 0)
            return &row;
    return nullptr;
}

void take_rest(int from, int argc, char **argv, std::vector<std::string> *into) {
    for (int i = from; i < argc; i++)
        into->push_back(argv[i]);
}

} // namespace

// One pass from left to right. The caller hands in a zeroed record: the flags are only ever raised
// here, and bad_jobs is read after every option, not just after -j.
int read_options(int argc, char **argv, t_options *o, std::string *error) {
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        // Tested before the table, since "--" also starts with a dash. A --launch after it is one
        // more compiler flag.
        if (strcmp(word, "--") == 0) {
            o->has_flags = true;
            take_rest(i + 1, argc, argv, &o->flags);
            break;
        }
        // Options of zo-check have to come before this word; a --warn after it belongs to the
        // compiler's command.
        if (strcmp(word, "--launch") == 0) {
            o->launching = true;
            take_rest(i + 1, argc, argv, &o->launch);
            if (o->launch.empty()) {
                *error = "--launch needs a compiler and its arguments";
                return 2;
            }
            break;
        }
        // A lone "-" counts as a file, and so does an empty word.
        if (word[0] != '-' || word[1] == '\0') {
            o->files.push_back(word);
            continue;
        }
        const t_option_row *row = option_named(word);
        if (!row) {
            *error = std::string("unknown option '") + word + "'; see zo-check --help";
            return 2;
        }
        if (row->takes_value && i + 1 >= argc) {
            *error = std::string(word) + " needs a value";
            return 2;
        }
        // The value is taken whatever it looks like: in "-p --" the folder is "--", and the loop
        // goes on after it.
        row->set(o, row->takes_value ? argv[++i] : nullptr);
        // Here i already stands on the value, so the message quotes the word that was refused.
        if (o->bad_jobs) {
            *error = std::string("-j takes a count of units from 1 to 1024, not '") + argv[i] + "'";
            return 2;
        }
    }
    // Files may be missing with --help, --launch or a -p folder; flags after "--" alone are not
    // enough.
    if (!o->help && !o->launching && o->build_dir.empty() && o->files.empty()) {
        *error = "no file to check; see zo-check --help";
        return 2;
    }
    return 0;
}

// The name is passed three times, once for each usage line. The text is a printf format, so a
// percent sign added to it must be doubled.
void print_help(const char *name) {
    printf("usage: %s [--warn] [--nonliteral] [--from-printf] <file>... [-- <compiler flags>]\n"
           "       %s [--warn] [--nonliteral] [--from-printf] [-j <n>] -p <build dir> [<file>...]\n"
           "       %s [--warn] [--nonliteral] [--from-printf] --launch <compiler> <arguments>...\n"
           "\n"
           "Checks every call of the zo_printf family, and of functions marked\n"
           "ZO_FORMAT, whose format is a string literal: the format as the run-time\n"
           "checks read it, and each argument against what the format takes.\n"
           "\n"
           "  --warn        report, but exit 0 (with --launch: compile anyway)\n"
           "  --nonliteral  also report a format that is not a string literal\n"
           "  --from-printf also report where a format prints otherwise than printf(3)\n"
           "                would, for code moved from printf to this family\n"
           "  -p <dir>      take each file's flags from <dir>/compile_commands.json;\n"
           "                without files, check every file it lists\n"
           "  -j <n>        check n units side by side (default: one per core)\n"
           "  --launch      check the unit a compiler command builds, then run that\n"
           "                command (a leading ccache is kept); a fault stops it\n"
           "  --help        this text\n"
           "\n"
           "Exit status: 0 clean, 1 a fault was reported, 2 a usage error or a file\n"
           "that could not be parsed. See zo-check(1).\n",
           name, name, name);
}
