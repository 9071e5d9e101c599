/* SPDX-License-Identifier: MIT */
// The parts of zo-check and what they share: the run's record, the family
// of format functions, argument kinds, the report and the parse.
#ifndef ZO_CHECK_CHECK_H
#define ZO_CHECK_CHECK_H

#include "options.h"
#include "zo_judge.hpp"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Expr.h>
#include <clang/Tooling/CompilationDatabase.h>
#include <clang/Tooling/Tooling.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

// One run over one or more units, which may be checked side by side: what
// they share is taken under lock.
typedef struct s_run {
    const t_options *options;
    int reported; // faults reported
    int unparsed; // units that did not parse
    std::mutex lock;
    std::set<std::string> told; // faults outside a unit's own file, told once a run
} t_run;

// What one unit's check says, printed whole once the unit is done.
typedef struct s_unit {
    t_run *run;
    std::string said;
    std::vector<std::string> outside; // diagnostics of headers, told once a run
    int reported;
    int unparsed;
} t_unit;

// Where a function takes its format: the parameter (from 1) and the first
// argument it reads (from 1; 0: it takes a va_list instead).
typedef struct s_format_place {
    unsigned format;
    unsigned first;
} t_format_place;

// family.cpp: false when calls of fd are not checked.
bool format_place_of(const clang::FunctionDecl *fd, t_format_place *place);

// family.cpp: what is wrong with a ZO_FORMAT mark of fd, "" when nothing.
std::string mark_problem(const clang::FunctionDecl *fd, const clang::AnnotateAttr *attr);
bool is_mark(const clang::AnnotateAttr *attr);

// arg_kind.cpp: an argument after the default promotions, as the judge sees it.
t_judge_arg judge_arg_of(const clang::ASTContext &ctx, const clang::Expr *arg);

// formats.cpp: a literal a format may be, and where in it the format starts.
typedef struct s_piece {
    const clang::StringLiteral *literal;
    size_t offset;
    const clang::DeclRefExpr *via; // the constant it was read through; null: written in the call
} t_piece;

// What the format may be besides literals: parts that are no literal, null
// formats, and offsets that leave their literal.
typedef struct s_not_pieces {
    std::vector<const clang::Expr *> others;
    std::vector<const clang::Expr *> nulls;
    std::vector<const clang::Expr *> outside;
} t_not_pieces;

// Every literal the format may be, following the shapes printf's own checks
// follow (constants, both arms of a conditional, a constant offset, a
// function marked format_arg).
void format_pieces(const clang::ASTContext &ctx, const clang::Expr *format,
                   std::vector<t_piece> *pieces, t_not_pieces *not_pieces);

// faults.cpp: every fault of a call, leftmost first; from_star: the
// argument problem is a '*' value's.
typedef struct s_found {
    t_verdict verdict;
    bool from_star;
} t_found;

// The judge's step at a specification, as the run time takes it; true when
// the specification is refused.
bool judge_spec_as_run(t_judge *judge, size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w);

std::vector<t_found> every_fault(const char *format, const t_judge_arg *args, size_t count,
                                 bool with_args);

// porting.cpp: each place of a format that prints otherwise than printf's,
// by a row of the differences, with the argument (from 1, 0: none) its
// difference rests on.
struct s_port_rule;
typedef struct s_port_found {
    const struct s_port_rule *rule;
    size_t offset;
    size_t length;
    size_t arg;
} t_port_found;

std::vector<t_port_found> porting_differences(const char *format);

// What report.cpp says about one fault.
typedef struct s_fault {
    t_verdict verdict;
    std::string spec;               // the conversion as written, its '%' first; "" when none
    std::string type;               // the argument's type as written
    bool arg_unsigned;              // the argument is an unsigned integer
    bool arg_function;              // the argument is a function pointer
    bool from_star;                 // the argument is a '*' value's
    clang::SourceLocation at;       // the byte or the argument the message points at
    clang::SourceLocation macro_at; // valid when the format comes from a macro
    std::string macro;              // its name
    clang::SourceLocation call_at;  // valid when the format was read through a constant
    std::string constant;           // its name
} t_fault;

// The kind of a fault's line: error when it stops the run, warning under --warn.
const char *fault_kind(const t_options *o);

std::string fault_text(const clang::SourceManager &sm, const t_fault &fault, const char *kind);
// A fault of the format's place, not of its text.
std::string place_text(const clang::SourceManager &sm, clang::SourceLocation at,
                       const std::string &problem, const char *kind);
std::string porting_text(const clang::SourceManager &sm, clang::SourceLocation at,
                         const std::string &spec, const struct s_port_rule *rule, const char *kind);
std::string nonliteral_text(const clang::SourceManager &sm, clang::SourceLocation at,
                            const char *kind);
std::string mark_text(const clang::SourceManager &sm, clang::SourceLocation at,
                      const std::string &problem, const char *kind);

// calls.cpp: checks each call of the units, parsed with their flags and
// extra after them, up to the options' jobs at a time.
void check_units(const clang::tooling::CompilationDatabase &db,
                 const std::vector<std::string> &files, const std::vector<std::string> &extra,
                 t_run *run);

// adjust.cpp: the flags every parse adds to the unit's own, extra among
// them, and the changes that make a GCC command Clang's.
void add_check_flags(clang::tooling::ClangTool *tool, const std::vector<std::string> &extra);

// sources.cpp: the units named as the command spells them, each with the
// same flags.
std::unique_ptr<clang::tooling::CompilationDatabase>
spelled_database(const std::vector<std::string> &files, const std::vector<std::string> &flags);

// sources.cpp, launch.cpp: the three ways to name the units; exit statuses.
int check_files(const t_options *o);
int check_database(const t_options *o);
int launch(const t_options *o);

// The status of a finished run.
int run_status(const t_run *run);

// A one-line error of zo-check itself.
void say_error(const std::string &text);

#endif
