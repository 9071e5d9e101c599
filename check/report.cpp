// SPDX-License-Identifier: MIT
// The messages, one row per problem of the judge, and how they are printed:
// in the compiler's shape, at a line and column, with the source line.
#include "check.h"

#include "zo_porting.hpp"

#include <clang/Basic/SourceManager.h>
#include <llvm/Support/ConvertUTF.h>
#include <llvm/Support/Unicode.h>
#include <llvm/Support/raw_ostream.h>

#include <stdio.h>
#include <string.h>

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

// The fix a note gives, from the fault and its conversion as written; ""
// for none.
typedef std::string (*t_fix)(const t_fault &f, const std::string &spec);

// One message: the problem it tells (for ZO_PROBLEM_WARNING, also the kind
// of warning, ZO_WARN_*; -1 for the others), its fix, its text.
typedef struct s_message {
    int problem;
    int warning;
    t_fix fix;
    const char *text;
} t_message;

// The modifier that ends head, by the reader's rows: the longer text first.
size_t modifier_length(const std::string &head) {
    size_t longest = 0;
    for (const t_mod_rule &mod : g_mod_rules) {
        size_t n = strlen(mod.text);
        if (n > longest && head.size() > n && head.compare(head.size() - n, n, mod.text) == 0)
            longest = n;
    }
    return longest;
}

// A conversion as written, less its modifier: its flags, counts and letter.
std::string without_modifier(const std::string &spec, char *letter) {
    *letter = spec.empty() ? '\0' : spec.back();
    std::string head = spec.substr(0, spec.empty() ? 0 : spec.size() - 1);
    return head.substr(0, head.size() - modifier_length(head));
}

// The modifier that makes a conversion take 64 bits, as the fixes write it.
const char *wide_modifier() {
    return zo_spec_mod_named("l")->text;
}

// A letter that the rewrite gives a modifier of its own (U, O), as the
// letter it stands for; the others as they are.
char letter_without_its_modifier(char letter) {
    const t_rewrite_rule *rewrite = zo_spec_rewrite_of(letter);
    return rewrite && rewrite->modifier >= 0 ? rewrite->to : letter;
}

std::string fix_none(const t_fault &, const std::string &) {
    return "";
}

std::string fix_wide(const t_fault &, const std::string &spec) {
    char letter;
    std::string head = without_modifier(spec, &letter);
    return "use " + head + wide_modifier() + letter;
}

std::string fix_narrow(const t_fault &, const std::string &spec) {
    char letter;
    std::string head = without_modifier(spec, &letter);
    return "use " + head + letter_without_its_modifier(letter);
}

// The unsigned row in the signed one's digits, and the flags of head it
// takes: %ld of an unsigned long is a %lu.
std::string unsigned_of(const std::string &head, char letter) {
    const t_conv_rule *rule = zo_spec_rule(letter_without_its_modifier(letter));
    if (!rule || rule->kind != ZO_KIND_SIGNED)
        return "";
    for (const t_conv_rule &unsigned_rule : g_conv_rules)
        if (unsigned_rule.kind == ZO_KIND_UNSIGNED &&
            strcmp(unsigned_rule.digits, rule->digits) == 0) {
            std::string kept = "%";
            for (size_t i = 1; i < head.size(); i++)
                if (!zo_spec_flag_bit(head[i]) ||
                    (unsigned_rule.accepts & zo_spec_flag_bit(head[i])))
                    kept += head[i];
            return "use " + kept + wide_modifier() + unsigned_rule.letter;
        }
    return "";
}

// A 64-bit value where an int is read: an unsigned one has its 64-bit
// conversion; a count or a character is cast; a signed number is text.
std::string fix_int(const t_fault &f, const std::string &spec) {
    char letter;
    std::string head = without_modifier(spec, &letter);
    std::string as_unsigned = f.from_star ? "" : unsigned_of(head, letter);
    if (f.arg_unsigned && !as_unsigned.empty())
        return as_unsigned;
    if (f.from_star || as_unsigned.empty())
        return "an int is read: cast the argument to int";
    return "an int is read: pass an int, or print the value with zo_lltoa_base and %s";
}

std::string fix_object_pointer(const t_fault &f, const std::string &) {
    return f.arg_function ? "a function pointer is no object pointer: cast it to (void *)" : "";
}

// Every message, in the order of ZO_PROBLEM_*: the wording of zo.hpp's
// refusals, one message per fault.
constexpr t_message g_messages[] = {
    {ZO_PROBLEM_NULL_FORMAT,    -1,                fix_none,           "the format is a null pointer"                          },
    {ZO_PROBLEM_WARNING,        ZO_WARN_CONV,      fix_none,           "'$s': unsupported conversion '$c'"                     },
    {ZO_PROBLEM_WARNING,        ZO_WARN_MOD_CONV,  fix_none,
     "'$s': length modifier '$m' has no effect with this conversion '$c'"                                                      },
    {ZO_PROBLEM_WARNING,        ZO_WARN_FLAG_CONV, fix_none,
     "'$s': flag '$f' has no effect with this conversion '$c'"                                                                 },
    {ZO_PROBLEM_WARNING,        ZO_WARN_FLAG_FLAG, fix_none,
     "'$s': flag '$f' is ignored when another flag '$c' is present"                                                            },
    {ZO_PROBLEM_ENDS_INSIDE,    -1,                fix_none,           "'$s': the format ends inside a specification"          },
    {ZO_PROBLEM_OVERFLOW,       -1,                fix_none,           "'$s': width or precision does not fit an int"          },
    {ZO_PROBLEM_P_32_BITS,      -1,                fix_wide,           "'$s' shows the low 32 bits of the pointer only"        },
    {ZO_PROBLEM_TOO_FEW,        -1,                fix_none,           "'$s' finds no argument: too few arguments"             },
    {ZO_PROBLEM_TOO_MANY,       -1,                fix_none,
     "too many arguments: argument $n is not read by the format"                                                               },
    {ZO_PROBLEM_64_BIT_FOR_INT, -1,                fix_int,            "'$s' reads an int; the argument is 64-bit ($t)"        },
    {ZO_PROBLEM_64_BIT_FOR_32,  -1,                fix_wide,           "'$s' reads 32 bits; the argument is 64-bit ($t)"       },
    {ZO_PROBLEM_32_BIT_FOR_64,  -1,                fix_narrow,         "'$s' reads 64 bits; the argument is 32-bit ($t)"       },
    {ZO_PROBLEM_Z_32_BITS,      -1,                fix_wide,
     "'$s' reads 32 bits, as z does in zo; the argument is 64-bit ($t)"                                                        },
    {ZO_PROBLEM_NOT_INTEGER,    -1,                fix_none,
     "'$s' reads an integer; the argument is not an integer ($t)"                                                              },
    {ZO_PROBLEM_NOT_STRING,     -1,                fix_none,           "'$s' reads a string; the argument is not a string ($t)"},
    {ZO_PROBLEM_NOT_POINTER,    -1,                fix_object_pointer,
     "'$s' reads an object pointer; the argument is not an object pointer ($t)"                                                },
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

// The blanks that put a caret under the character at the end of before, by
// display column: a tab stays a tab, a multi-byte character takes its
// width, a byte that is not UTF-8 one column.
std::string caret_indent(llvm::StringRef before) {
    std::string indent;
    for (size_t i = 0; i < before.size();) {
        if (before[i] == '\t') {
            indent += '\t';
            i++;
            continue;
        }
        unsigned n = llvm::getNumBytesForUTF8(static_cast<unsigned char>(before[i]));
        n = n == 0 || i + n > before.size() ? 1 : n;
        int width = llvm::sys::unicode::columnWidthUTF8(before.substr(i, n));
        indent.append(width < 0 ? 1 : static_cast<size_t>(width), ' ');
        i += n;
    }
    return indent;
}

// The line holding loc and a caret under it, from the file's own bytes.
std::string source_line(const clang::SourceManager &sm, clang::SourceLocation loc) {
    std::pair<clang::FileID, unsigned> place = sm.getDecomposedLoc(loc);
    bool invalid = false;
    llvm::StringRef buffer = sm.getBufferData(place.first, &invalid);
    if (invalid || place.second > buffer.size())
        return "";
    size_t start = place.second;
    while (start > 0 && buffer[start - 1] != '\n' && buffer[start - 1] != '\r')
        start--;
    size_t end = place.second;
    while (end < buffer.size() && buffer[end] != '\n' && buffer[end] != '\r')
        end++;
    return buffer.slice(start, end).str() + "\n" + caret_indent(buffer.slice(start, place.second)) +
           "^\n";
}

// With_line: the source line and a caret under the column follow.
std::string text_at(const clang::SourceManager &sm, clang::SourceLocation loc, const char *kind,
                    const std::string &text, const char *tag, bool with_line) {
    std::string out;
    clang::PresumedLoc p = sm.getPresumedLoc(loc);
    if (p.isValid())
        out += std::string(p.getFilename()) + ':' + std::to_string(p.getLine()) + ':' +
               std::to_string(p.getColumn()) + ": ";
    out += std::string(kind) + ": " + text + tag + '\n';
    if (with_line && p.isValid() && loc.isFileID())
        out += source_line(sm, loc);
    return out;
}

} // namespace

const char *fault_kind(const t_options *o) {
    return o->warn ? "warning" : "error";
}

std::string fault_text(const clang::SourceManager &sm, const t_fault &fault, const char *kind) {
    const t_message &m = message_of(fault.verdict);
    t_words w = words_of(fault);
    std::string out = text_at(sm, fault.at, kind, fill(m.text, w), " [zo-format]", true);
    if (!fault.macro.empty())
        out += text_at(sm, fault.macro_at, "note",
                       "the format comes from the macro '" + fault.macro + "'", "", true);
    if (!fault.constant.empty())
        out += text_at(sm, fault.call_at, "note",
                       "the format is the constant '" + fault.constant + "', used here", "", true);
    std::string fix = m.fix(fault, w.spec);
    if (!fix.empty())
        out += text_at(sm, fault.at, "note", fix, "", false);
    return out;
}

std::string place_text(const clang::SourceManager &sm, clang::SourceLocation at,
                       const std::string &problem, const char *kind) {
    return text_at(sm, at, kind, problem, " [zo-format]", true);
}

std::string porting_text(const clang::SourceManager &sm, clang::SourceLocation at,
                         const std::string &spec, const t_port_rule *rule, const char *kind) {
    std::string out =
        text_at(sm, at, kind, "'" + shown(spec) + "' prints otherwise than printf: " + rule->what,
                " [zo-from-printf]", true);
    if (rule->fix[0] != '\0')
        out += text_at(sm, at, "note", rule->fix, "", false);
    return out;
}

std::string nonliteral_text(const clang::SourceManager &sm, clang::SourceLocation at,
                            const char *kind) {
    return text_at(sm, at, kind, "the format is not a string literal and cannot be checked",
                   " [zo-format-nonliteral]", true);
}

std::string mark_text(const clang::SourceManager &sm, clang::SourceLocation at,
                      const std::string &problem, const char *kind) {
    return text_at(sm, at, kind, problem, " [zo-format-mark]", true);
}

void say_error(const std::string &text) {
    llvm::errs() << "zo-check: " << text << '\n';
}
