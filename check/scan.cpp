// The launcher's shortcut: a unit can only call a function of the family,
// or one marked ZO_FORMAT, when its preprocessed tokens name something
// zo_ (a function's name, or the "zo_format" of the mark). The
// preprocessor alone decides, and stops at the first such token.
#include "check.h"

#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendActions.h>
#include <clang/Lex/Preprocessor.h>
#include <clang/Tooling/Tooling.h>

namespace {

bool token_names_zo(const clang::Token &tok) {
    if (tok.is(clang::tok::identifier))
        return tok.getIdentifierInfo()->getName().contains("zo_");
    if (clang::tok::isStringLiteral(tok.getKind()) && tok.getLiteralData())
        return llvm::StringRef(tok.getLiteralData(), tok.getLength()).contains("zo_");
    return false;
}

struct t_scan_action : clang::PreprocessorFrontendAction {
    bool *found;

    explicit t_scan_action(bool *f) : found(f) {}
    void ExecuteAction() override {
        clang::Preprocessor &pp = getCompilerInstance().getPreprocessor();
        pp.EnterMainSourceFile();
        clang::Token tok;
        do {
            pp.Lex(tok);
            if (token_names_zo(tok)) {
                *found = true;
                return;
            }
        } while (tok.isNot(clang::tok::eof));
    }
};

struct t_scan_factory : clang::tooling::FrontendActionFactory {
    bool *found;

    explicit t_scan_factory(bool *f) : found(f) {}
    std::unique_ptr<clang::FrontendAction> create() override {
        return std::make_unique<t_scan_action>(found);
    }
};

} // namespace

// A unit the preprocessor fails on is parsed anyway, so that its error is
// told.
bool unit_names_zo(const clang::tooling::CompilationDatabase &db, const std::string &file) {
    clang::tooling::ClangTool tool(db, {file});
    add_check_flags(&tool, {});
    clang::IgnoringDiagConsumer quiet;
    tool.setDiagnosticConsumer(&quiet);
    bool found = false;
    t_scan_factory factory(&found);
    return tool.run(&factory) != 0 || found;
}
