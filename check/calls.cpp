// SPDX-License-Identifier: MIT
// The parse of each unit, several side by side, and the check of each call
// in it: the literals the format may be and the arguments' kinds go to the
// judge, every fault it finds to the report, and what a unit says is
// printed whole once it is done. Clang's tooling wants its handlers as
// types; each one only forwards to the plain functions here.
#include "check.h"

#include "zo_porting.hpp"

#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Frontend/TextDiagnosticPrinter.h>
#include <clang/Lex/Lexer.h>
#include <clang/Tooling/Tooling.h>
#include <llvm/Support/VirtualFileSystem.h>

#include <sched.h>

#include <atomic>
#include <thread>

namespace {

// The exact byte of the literal, where it was spelled: inside the macro's
// definition when it comes from one; at the literal's own place when that
// spelling is a macro's pasted text.
clang::SourceLocation byte_location(const clang::ASTContext &ctx,
                                    const clang::StringLiteral *literal, size_t offset) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    clang::SourceLocation at = literal->getLocationOfByte(static_cast<unsigned>(offset), sm,
                                                          ctx.getLangOpts(), ctx.getTargetInfo());
    if (at.isInvalid() || sm.isWrittenInScratchSpace(sm.getSpellingLoc(at)))
        return sm.getExpansionLoc(literal->getBeginLoc());
    return sm.getSpellingLoc(at);
}

// The macro whose body spells the literal: through the arguments of the
// macros around it, to the expansion that holds the literal's own token.
void note_macro(const clang::ASTContext &ctx, const clang::StringLiteral *literal, t_fault *f) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    clang::SourceLocation begin = literal->getBeginLoc();
    clang::SourceLocation at = begin;
    while (at.isMacroID() && sm.isMacroArgExpansion(at))
        at = sm.getImmediateSpellingLoc(at);
    if (!at.isMacroID())
        return;
    f->macro = clang::Lexer::getImmediateMacroName(at, sm, ctx.getLangOpts()).str();
    f->macro_at = sm.getExpansionLoc(begin);
}

// The type before the promotions, but a function as the pointer it passes.
std::string type_as_written(const clang::ASTContext &ctx, const clang::Expr *arg) {
    clang::QualType written = arg->IgnoreParenImpCasts()->getType();
    if (written->isFunctionType())
        written = arg->getType();
    return written.getAsString(ctx.getPrintingPolicy());
}

bool is_function_pointer(clang::QualType type) {
    const auto *pointer = type.getCanonicalType()->getAs<clang::PointerType>();
    return pointer && pointer->getPointeeType()->isFunctionType();
}

// The argument problems and too many point at the argument, the others at
// the conversion's '%' inside the literal.
bool points_at_argument(int problem) {
    return problem == ZO_PROBLEM_TOO_MANY || problem >= ZO_PROBLEM_64_BIT_FOR_INT;
}

// A diagnostic of the unit's own file is told as it comes; one of a header
// (or of a macro a header defines) once a run, however many units reach it.
void tell(t_unit *unit, const clang::SourceManager &sm, clang::SourceLocation at,
          const std::string &text) {
    if (at.isValid() && !sm.isInMainFile(at)) {
        unit->outside.push_back(text);
        return;
    }
    unit->said += text;
    unit->reported++;
}

void report_verdict(const clang::ASTContext &ctx, const clang::CallExpr *call,
                    const clang::Expr *format, const t_format_place &place, const t_piece &piece,
                    const t_found &found, t_unit *unit) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    const t_verdict &v = found.verdict;
    t_fault f = {};
    f.verdict = v;
    f.from_star = found.from_star;
    llvm::StringRef bytes = piece.literal->getBytes().drop_front(piece.offset);
    if (v.problem != ZO_PROBLEM_TOO_MANY && v.offset < bytes.size())
        f.spec = bytes.substr(v.offset, v.length).str();
    if (points_at_argument(v.problem)) {
        const clang::Expr *arg = call->getArg(place.first - 1 + v.position - 1);
        f.type = type_as_written(ctx, arg);
        f.arg_unsigned = arg->getType()->isUnsignedIntegerType();
        f.arg_function = is_function_pointer(arg->getType());
        f.at = sm.getFileLoc(arg->getBeginLoc());
    } else {
        f.at = byte_location(ctx, piece.literal, piece.offset + v.offset);
        note_macro(ctx, piece.literal, &f);
    }
    if (piece.via) {
        f.constant = piece.via->getDecl()->getNameAsString();
        f.call_at = sm.getFileLoc(format->getBeginLoc());
    }
    tell(unit, sm, f.at, fault_text(sm, f, fault_kind(unit->run->options)));
}

// Whether a difference shows with the argument it rests on: unknown
// arguments (a va_list's included) are taken to be any number.
bool difference_shows(const clang::ASTContext &ctx, const clang::CallExpr *call,
                      const t_format_place &place, const t_port_found &found) {
    llvm::APSInt value;
    unsigned at = place.first - 1 + static_cast<unsigned>(found.arg) - 1;
    bool known = false;
    if (found.arg > 0 && place.first > 0 && at < call->getNumArgs()) {
        clang::Expr::EvalResult result;
        const clang::Expr *arg = call->getArg(at);
        known = !arg->isValueDependent() && arg->EvaluateAsInt(result, ctx);
        if (known)
            value = result.Val.getInt();
    }
    switch (found.rule->when) {
    case ZO_PORT_UNLESS_NONZERO:
        return !known || value == 0;
    case ZO_PORT_IF_ZERO:
        return known && value == 0;
    case ZO_PORT_UNLESS_POSITIVE:
        return !known || value.isNonPositive();
    default:
        return true;
    }
}

void report_differences(const clang::ASTContext &ctx, const clang::CallExpr *call,
                        const t_format_place &place, const t_piece &piece, t_unit *unit) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    llvm::StringRef bytes = piece.literal->getBytes().drop_front(piece.offset);
    for (const t_port_found &found : porting_differences(bytes.str().c_str())) {
        if (!difference_shows(ctx, call, place, found))
            continue;
        clang::SourceLocation at = byte_location(ctx, piece.literal, piece.offset + found.offset);
        tell(unit, sm, at,
             porting_text(sm, at, bytes.substr(found.offset, found.length).str(), found.rule,
                          fault_kind(unit->run->options)));
    }
}

void report_pieces(const clang::ASTContext &ctx, const clang::CallExpr *call,
                   const clang::Expr *format, const t_format_place &place,
                   const std::vector<t_piece> &pieces, t_unit *unit) {
    std::vector<t_judge_arg> args;
    for (unsigned i = place.first == 0 ? call->getNumArgs() : place.first - 1;
         i < call->getNumArgs(); i++)
        args.push_back(judge_arg_of(ctx, call->getArg(i)));
    for (const t_piece &piece : pieces) {
        std::string text = piece.literal->getBytes().drop_front(piece.offset).str();
        for (const t_found &found :
             every_fault(text.c_str(), args.data(), args.size(), place.first != 0))
            report_verdict(ctx, call, format, place, piece, found, unit);
        if (unit->run->options->from_printf)
            report_differences(ctx, call, place, piece, unit);
    }
}

void report_null_format(const clang::ASTContext &ctx, const clang::Expr *format, t_unit *unit) {
    t_fault f = {};
    f.verdict.problem = ZO_PROBLEM_NULL_FORMAT;
    f.at = ctx.getSourceManager().getFileLoc(format->getBeginLoc());
    tell(unit, ctx.getSourceManager(), f.at,
         fault_text(ctx.getSourceManager(), f, fault_kind(unit->run->options)));
}

// A wrapper's own format parameter passed on, as in a ZO_FORMAT function
// handing its format to zo_vprintf: its callers' literals are checked.
bool is_forwarded_format(const clang::Expr *format) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(format->IgnoreParenImpCasts());
    const auto *param = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr;
    const auto *owner =
        param ? llvm::dyn_cast<clang::FunctionDecl>(param->getDeclContext()) : nullptr;
    t_format_place place;
    return owner && format_place_of(owner, &place) &&
           place.format == param->getFunctionScopeIndex() + 1;
}

void report_nonliteral(const clang::ASTContext &ctx, const clang::Expr *format, t_unit *unit) {
    if (!unit->run->options->nonliteral || is_forwarded_format(format))
        return;
    const clang::SourceManager &sm = ctx.getSourceManager();
    clang::SourceLocation at = sm.getFileLoc(format->getBeginLoc());
    tell(unit, sm, at, nonliteral_text(sm, at, fault_kind(unit->run->options)));
}

// An offset past either end of its literal: the call reads bytes that are
// not the format.
void report_outside(const clang::ASTContext &ctx, const clang::Expr *format, t_unit *unit) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    clang::SourceLocation at = sm.getFileLoc(format->getBeginLoc());
    tell(unit, sm, at,
         place_text(sm, at, "the format starts outside its literal",
                    fault_kind(unit->run->options)));
}

// A call whose arguments still depend on a template's parameters is judged
// in each instantiation, never in the template itself.
void check_call(const clang::ASTContext &ctx, const clang::CallExpr *call, t_unit *unit) {
    const clang::FunctionDecl *fd = call->getDirectCallee();
    t_format_place place;
    if (!fd || call->isInstantiationDependent() || !format_place_of(fd, &place))
        return;
    if (place.format > call->getNumArgs() ||
        (place.first > 0 && place.first - 1 > call->getNumArgs()))
        return;
    const clang::Expr *format = call->getArg(place.format - 1);
    std::vector<t_piece> pieces;
    t_not_pieces not_pieces;
    format_pieces(ctx, format, &pieces, &not_pieces);
    for (const clang::Expr *null : not_pieces.nulls)
        report_null_format(ctx, null, unit);
    for (const clang::Expr *other : not_pieces.others)
        report_nonliteral(ctx, other, unit);
    for (const clang::Expr *outside : not_pieces.outside)
        report_outside(ctx, outside, unit);
    report_pieces(ctx, call, format, place, pieces, unit);
}

// A mark written on this declaration (not one it inherits) that GCC would
// refuse in its format attribute.
// A template's instance carries its pattern's marks, judged once there.
void check_marks(const clang::ASTContext &ctx, const clang::FunctionDecl *fd, t_unit *unit) {
    if (fd->getTemplateInstantiationPattern())
        return;
    for (const clang::AnnotateAttr *attr : fd->specific_attrs<clang::AnnotateAttr>()) {
        if (attr->isInherited() || !is_mark(attr))
            continue;
        std::string problem = mark_problem(fd, attr);
        if (problem.empty())
            continue;
        const clang::SourceManager &sm = ctx.getSourceManager();
        clang::SourceLocation at = sm.getFileLoc(attr->getLocation());
        tell(unit, sm, at, mark_text(sm, at, problem, fault_kind(unit->run->options)));
    }
}

struct t_call_visitor : clang::RecursiveASTVisitor<t_call_visitor> {
    const clang::ASTContext *ctx;
    t_unit *unit;

    bool shouldVisitTemplateInstantiations() const {
        return true;
    }
    bool VisitCallExpr(clang::CallExpr *call) {
        check_call(*ctx, call, unit);
        return true;
    }
    bool VisitFunctionDecl(clang::FunctionDecl *fd) {
        check_marks(*ctx, fd, unit);
        return true;
    }
    // The body of a generic lambda is walked as written; its instantiations
    // hang from its class, which the walk does not enter.
    bool VisitLambdaExpr(clang::LambdaExpr *lambda) {
        if (clang::FunctionTemplateDecl *generic = lambda->getDependentCallOperator())
            for (clang::FunctionDecl *made : generic->specializations())
                if (made->hasBody())
                    TraverseStmt(made->getBody());
        return true;
    }
};

// Declarations of system headers hold no call of the caller's: skipped.
void check_unit(clang::ASTContext &ctx, t_unit *unit) {
    t_call_visitor visitor;
    visitor.ctx = &ctx;
    visitor.unit = unit;
    const clang::SourceManager &sm = ctx.getSourceManager();
    for (clang::Decl *decl : ctx.getTranslationUnitDecl()->decls())
        if (!sm.isInSystemHeader(decl->getLocation()))
            visitor.TraverseDecl(decl);
}

struct t_unit_consumer : clang::ASTConsumer {
    t_unit *unit;

    explicit t_unit_consumer(t_unit *u) : unit(u) {}
    void HandleTranslationUnit(clang::ASTContext &ctx) override {
        check_unit(ctx, unit);
    }
};

struct t_check_action : clang::ASTFrontendAction {
    t_unit *unit;

    explicit t_check_action(t_unit *u) : unit(u) {}
    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &,
                                                          llvm::StringRef) override {
        return std::make_unique<t_unit_consumer>(unit);
    }
};

// The compiler's own count of errors goes where its errors go, with the
// unit's output, not straight to standard error.
struct t_check_factory : clang::tooling::FrontendActionFactory {
    t_unit *unit;
    llvm::raw_ostream *errors;

    t_check_factory(t_unit *u, llvm::raw_ostream *e) : unit(u), errors(e) {}
    std::unique_ptr<clang::FrontendAction> create() override {
        return std::make_unique<t_check_action>(unit);
    }
    bool runInvocation(std::shared_ptr<clang::CompilerInvocation> invocation,
                       clang::FileManager *files,
                       std::shared_ptr<clang::PCHContainerOperations> pch,
                       clang::DiagnosticConsumer *diagnostics) override {
        clang::CompilerInstance compiler(std::move(pch));
        compiler.setInvocation(std::move(invocation));
        compiler.setFileManager(files);
        compiler.createDiagnostics(diagnostics, false);
        if (!compiler.hasDiagnostics())
            return false;
        compiler.createSourceManager(*files);
        compiler.setVerboseOutputStream(*errors);
        t_check_action action(unit);
        bool done = compiler.ExecuteAction(action);
        files->clearStatCache();
        return done;
    }
};

// One unit, its Clang errors and its faults kept apart from the other
// units' until it is done. The file system keeps a folder of its own, so
// that units in different folders can be parsed side by side.
void check_one(const clang::tooling::CompilationDatabase &db, const std::string &file,
               const std::vector<std::string> &extra, t_unit *unit) {
    std::string errors;
    llvm::raw_string_ostream errors_out(errors);
    clang::TextDiagnosticPrinter printer(errors_out, new clang::DiagnosticOptions());
    clang::tooling::ClangTool tool(db, {file}, std::make_shared<clang::PCHContainerOperations>(),
                                   llvm::vfs::createPhysicalFileSystem());
    tool.setDiagnosticConsumer(&printer);
    tool.setPrintErrorMessage(false);
    add_check_flags(&tool, extra);
    t_check_factory factory(unit, &errors_out);
    int status = tool.run(&factory);
    errors_out.flush();
    unit->said = errors + unit->said;
    if (status != 0) {
        unit->said += "zo-check: " + file + ": does not parse; it was not checked whole\n";
        unit->unparsed++;
    }
}

// The unit's output whole, and what it found in headers that no unit of
// the run has told yet.
void finish_unit(t_unit *unit) {
    t_run *run = unit->run;
    std::lock_guard<std::mutex> hold(run->lock);
    for (const std::string &text : unit->outside)
        if (run->told.insert(text).second) {
            unit->said += text;
            unit->reported++;
        }
    run->reported += unit->reported;
    run->unparsed += unit->unparsed;
    llvm::errs() << unit->said;
    llvm::errs().flush();
}

// The cores this process may run on, as taskset or a container leaves them.
unsigned cores_available() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

unsigned jobs_of(const t_options *o, size_t units) {
    unsigned jobs = o->jobs > 0 ? static_cast<unsigned>(o->jobs) : cores_available();
    return units < jobs ? static_cast<unsigned>(units) : jobs;
}

} // namespace

void check_units(const clang::tooling::CompilationDatabase &db,
                 const std::vector<std::string> &files, const std::vector<std::string> &extra,
                 t_run *run) {
    std::atomic<size_t> next(0);
    auto work = [&]() {
        for (size_t i = next++; i < files.size(); i = next++) {
            t_unit unit = {run, "", {}, 0, 0};
            check_one(db, files[i], extra, &unit);
            finish_unit(&unit);
        }
    };
    unsigned jobs = jobs_of(run->options, files.size());
    std::vector<std::thread> helpers;
    for (unsigned j = 1; j < jobs; j++)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
}

int run_status(const t_run *run) {
    if (run->unparsed > 0)
        return 2;
    if (run->reported > 0 && !run->options->warn)
        return 1;
    return 0;
}
