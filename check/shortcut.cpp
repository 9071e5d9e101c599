// SPDX-License-Identifier: MIT
// The launcher's shortcut. A call of the family, or of a function marked
// ZO_FORMAT, needs a declaration, and every declaration is text that names
// zo_ (the function, or the mark's "zo_format"): in the unit, in a header
// it reaches, or in a -D of the command. So a unit is parsed unless none of
// that text has a word starting with zo_. Headers are followed through
// every #include line, whatever #if surrounds it, into every folder the
// name may be found in: more text than the compiler reads, never less.
// A header found in none of those folders adds no text: the compiler
// cannot find it either (it sits in an #if of another system, or the
// compile fails). Whatever this cannot follow (an #include of a macro, a
// sysroot, a flag it does not know, a compiler other than the system's,
// whose own folders are unknown) means the unit is parsed.
#include "shortcut.h"

#include "command.h"

#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Where a compiler of this system finds its own headers, for gcc and clang
// of any version: the C++ library's only when a unit is C++, clang's own
// only for clang (gcc's it reads as well).
typedef struct s_system_dir {
    const char *pattern;
    bool cxx;
    bool clang;
} t_system_dir;

const t_system_dir g_system_dirs[] = {
    {"/usr/local/include",                  false, false},
    {"/usr/include",                        false, false},
    {"/usr/include/*-linux-gnu*",           false, false},
    {"/usr/lib/gcc/*/*/include",            false, false},
    {"/usr/lib/gcc/*/*/include-fixed",      false, false},
    {"/usr/include/c++/*",                  true,  false},
    {"/usr/include/c++/*/backward",         true,  false},
    {"/usr/include/*-linux-gnu*/c++/*",     true,  false},
    {"/usr/lib/llvm-*/lib/clang/*/include", false, true },
};

// What the unit and its compiler are, for the folders above.
typedef struct s_compile {
    bool cxx;
    bool clang;
} t_compile;

// Flags after which the system folders above may not be the compiler's.
const char *const g_unknown_roots[] = {"--sysroot", "-isysroot", "-nostdinc", "-target",
                                       "--target",  "-B",        "-iprefix",  "-I-"};

// A unit whose headers pass this many files is parsed rather than followed.
const size_t MOST_FILES = 20000;

typedef struct s_search {
    std::vector<std::string> quote;  // "name" only, after the including file's folder
    std::vector<std::string> angle;  // <name> and "name"
    std::vector<std::string> forced; // -include, -imacros
} t_search;

bool starts_with(const std::string &word, const char *prefix) {
    return word.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A word of the text that starts with zo_ (ZO_FORMAT's mark included).
bool names_zo(const std::string &text) {
    for (size_t at = text.find("zo_"); at != std::string::npos; at = text.find("zo_", at + 1))
        if (at == 0 || !is_identifier_char(text[at - 1]))
            return true;
    return false;
}

// The folders of a variable such as PATH, an empty one standing for the
// current folder; none when it is not set.
std::vector<std::string> folders_of(const char *variable) {
    std::vector<std::string> folders;
    const char *value = getenv(variable);
    if (!value)
        return folders;
    std::string list = value;
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(':', at);
        end = end == std::string::npos ? list.size() : end;
        folders.push_back(end > at ? list.substr(at, end - at) : ".");
        at = end + 1;
    }
    return folders;
}

// The folders of CPATH and its kind, which the compiler adds to its own.
void add_env_dirs(std::vector<std::string> *dirs) {
    for (const char *name : {"CPATH", "C_INCLUDE_PATH", "CPLUS_INCLUDE_PATH"}) {
        std::vector<std::string> folders = folders_of(name);
        dirs->insert(dirs->end(), folders.begin(), folders.end());
    }
}

void add_system_dirs(std::vector<std::string> *dirs, t_compile compile) {
    add_env_dirs(dirs);
    for (const t_system_dir &dir : g_system_dirs) {
        if ((dir.cxx && !compile.cxx) || (dir.clang && !compile.clang))
            continue;
        glob_t found;
        if (glob(dir.pattern, GLOB_ONLYDIR, nullptr, &found) == 0)
            for (size_t i = 0; i < found.gl_pathc; i++)
                dirs->push_back(found.gl_pathv[i]);
        globfree(&found);
    }
}

// The value of an option written as one word (-Idir) or two (-I dir).
bool option_value(const std::vector<std::string> &flags, size_t *i, const char *name,
                  std::string *value) {
    const std::string &word = flags[*i];
    if (!starts_with(word, name))
        return false;
    size_t n = std::char_traits<char>::length(name);
    if (word.size() > n) {
        *value = word.substr(n);
        return true;
    }
    if (*i + 1 >= flags.size())
        return false;
    *value = flags[++*i];
    return true;
}

bool unknown_root(const std::string &word) {
    for (const char *root : g_unknown_roots)
        if (starts_with(word, root))
            return true;
    return false;
}

// False when the flags leave the headers' folders unknown, or define
// something zo_.
bool read_search(const std::vector<std::string> &flags, t_compile compile, t_search *s) {
    for (size_t i = 0; i < flags.size(); i++) {
        std::string value;
        if (unknown_root(flags[i]))
            return false;
        if (option_value(flags, &i, "-iquote", &value)) {
            s->quote.push_back(value);
        } else if (option_value(flags, &i, "-isystem", &value) ||
                   option_value(flags, &i, "-idirafter", &value) ||
                   option_value(flags, &i, "-I", &value)) {
            s->angle.push_back(value);
        } else if (option_value(flags, &i, "-include", &value) ||
                   option_value(flags, &i, "-imacros", &value)) {
            s->forced.push_back(value);
        } else if (option_value(flags, &i, "-D", &value) || option_value(flags, &i, "-U", &value)) {
            if (names_zo(value))
                return false;
        } else if (starts_with(flags[i], "-i") || starts_with(flags[i], "--include")) {
            return false;
        }
    }
    add_system_dirs(&s->angle, compile);
    return true;
}

bool read_file(const std::string &path, std::string *text) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool read_all = fstat(fd, &st) == 0;
    if (read_all) {
        text->resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        ssize_t n = 1;
        while (got < text->size() && (n = read(fd, &(*text)[got], text->size() - got)) > 0)
            got += static_cast<size_t>(n);
        read_all = n >= 0;
        text->resize(got);
    }
    close(fd);
    return read_all;
}

// A file by its device and inode, so that one reached through a link is
// read once.
typedef std::pair<dev_t, ino_t> t_file_id;

bool is_file(const std::string &path, t_file_id *id = nullptr) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (id)
        *id = t_file_id(st.st_dev, st.st_ino);
    return true;
}

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

typedef struct s_include {
    std::string name;
    bool quoted;
} t_include;

// The characters the pass below stops at; the runs between them are copied
// whole.
typedef struct s_stops {
    bool at[256];
} t_stops;

constexpr t_stops stops_of(const char *chars) {
    t_stops stops = {};
    for (size_t i = 0; chars[i]; i++)
        stops.at[static_cast<unsigned char>(chars[i])] = true;
    return stops;
}

constexpr t_stops g_code_stops = stops_of("/\"'\\");
constexpr t_stops g_literal_stops = stops_of("\"'\\\n");

size_t run_end(const std::string &text, size_t at, const t_stops &stops) {
    while (at < text.size() && !stops.at[static_cast<unsigned char>(text[at])])
        at++;
    return at;
}

bool is_splice(const std::string &text, size_t at) {
    return text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '\n';
}

// The text as the preprocessor's directives see it: comments made one
// blank (a line's end kept for each one they held), lines joined where a
// backslash ends one, literals kept whole so that a "/*" in one starts
// nothing.
std::string without_comments(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    char quote = '\0';
    for (size_t i = 0; i < text.size();) {
        size_t end = run_end(text, i, quote ? g_literal_stops : g_code_stops);
        out.append(text, i, end - i);
        if ((i = end) >= text.size())
            break;
        char c = text[i];
        if (is_splice(text, i)) {
            i += 2;
        } else if (quote) {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == quote || c == '\n')
                quote = '\0';
            i++;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t close = text.find("*/", i + 2);
            close = close == std::string::npos ? text.size() : close + 2;
            out += ' ';
            out.append(
                static_cast<size_t>(std::count(text.begin() + static_cast<long>(i),
                                               text.begin() + static_cast<long>(close), '\n')),
                '\n');
            i = close;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            for (i += 2; i < text.size() && text[i] != '\n';)
                i += is_splice(text, i) ? 2 : 1;
        } else {
            if (c == '"' || c == '\'')
                quote = c;
            out += c;
            i++;
        }
    }
    return out;
}

size_t skip_blanks(const std::string &text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\f' ||
                                text[at] == '\v' || text[at] == '\r'))
        at++;
    return at;
}

// The header a directive line names; false when the line is an include
// whose name is not written out (a macro).
bool read_directive(const std::string &text, size_t at, std::vector<t_include> *out) {
    at = skip_blanks(text, at);
    if (at >= text.size() || text[at] != '#')
        return true;
    at = skip_blanks(text, at + 1);
    size_t word = at;
    while (at < text.size() && is_identifier_char(text[at]))
        at++;
    std::string directive = text.substr(word, at - word);
    if (directive != "include" && directive != "include_next" && directive != "import")
        return true;
    at = skip_blanks(text, at);
    char close = at < text.size() && text[at] == '<' ? '>' : '"';
    if (at >= text.size() || (text[at] != '<' && text[at] != '"'))
        return false;
    size_t end = text.find_first_of(std::string(1, close) + "\n", at + 1);
    if (end == std::string::npos || text[end] != close)
        return false;
    out->push_back(t_include{text.substr(at + 1, end - at - 1), close == '"'});
    return true;
}

bool read_includes(const std::string &written, std::vector<t_include> *out) {
    std::string text = without_comments(written);
    for (size_t line = 0; line < text.size();) {
        if (!read_directive(text, line, out))
            return false;
        size_t end = text.find('\n', line);
        line = end == std::string::npos ? text.size() : end + 1;
    }
    return true;
}

// The files an include may stand for, by the folders it is looked for in;
// many headers include the same names, which are looked for once.
typedef std::map<std::string, std::vector<std::pair<std::string, t_file_id>>> t_found_files;

void resolve(const t_include &inc, const std::string &from, const t_search &s, t_found_files *known,
             std::set<t_file_id> *seen, std::vector<std::string> *queue) {
    std::string key = inc.quoted ? folder_of(from) + '\n' + inc.name : inc.name;
    auto found = known->find(key);
    if (found == known->end()) {
        std::vector<std::string> dirs;
        if (inc.name.empty() || inc.name[0] != '/') {
            if (inc.quoted) {
                dirs.push_back(folder_of(from));
                dirs.insert(dirs.end(), s.quote.begin(), s.quote.end());
            }
            dirs.insert(dirs.end(), s.angle.begin(), s.angle.end());
        }
        std::vector<std::pair<std::string, t_file_id>> files;
        if (dirs.empty())
            dirs.push_back("");
        for (const std::string &dir : dirs) {
            std::string path = dir.empty() ? inc.name : dir + "/" + inc.name;
            t_file_id id;
            if (is_file(path, &id))
                files.emplace_back(path, id);
        }
        found = known->emplace(key, files).first;
    }
    for (const auto &file : found->second)
        if (seen->insert(file.second).second)
            queue->push_back(file.first);
}

// Breadth first from the unit and the forced headers.
bool unit_may_name_zo(const std::string &unit, const t_search &s) {
    std::vector<std::string> queue(s.forced.begin(), s.forced.end());
    queue.push_back(unit);
    std::set<t_file_id> seen;
    t_found_files known;
    for (const std::string &path : queue) {
        t_file_id id;
        if (is_file(path, &id))
            seen.insert(id);
    }
    for (size_t next = 0; next < queue.size(); next++) {
        std::string text;
        std::vector<t_include> includes;
        if (queue.size() > MOST_FILES || !read_file(queue[next], &text) || names_zo(text) ||
            !read_includes(text, &includes))
            return true;
        for (const t_include &inc : includes)
            resolve(inc, queue[next], s, &known, &seen, &queue);
    }
    return false;
}

// The compiler's path, found as execvp finds it.
std::string compiler_path(const std::string &name) {
    if (name.find('/') != std::string::npos)
        return name;
    for (const std::string &folder : folders_of("PATH"))
        if (is_file(folder + "/" + name))
            return folder + "/" + name;
    return name;
}

// One installed by the system's packages, whose folders are those above;
// the file it is, through the links of PATH and alternatives, into *real.
bool is_system_compiler(const std::string &name, std::string *real) {
    char path[PATH_MAX];
    if (!realpath(compiler_path(name).c_str(), path))
        return false;
    *real = path;
    return starts_with(path, "/usr/bin/") || starts_with(path, "/usr/lib/llvm-");
}

// C++ when the driver is, a unit is named so, or -x says so.
bool is_cxx(const std::string &compiler, const std::vector<std::string> &units,
            const std::vector<std::string> &flags) {
    if (compiler.find("++") != std::string::npos)
        return true;
    for (const std::string &flag : flags)
        if (starts_with(flag, "-x") || starts_with(flag, "--driver-mode"))
            return true;
    for (const std::string &unit : units)
        if (unit.size() < 2 || unit.compare(unit.size() - 2, 2, ".c") != 0)
            return true;
    return false;
}

} // namespace

bool command_may_call_zo(const std::vector<std::string> &compiler_command) {
    std::vector<std::string> units;
    std::vector<std::string> flags;
    split_command(compiler_command, &units, &flags);
    if (units.empty())
        return false;
    t_search s;
    std::string real;
    if (!is_system_compiler(compiler_command[0], &real))
        return true;
    t_compile compile = {is_cxx(compiler_command[0], units, flags),
                         real.find("clang") != std::string::npos};
    if (!read_search(flags, compile, &s))
        return true;
    for (const std::string &unit : units)
        if (unit_may_name_zo(unit, s))
            return true;
    return false;
}
