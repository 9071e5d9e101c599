// The messages, one row per problem of the judge, and how they are printed:
// in the compiler's shape, at a line and column, with the source line.
#include "check.h"

#include <clang/Basic/SourceManager.h>
#include <llvm/Support/raw_ostream.h>

#include <stdio.h>

namespace {

// What a message's placeholders stand for: $s the specification, $t the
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

// The fix a note gives, from the specification; "" for none.
typedef std::string (*t_fix)(const std::string &spec);

typedef struct s_message {
    const char *text;
    t_fix fix;
} t_message;

bool is_modifier(char c) {
    return c == 'h' || c == 'l' || c == 'j' || c == 'z';
}

// The specification without its modifier: its flags, counts and letter.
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

// By ZO_WARN_*: the four warnings of the run-time checks.
const t_message g_warning_messages[] = {
    {"'$s': unsupported conversion '$c'",                                  fix_none},
    {"'$s': length modifier '$m' has no effect with this conversion '$c'", fix_none},
    {"'$s': flag '$f' has no effect with this conversion '$c'",            fix_none},
    {"'$s': flag '$f' is ignored when another flag '$c' is present",       fix_none},
};

// By ZO_PROBLEM_*; the warning row is chosen from g_warning_messages.
const t_message g_messages[] = {
    {"",                                                                         fix_none  },
    {"the format is a null pointer",                                             fix_none  },
    {"",                                                                         fix_none  },
    {"'$s': the format ends inside a specification",                             fix_none  },
    {"'$s': width or precision does not fit an int",                             fix_none  },
    {"'$s' shows the low 32 bits of the pointer only",                           fix_wide  },
    {"'$s' finds no argument: too few arguments",                                fix_none  },
    {"too many arguments: argument $n is not read by the format",                fix_none  },
    {"'$s' reads an int; the argument is 64-bit ($t)",                           fix_int   },
    {"'$s' reads 32 bits; the argument is 64-bit ($t)",                          fix_wide  },
    {"'$s' reads 64 bits; the argument is 32-bit ($t)",                          fix_narrow},
    {"'$s' reads 32 bits, as z does in zo; the argument is 64-bit ($t)",         fix_wide  },
    {"'$s' reads an integer; the argument is not an integer ($t)",               fix_none  },
    {"'$s' reads a string; the argument is not a string ($t)",                   fix_none  },
    {"'$s' reads an object pointer; the argument is not an object pointer ($t)", fix_none  },
};

static_assert(sizeof g_messages / sizeof g_messages[0] == ZO_PROBLEM_NOT_POINTER + 1,
              "one message per problem");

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
        const std::string &word = text[i] == '$' ? word_for(w, text[i + 1], &known) : w.spec;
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
    if (v.problem == ZO_PROBLEM_WARNING && v.warning.kind <= ZO_WARN_FLAG_FLAG)
        return g_warning_messages[v.warning.kind];
    return g_messages[v.problem];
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
