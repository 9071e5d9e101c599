// SPDX-License-Identifier: MIT
// The words of a compiler command: launchers, options with a value, units.
#include "command.h"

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
    "-o",      "-MF",      "-MT",      "-MQ",     "-include",   "-imacros",       "-x",
    "-Xclang", "-I",       "-isystem", "-iquote", "-idirafter", "-Xpreprocessor", "-D",
    "-U",      "-Xlinker", "--param",  "-target", "-arch",      "-isysroot",
};

// Compared with case, so .c and .C are separate rows. A word with another ending, such as an
// object file's .o, stays among the flags.
const char *const g_unit_extensions[] = {".c",   ".cc", ".cp",  ".cpp", ".cxx",
                                         ".c++", ".C",  ".CPP", ".i",   ".ii"};

template <size_t N> bool is_one_of(const std::string &word, const char *const (&list)[N]) {
    for (const char *row : list)
        if (word == row)
            return true;
    return false;
}

std::string file_name(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder goes first, so a dot in it does not count: "a.d/main" has no extension. Only the last
// dot matters ("x.tar.cc" gives ".cc"), and a name whose only dot leads it, as ".c", has none.
std::string extension(const std::string &path) {
    std::string name = file_name(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
}

bool is_unit(const std::string &word) {
    return !word.empty() && word[0] != '-' && is_one_of(extension(word), g_unit_extensions);
}

// Files within files: more is a loop.
const int MOST_NESTED = 32;

bool read_whole(const std::string &path, std::string *text) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text->append(chunk, n);
    // fread gives 0 both at the end and on an error, and on Linux a folder opens but cannot be
    // read; ferror tells these from an empty file.
    bool read = !ferror(f);
    fclose(f);
    return read;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The words of a response file; false when it ends inside a quote or after
// a backslash.
bool split_words(const std::string &text, std::vector<std::string> *words) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i]))
            i++;
        if (i >= text.size())
            break;
        std::string word;
        char quote = '\0';
        // A word ends at a blank outside quotes, so quoted and bare parts join: a"b c"d e gives
        // the two words "ab cd" and "e".
        for (; i < text.size() && (quote || !is_blank(text[i])); i++) {
            char c = text[i];
            // Tested before the quotes, so the next character is taken as it is, even inside
            // single quotes: 'a\'b' gives a'b.
            if (c == '\\') {
                if (++i >= text.size())
                    return false;
                word += text[i];
            } else if (quote && c == quote) {
                quote = '\0';
            } else if (!quote && (c == '\'' || c == '"')) {
                quote = c;
            } else {
                word += c;
            }
        }
        if (quote)
            return false;
        // Pushed even when empty: "" in the file is a word of its own, and dropping it would shift
        // an option onto the wrong value.
        words->push_back(word);
    }
    return true;
}

// Goes depth first, so the words of a file land exactly where its @file stood. On failure out
// keeps what was added before it.
bool expand_into(const std::vector<std::string> &words, std::vector<std::string> *out,
                 std::string *error, int depth) {
    for (const std::string &word : words) {
        // A lone "@" names no file and passes as a plain word.
        if (word.size() < 2 || word[0] != '@') {
            out->push_back(word);
            continue;
        }
        std::string path = word.substr(1);
        std::string text;
        std::vector<std::string> inner;
        // The command itself is depth 0, so 32 files may nest and the 33rd is refused; a file that
        // names itself ends here.
        if (depth >= MOST_NESTED) {
            *error = "the response file " + path + " nests more than " +
                     std::to_string(MOST_NESTED) + " files deep";
            return false;
        }
        if (!read_whole(path, &text)) {
            *error = "cannot read the response file " + path + ": " + strerror(errno);
            return false;
        }
        if (!split_words(text, &inner)) {
            *error = "the response file " + path + " ends inside a quote or after a backslash";
            return false;
        }
        if (!expand_into(inner, out, error, depth + 1))
            return false;
    }
    return true;
}

} // namespace

bool expand_response_files(const std::vector<std::string> &command, std::vector<std::string> *out,
                           std::string *error) {
    return expand_into(command, out, error, 0);
}

size_t compiler_at(const std::vector<std::string> &command) {
    // The size test comes first: it guards command[0] on an empty command, and a lone "ccache" is
    // itself the compiler. "/usr/bin/ccache g++ -c a.cc" gives 1.
    return command.size() > 1 && is_one_of(file_name(command[0]), g_caches) ? 1 : 0;
}

bool takes_value(const std::string &word) {
    return is_one_of(word, g_options_with_value);
}

// A C++ driver keeps its mode, so that a .c file it compiles as C++ is read
// as C++.
void split_command(const std::vector<std::string> &compiler_command,
                   std::vector<std::string> *units, std::vector<std::string> *flags) {
    // Needs at least one word. The folder is cut off so that /opt/c++/bin/gcc does not pass for a
    // C++ driver, while g++-12 does.
    if (file_name(compiler_command[0]).find("++") != std::string::npos)
        flags->push_back("--driver-mode=g++");
    for (size_t i = 1; i < compiler_command.size(); i++) {
        const std::string &word = compiler_command[i];
        // The value goes with its option, so the x.c of "-include x.c" is no unit. An option that
        // ends the command has no value and falls through to the flags.
        if (takes_value(word) && i + 1 < compiler_command.size()) {
            flags->push_back(word);
            flags->push_back(compiler_command[++i]);
        } else if (is_unit(word)) {
            units->push_back(word);
        } else {
            flags->push_back(word);
        }
    }
}

// The command must not be empty. argv only borrows the strings' characters, which execvp does not
// change.
int run_command(const std::vector<std::string> &command) {
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    // A successful exec drops whatever stdio still holds, so pending output is written first.
    fflush(stdout);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed, as on success it does not return.
    fprintf(stderr, "zo-check: cannot run %s: %s\n", command[0].c_str(), strerror(errno));
    return 2;
}
