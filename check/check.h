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

#include <string>
#include <vector>

// One run over one or more units.
typedef struct s_run {
    const t_options *options;
    int reported; // faults reported
    int unparsed; // units that did not parse
} t_run;

// Where a function takes its format: the parameter (from 1) and the first
// argument it reads (from 1; 0: it takes a va_list instead).
typedef struct s_format_place {
    unsigned format;
    unsigned first;
} t_format_place;

// family.cpp: false when calls of fd are not checked.
bool format_place_of(const clang::FunctionDecl *fd, t_format_place *place);

// arg_kind.cpp: an argument after the default promotions, as the judge sees it.
t_judge_arg judge_arg_of(const clang::ASTContext &ctx, const clang::Expr *arg);

// What report.cpp says about one call.
typedef struct s_fault {
    t_verdict verdict;
    std::string spec;               // the conversion as written, its '%' first; "" when none
    std::string type;               // the argument's type as written
    clang::SourceLocation at;       // the byte or the argument the message points at
    clang::SourceLocation macro_at; // valid when the format comes from a macro
    std::string macro;              // its name
} t_fault;

void report_fault(const clang::SourceManager &sm, const t_fault &fault);
void report_nonliteral(const clang::SourceManager &sm, clang::SourceLocation at);

// calls.cpp: checks each call of the units, parsed with their flags and
// extra after them.
void check_units(const clang::tooling::CompilationDatabase &db,
                 const std::vector<std::string> &files, const std::vector<std::string> &extra,
                 t_run *run);

// The flags every parse adds to the unit's own, extra among them.
void add_check_flags(clang::tooling::ClangTool *tool, const std::vector<std::string> &extra);

// sources.cpp, launch.cpp: the three ways to name the units; exit statuses.
int check_files(const t_options *o);
int check_database(const t_options *o);
int launch(const t_options *o);

// The status of a finished run.
int run_status(const t_run *run);

// A one-line error of zo-check itself.
void say_error(const std::string &text);

#endif
