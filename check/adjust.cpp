// SPDX-License-Identifier: MIT
// A unit's command made Clang's: the flags every parse adds, GCC's names of
// standards that Clang 14 spells otherwise, and the flags only GCC knows,
// which Clang's driver would refuse although they change nothing a check
// reads (-fconserve-stack, -fno-tree-vrp, ...). They are dropped quietly,
// as other Clang tools on GCC's databases do.
#include "check.h"

#include <clang/Driver/Options.h>
#include <llvm/Option/ArgList.h>
#include <llvm/Option/OptTable.h>

#include <string.h>

namespace {

typedef struct s_standard {
    const char *gcc;
    const char *clang;
} t_standard;

// GCC's names and the ones Clang 14 knows for the same standard; the
// standards after C++23 and C23 as the newest Clang 14 has.
const t_standard g_standards[] = {
    {"c++23",        "c++2b"  },
    {"gnu++23",      "gnu++2b"},
    {"c++2c",        "c++2b"  },
    {"gnu++2c",      "gnu++2b"},
    {"c++26",        "c++2b"  },
    {"gnu++26",      "gnu++2b"},
    {"c23",          "c2x"    },
    {"gnu23",        "gnu2x"  },
    {"iso9899:2024", "c2x"    },
    {"c2y",          "c2x"    },
    {"gnu2y",        "gnu2x"  },
};

std::string clang_standard(const std::string &word) {
    for (const char *prefix : {"-std=", "--std="}) {
        size_t n = strlen(prefix);
        if (word.compare(0, n, prefix) != 0)
            continue;
        for (const t_standard &row : g_standards)
            if (word.compare(n, std::string::npos, row.gcc) == 0)
                return prefix + std::string(row.clang);
    }
    return word;
}

// The words of the command Clang's driver does not know, by their place.
std::vector<bool> unknown_words(const std::vector<std::string> &args) {
    std::vector<const char *> words;
    for (size_t i = 1; i < args.size(); i++)
        words.push_back(args[i].c_str());
    unsigned missing_at = 0;
    unsigned missing_count = 0;
    namespace options = clang::driver::options;
    llvm::opt::InputArgList parsed = clang::driver::getDriverOptTable().ParseArgs(
        words, missing_at, missing_count, 0,
        options::NoDriverOption | options::CLOption | options::FlangOnlyOption);
    std::vector<bool> unknown(args.size(), false);
    for (const llvm::opt::Arg *arg : parsed.filtered(options::OPT_UNKNOWN))
        unknown[arg->getIndex() + 1] = true;
    return unknown;
}

clang::tooling::CommandLineArguments clang_command(const clang::tooling::CommandLineArguments &args,
                                                   llvm::StringRef) {
    std::vector<bool> unknown = unknown_words(args);
    clang::tooling::CommandLineArguments out;
    for (size_t i = 0; i < args.size(); i++)
        if (!unknown[i])
            out.push_back(i == 0 ? args[i] : clang_standard(args[i]));
    return out;
}

} // namespace

// Warnings of the parse are the compiler's business, not the checker's:
// only errors are shown. Clang's own headers come from its install.
void add_check_flags(clang::tooling::ClangTool *tool, const std::vector<std::string> &extra) {
    using namespace clang::tooling;
    tool->appendArgumentsAdjuster(clang_command);
    tool->appendArgumentsAdjuster(getInsertArgumentAdjuster("-resource-dir=" ZO_CHECK_RESOURCE_DIR,
                                                            ArgumentInsertPosition::BEGIN));
    CommandLineArguments after = extra;
    after.push_back("-w");
    tool->appendArgumentsAdjuster(getInsertArgumentAdjuster(after, ArgumentInsertPosition::END));
}
