// SPDX-License-Identifier: MIT
// The messages, one row per problem of the judge, and how they are printed:
// in the compiler's shape, at a line and column, with the source line.
#include "check.h"

#include <clang/Basic/SourceManager.h>
#include <llvm/Support/raw_ostream.h>

#include <stdio.h>

namespace {

// What a message's placeholders stand for: $s the conversion as written, $t the
// argument's type, $n its position, $c the conversion, $m the modifier and
// $f the flag of a warning.
typedef struct s_words {
    std::string spec;
    std::string type;
    std::string position;
    std::string conv;
    std::string modifier;
    std::string flag;
} t_words;

// The fix a note gives, from the conversion as written; "" for none.
typedef std::string (*t_fix)(const std::string &spec);

// One message: the problem it tells (for ZO_PROBLEM_WARNING, also the kind
// of warning, ZO_WARN_*; -1 for the others), its fix, its text.
typedef struct s_message {
    int problem;
    int warning;
    t_fix fix;
    const char *text;
} t_message;

bool is_modifier(char c) {
    return c == 'h' || c == 'l' || c == 'j' || c == 'z';
}

// A conversion as written, less its modifier: its flags, counts and letter.
std::string without_modifier(const std::string &spec, char *letter) {
    *letter = spec.empty() ? '\0' : spec.back();
    std::string head = spec.substr(0, spec.empty() ? 0 : spec.size() - 1);
    while (!head.empty() && is_modifier(head.back()))
        head.pop_back();
    return head;
}

std::string fix_none(const std::string &) {
    return "";
}

std::string fix_wide(const std::string &spec) {
    char letter;
    std::string head = without_modifier(spec, &letter);
    return "use " + head + "l" + letter;
}

// U and O are the 64-bit u and o.
std::string fix_narrow(const std::string &spec) {
    char letter;
    std::string head = without_modifier(spec, &letter);
    if (letter == 'U' || letter == 'O')
        letter = static_cast<char>(letter - 'A' + 'a');
    return "use " + head + letter;
}

std::string fix_int(const std::string &) {
    return "an int is read: pass an int, or print the value with zo_lltoa_base and %s";
}

// Every message, in the order of ZO_PROBLEM_*: the wording of zo.hpp's
// refusals, one message per fault.
constexpr t_message g_messages[] = {
    {ZO_PROBLEM_NULL_FORMAT,    -1,                fix_none,   "the format is a null pointer"                          },
    {ZO_PROBLEM_WARNING,        ZO_WARN_CONV,      fix_none,   "'$s': unsupported conversion '$c'"                     },
    {ZO_PROBLEM_WARNING,        ZO_WARN_MOD_CONV,  fix_none,
     "'$s': length modifier '$m' has no effect with this conversion '$c'"                                              },
    {ZO_PROBLEM_WARNING,        ZO_WARN_FLAG_CONV, fix_none,
     "'$s': flag '$f' has no effect with this conversion '$c'"                                                         },
    {ZO_PROBLEM_WARNING,        ZO_WARN_FLAG_FLAG, fix_none,
     "'$s': flag '$f' is ignored when another flag '$c' is present"                                                    },
    {ZO_PROBLEM_ENDS_INSIDE,    -1,                fix_none,   "'$s': the format ends inside a specification"          },
    {ZO_PROBLEM_OVERFLOW,       -1,                fix_none,   "'$s': width or precision does not fit an int"          },
    {ZO_PROBLEM_P_32_BITS,      -1,                fix_wide,   "'$s' shows the low 32 bits of the pointer only"        },
    {ZO_PROBLEM_TOO_FEW,        -1,                fix_none,   "'$s' finds no argument: too few arguments"             },
    {ZO_PROBLEM_TOO_MANY,       -1,                fix_none,
     "too many arguments: argument $n is not read by the format"                                                       },
    {ZO_PROBLEM_64_BIT_FOR_INT, -1,                fix_int,    "'$s' reads an int; the argument is 64-bit ($t)"        },
    {ZO_PROBLEM_64_BIT_FOR_32,  -1,                fix_wide,   "'$s' reads 32 bits; the argument is 64-bit ($t)"       },
    {ZO_PROBLEM_32_BIT_FOR_64,  -1,                fix_narrow, "'$s' reads 64 bits; the argument is 32-bit ($t)"       },
    {ZO_PROBLEM_Z_32_BITS,      -1,                fix_wide,
     "'$s' reads 32 bits, as z does in zo; the argument is 64-bit ($t)"                                                },
    {ZO_PROBLEM_NOT_INTEGER,    -1,                fix_none,
     "'$s' reads an integer; the argument is not an integer ($t)"                                                      },
    {ZO_PROBLEM_NOT_STRING,     -1,                fix_none,   "'$s' reads a string; the argument is not a string ($t)"},
    {ZO_PROBLEM_NOT_POINTER,    -1,                fix_none,
     "'$s' reads an object pointer; the argument is not an object pointer ($t)"                                        },
};

constexpr size_t MESSAGE_COUNT = sizeof g_messages / sizeof g_messages[0];

// Each problem has its row, and each kind of warning its own, in order.
constexpr bool messages_in_order() {
    size_t row = 0;
    for (int p = ZO_PROBLEM_NULL_FORMAT; p <= ZO_PROBLEM_NOT_POINTER; p++) {
        int first = p == ZO_PROBLEM_WARNING ? ZO_WARN_CONV : -1;
        int last = p == ZO_PROBLEM_WARNING ? ZO_WARN_FLAG_FLAG : -1;
        for (int w = first; w <= last; w++, row++)
            if (row >= MESSAGE_COUNT || g_messages[row].problem != p ||
                g_messages[row].warning != w)
                return false;
    }
    return row == MESSAGE_COUNT;
}
static_assert(messages_in_order(), "one message per problem, in the order of ZO_PROBLEM_*");

constexpr t_message g_unknown = {ZO_PROBLEM_NONE, -1, fix_none, "a problem zo-check does not know"};

// Bytes of a format as they are written in C: printable ones as they are,
// the others escaped.
std::string shown(const std::string &bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

const std::string &word_for(const t_words &w, char key, bool *known) {
    *known = true;
    switch (key) {
    case 's':
        return w.spec;
    case 't':
        return w.type;
    case 'n':
        return w.position;
    case 'c':
        return w.conv;
    case 'm':
        return w.modifier;
    case 'f':
        return w.flag;
    default:
        *known = false;
        return w.spec;
    }
}

std::string fill(const char *text, const t_words &w) {
    std::string out;
    for (size_t i = 0; text[i]; i++) {
        bool known = false;
        const std::string &word = word_for(w, text[i] == '$' ? text[i + 1] : '\0', &known);
        if (known) {
            out += word;
            i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

t_words words_of(const t_fault &f) {
    const t_fmt_warning &warning = f.verdict.warning;
    t_words w;
    w.spec = shown(f.spec);
    w.type = f.type;
    w.position = std::to_string(f.verdict.position);
    w.conv = shown(std::string(1, warning.against));
    w.modifier = shown(warning.what);
    w.flag = shown(std::string(1, warning.what[0]));
    return w;
}

const t_message &message_of(const t_verdict &v) {
    for (const t_message &m : g_messages)
        if (m.problem == v.problem && (m.warning < 0 || m.warning == v.warning.kind))
            return m;
    return g_unknown;
}

// The line holding loc, and loc's column in it, from the file's own bytes.
void print_source_line(const clang::SourceManager &sm, clang::SourceLocation loc) {
    std::pair<clang::FileID, unsigned> place = sm.getDecomposedLoc(loc);
    bool invalid = false;
    llvm::StringRef buffer = sm.getBufferData(place.first, &invalid);
    if (invalid || place.second > buffer.size())
        return;
    size_t start = place.second;
    while (start > 0 && buffer[start - 1] != '\n' && buffer[start - 1] != '\r')
        start--;
    size_t end = place.second;
    while (end < buffer.size() && buffer[end] != '\n' && buffer[end] != '\r')
        end++;
    llvm::StringRef line = buffer.slice(start, end);
    std::string caret;
    for (size_t i = start; i < place.second; i++)
        caret += buffer[i] == '\t' ? '\t' : ' ';
    llvm::errs() << line << '\n' << caret << "^\n";
}

// With_line: the source line and a caret under the column follow.
void print_at(const clang::SourceManager &sm, clang::SourceLocation loc, const char *kind,
              const std::string &text, const char *tag, bool with_line) {
    llvm::raw_ostream &out = llvm::errs();
    clang::PresumedLoc p = sm.getPresumedLoc(loc);
    if (p.isValid())
        out << p.getFilename() << ':' << p.getLine() << ':' << p.getColumn() << ": ";
    out << kind << ": " << text << tag << '\n';
    if (with_line && p.isValid() && loc.isFileID())
        print_source_line(sm, loc);
}

} // namespace

void report_fault(const clang::SourceManager &sm, const t_fault &fault) {
    const t_message &m = message_of(fault.verdict);
    t_words w = words_of(fault);
    print_at(sm, fault.at, "warning", fill(m.text, w), " [zo-format]", true);
    if (!fault.macro.empty())
        print_at(sm, fault.macro_at, "note",
                 "the format comes from the macro '" + fault.macro + "'", "", true);
    std::string fix = m.fix(w.spec);
    if (!fix.empty())
        print_at(sm, fault.at, "note", fix, "", false);
}

void report_nonliteral(const clang::SourceManager &sm, clang::SourceLocation at) {
    print_at(sm, at, "warning", "the format is not a string literal and cannot be checked",
             " [zo-format-nonliteral]", true);
}

void say_error(const std::string &text) {
    llvm::errs() << "zo-check: " << text << '\n';
}
