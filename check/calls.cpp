// SPDX-License-Identifier: MIT
// The parse of each unit and the check of each call in it: the format's
// literal and the arguments' kinds go to the judge, its verdict to the
// report. Clang's tooling wants its handlers as types; each one only
// forwards to the plain functions here.
#include "check.h"

#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Lex/Lexer.h>
#include <clang/Tooling/Tooling.h>

namespace {

// The bytes of a format literal written at a call, or null.
const clang::StringLiteral *format_literal(const clang::Expr *format) {
    const auto *literal = llvm::dyn_cast<clang::StringLiteral>(format->IgnoreParenCasts());
    if (!literal || literal->getCharByteWidth() != 1)
        return nullptr;
    return literal;
}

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

void note_macro(const clang::ASTContext &ctx, const clang::StringLiteral *literal, t_fault *f) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    clang::SourceLocation begin = literal->getBeginLoc();
    if (!begin.isMacroID())
        return;
    f->macro = clang::Lexer::getImmediateMacroName(begin, sm, ctx.getLangOpts()).str();
    f->macro_at = sm.getExpansionLoc(begin);
}

// The type before the promotions, but a function as the pointer it passes.
std::string type_as_written(const clang::ASTContext &ctx, const clang::Expr *arg) {
    clang::QualType written = arg->IgnoreParenImpCasts()->getType();
    if (written->isFunctionType())
        written = arg->getType();
    return written.getAsString(ctx.getPrintingPolicy());
}

// The argument problems and too many point at the argument, the others at
// the conversion's '%' inside the literal.
bool points_at_argument(int problem) {
    return problem == ZO_PROBLEM_TOO_MANY || problem >= ZO_PROBLEM_64_BIT_FOR_INT;
}

void report_verdict(const clang::ASTContext &ctx, const clang::CallExpr *call,
                    const t_format_place &place, const clang::StringLiteral *literal,
                    const t_verdict &v) {
    const clang::SourceManager &sm = ctx.getSourceManager();
    t_fault f;
    f.verdict = v;
    llvm::StringRef bytes = literal->getBytes();
    if (v.problem != ZO_PROBLEM_TOO_MANY && v.offset < bytes.size())
        f.spec = bytes.substr(v.offset, v.length).str();
    if (points_at_argument(v.problem)) {
        const clang::Expr *arg = call->getArg(place.first - 1 + v.position - 1);
        f.type = type_as_written(ctx, arg);
        f.at = sm.getFileLoc(arg->getBeginLoc());
    } else {
        f.at = byte_location(ctx, literal, v.offset);
        note_macro(ctx, literal, &f);
    }
    report_fault(sm, f);
}

t_verdict judge_call(const clang::ASTContext &ctx, const clang::CallExpr *call,
                     const t_format_place &place, const std::string &format) {
    if (place.first == 0)
        return zo_spec_judge_format(format.c_str());
    std::vector<t_judge_arg> args;
    for (unsigned i = place.first - 1; i < call->getNumArgs(); i++)
        args.push_back(judge_arg_of(ctx, call->getArg(i)));
    return zo_spec_judge(format.c_str(), args.data(), args.size());
}

void report_null_format(const clang::ASTContext &ctx, const clang::Expr *format) {
    t_fault f;
    f.verdict = t_verdict{};
    f.verdict.problem = ZO_PROBLEM_NULL_FORMAT;
    f.at = ctx.getSourceManager().getFileLoc(format->getBeginLoc());
    report_fault(ctx.getSourceManager(), f);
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

void report_if_nonliteral(const clang::ASTContext &ctx, const clang::Expr *format, t_run *run) {
    if (!run->options->nonliteral || is_forwarded_format(format))
        return;
    const clang::SourceManager &sm = ctx.getSourceManager();
    report_nonliteral(sm, sm.getFileLoc(format->getBeginLoc()));
    run->reported++;
}

// A null constant, also through a cast to a pointer type: (const char *)0.
bool is_null_format(const clang::ASTContext &ctx, const clang::Expr *format) {
    return format->IgnoreParenCasts()->isNullPointerConstant(
        const_cast<clang::ASTContext &>(ctx), clang::Expr::NPC_ValueDependentIsNotNull);
}

// A call whose arguments still depend on a template's parameters is judged
// in each instantiation, never in the template itself.
void check_call(const clang::ASTContext &ctx, const clang::CallExpr *call, t_run *run) {
    const clang::FunctionDecl *fd = call->getDirectCallee();
    t_format_place place;
    if (!fd || call->isInstantiationDependent() || !format_place_of(fd, &place))
        return;
    if (place.format > call->getNumArgs() ||
        (place.first > 0 && place.first - 1 > call->getNumArgs()))
        return;
    const clang::Expr *format = call->getArg(place.format - 1);
    if (is_null_format(ctx, format)) {
        report_null_format(ctx, format);
        run->reported++;
        return;
    }
    const clang::StringLiteral *literal = format_literal(format);
    if (!literal) {
        report_if_nonliteral(ctx, format, run);
        return;
    }
    t_verdict v = judge_call(ctx, call, place, literal->getBytes().str());
    if (v.problem == ZO_PROBLEM_NONE)
        return;
    report_verdict(ctx, call, place, literal, v);
    run->reported++;
}

struct t_call_visitor : clang::RecursiveASTVisitor<t_call_visitor> {
    const clang::ASTContext *ctx;
    t_run *run;

    bool shouldVisitTemplateInstantiations() const {
        return true;
    }
    bool VisitCallExpr(clang::CallExpr *call) {
        check_call(*ctx, call, run);
        return true;
    }
};

// Declarations of system headers hold no call of the caller's: skipped.
void check_unit(clang::ASTContext &ctx, t_run *run) {
    t_call_visitor visitor;
    visitor.ctx = &ctx;
    visitor.run = run;
    const clang::SourceManager &sm = ctx.getSourceManager();
    for (clang::Decl *decl : ctx.getTranslationUnitDecl()->decls())
        if (!sm.isInSystemHeader(decl->getLocation()))
            visitor.TraverseDecl(decl);
}

struct t_unit_consumer : clang::ASTConsumer {
    t_run *run;

    explicit t_unit_consumer(t_run *r) : run(r) {}
    void HandleTranslationUnit(clang::ASTContext &ctx) override {
        check_unit(ctx, run);
    }
};

struct t_check_action : clang::ASTFrontendAction {
    t_run *run;

    explicit t_check_action(t_run *r) : run(r) {}
    std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &,
                                                          llvm::StringRef) override {
        return std::make_unique<t_unit_consumer>(run);
    }
};

struct t_check_factory : clang::tooling::FrontendActionFactory {
    t_run *run;

    explicit t_check_factory(t_run *r) : run(r) {}
    std::unique_ptr<clang::FrontendAction> create() override {
        return std::make_unique<t_check_action>(run);
    }
};

} // namespace

// Warnings of the parse are the compiler's business, not the checker's:
// only errors are shown. Clang's own headers come from its install.
void add_check_flags(clang::tooling::ClangTool *tool, const std::vector<std::string> &extra) {
    using namespace clang::tooling;
    tool->appendArgumentsAdjuster(getInsertArgumentAdjuster("-resource-dir=" ZO_CHECK_RESOURCE_DIR,
                                                            ArgumentInsertPosition::BEGIN));
    CommandLineArguments after = extra;
    after.push_back("-w");
    tool->appendArgumentsAdjuster(getInsertArgumentAdjuster(after, ArgumentInsertPosition::END));
}

void check_units(const clang::tooling::CompilationDatabase &db,
                 const std::vector<std::string> &files, const std::vector<std::string> &extra,
                 t_run *run) {
    for (const std::string &file : files) {
        clang::tooling::ClangTool tool(db, {file});
        add_check_flags(&tool, extra);
        t_check_factory factory(run);
        int status = tool.run(&factory);
        if (status != 0) {
            say_error(file + ": does not parse; it was not checked whole");
            run->unparsed++;
        }
    }
}

int run_status(const t_run *run) {
    if (run->unparsed > 0)
        return 2;
    if (run->reported > 0 && !run->options->warn)
        return 1;
    return 0;
}
