// SPDX-License-Identifier: MIT
// The literals a format argument may be. The shapes are those printf's own
// checks in Clang follow: a literal, a constant initialised from one, both
// arms of a conditional (only the taken one when the condition is known), a
// constant offset into a literal (as "%d" + 1 or &"%d"[1]), the argument
// of a function marked format_arg (as gettext is), and __func__, whose name
// is a literal too.
#include "check.h"

#include <clang/AST/Attr.h>

namespace {

// A constant that refers to itself, through its own initialiser, stops here;
// and an offset is never far enough from 0 that a sum of them overflows.
const int MOST_STEPS = 32;

// What stays the same through one walk; the offset, the constant and the steps change from call to
// call and are passed beside it.
typedef struct s_follow {
    const clang::ASTContext *ctx;
    std::vector<t_piece> *pieces;
    t_not_pieces *not_pieces;
} t_follow;

// Declared early because the helpers below and follow call each other.
void follow(const t_follow &f, const clang::Expr *e, int64_t offset, const clang::DeclRefExpr *via,
            int steps);

bool constant_int(const clang::ASTContext &ctx, const clang::Expr *e, int64_t *value) {
    clang::Expr::EvalResult result;
    // Clang's evaluator must not be given an expression that still depends on a template
    // parameter, so that test comes first.
    if (e->isValueDependent() || !e->EvaluateAsInt(result, ctx) || result.HasSideEffects)
        return false;
    const llvm::APSInt &n = result.Val.getInt();
    // At most 48 signed bits keeps a value within 2^47 of 0; even one for each step allowed adds
    // up to far less than an int64_t holds.
    if (n.getMinSignedBits() > 48)
        return false;
    *value = n.getExtValue();
    return true;
}

void follow_literal(const t_follow &f, const clang::StringLiteral *literal, int64_t offset,
                    const clang::DeclRefExpr *via, const clang::Expr *as_written) {
    // Wide literals are no char format. An offset equal to the length is still inside, at the
    // closing null: "%d" + 2 is an empty format, "%d" + 3 is outside. The sign is tested before
    // the cast, which would turn a negative offset into a huge one.
    if (literal->getCharByteWidth() != 1)
        f.not_pieces->others.push_back(as_written);
    else if (offset < 0 || static_cast<uint64_t>(offset) > literal->getByteLength())
        f.not_pieces->outside.push_back(as_written);
    else
        f.pieces->push_back(t_piece{literal, static_cast<size_t>(offset), via});
}

// A constant's initialiser, a literal in braces included.
const clang::Expr *constant_init(const clang::ASTContext &ctx, const clang::DeclRefExpr *ref) {
    const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    // The variable itself must be const: a plain const char *p can be pointed elsewhere later. A
    // parameter's initialiser is only its default argument, which a call may replace.
    if (!var || llvm::isa<clang::ParmVarDecl>(var) || !var->getType().isConstant(ctx))
        return nullptr;
    const clang::Expr *init = var->getAnyInitializer();
    // The initialiser may be null, hence the _or_null cast. Braces count only when they hold a
    // string for the whole array, as in const char a[] = {"%d"}.
    if (const auto *list = llvm::dyn_cast_or_null<clang::InitListExpr>(init))
        init = list->isStringLiteralInit() ? list->getInit(0) : nullptr;
    return init;
}

void follow_conditional(const t_follow &f, const clang::AbstractConditionalOperator *c,
                        int64_t offset, const clang::DeclRefExpr *via, int steps) {
    bool taken = false;
    bool known = !c->getCond()->isValueDependent() &&
                 c->getCond()->EvaluateAsBooleanCondition(taken, *f.ctx);
    const clang::Expr *yes = c->getTrueExpr();
    // In the GNU form a ?: b the condition is also the first arm, so the walk goes to the
    // expression as written rather than to the placeholder for its value.
    if (const auto *binary = llvm::dyn_cast<clang::BinaryConditionalOperator>(c))
        yes = binary->getCommon();
    // With an unknown condition both arms are followed, so one argument may yield several pieces;
    // 1 ? "%d" : "%s" yields only "%d".
    if (!known || taken)
        follow(f, yes, offset, via, steps);
    if (!known || !taken)
        follow(f, c->getFalseExpr(), offset, via, steps);
}

// A pointer and a constant integer, either way round for +.
bool follow_offset(const t_follow &f, const clang::BinaryOperator *op, int64_t offset,
                   const clang::DeclRefExpr *via, int steps) {
    // False means that nothing was followed or recorded, and the caller then files the whole
    // expression; the two helpers below keep the same rule.
    if (op->getOpcode() != clang::BO_Add && op->getOpcode() != clang::BO_Sub)
        return false;
    const clang::Expr *pointer = op->getLHS();
    const clang::Expr *count = op->getRHS();
    if (op->getOpcode() == clang::BO_Add && !pointer->getType()->isPointerType())
        std::swap(pointer, count);
    int64_t value = 0;
    if (!pointer->getType()->isPointerType() || !constant_int(*f.ctx, count, &value))
        return false;
    // Offsets add up from the outside in and may pass below 0 on the way: "%d %s" + 4 - 1 goes to
    // -1, then to 3, where "%s" starts. Only the literal judges the sum.
    follow(f, pointer, op->getOpcode() == clang::BO_Add ? offset + value : offset - value, via,
           steps);
    return true;
}

bool follow_address(const t_follow &f, const clang::UnaryOperator *op, int64_t offset,
                    const clang::DeclRefExpr *via, int steps) {
    const auto *index =
        op->getOpcode() == clang::UO_AddrOf
            ? llvm::dyn_cast<clang::ArraySubscriptExpr>(op->getSubExpr()->IgnoreParens())
            : nullptr;
    int64_t value = 0;
    if (!index || !constant_int(*f.ctx, index->getIdx(), &value))
        return false;
    // &base[i] is base + i, so the walk goes on at the base, which may itself be a constant or a
    // conditional.
    follow(f, index->getBase(), offset + value, via, steps);
    return true;
}

bool follow_format_arg(const t_follow &f, const clang::CallExpr *call, int64_t offset,
                       const clang::DeclRefExpr *via, int steps) {
    // A call through a function pointer has no direct callee, and so no attribute to go by.
    const clang::FunctionDecl *fd = call->getDirectCallee();
    const clang::FormatArgAttr *attr = fd ? fd->getAttr<clang::FormatArgAttr>() : nullptr;
    if (!attr)
        return false;
    unsigned at = attr->getFormatIdx().getASTIndex();
    // A call may pass fewer arguments than the attribute's index asks for.
    if (at >= call->getNumArgs())
        return false;
    follow(f, call->getArg(at), offset, via, steps);
    return true;
}

bool is_null(const clang::ASTContext &ctx, const clang::Expr *e) {
    return !e->isValueDependent() &&
           e->isNullPointerConstant(const_cast<clang::ASTContext &>(ctx),
                                    clang::Expr::NPC_ValueDependentIsNotNull);
}

// Each path ends in one entry, in pieces or in a list of not_pieces. Casts and parentheses are
// skipped for the tests, but the expression is filed as written.
void follow(const t_follow &f, const clang::Expr *written, int64_t offset,
            const clang::DeclRefExpr *via, int steps) {
    const clang::Expr *e = written->IgnoreParenCasts();
    if (steps > MOST_STEPS) {
        f.not_pieces->others.push_back(written);
    } else if (is_null(*f.ctx, e) && offset == 0) {
        f.not_pieces->nulls.push_back(written);
    } else if (const auto *literal = llvm::dyn_cast<clang::StringLiteral>(e)) {
        follow_literal(f, literal, offset, via, written);
    } else if (const auto *name = llvm::dyn_cast<clang::PredefinedExpr>(e)) {
        // Inside a template the function's name may not be settled yet, and there is then no
        // literal.
        if (name->getFunctionName())
            follow_literal(f, name->getFunctionName(), offset, via, written);
        else
            f.not_pieces->others.push_back(written);
    } else if (const auto *opaque = llvm::dyn_cast<clang::OpaqueValueExpr>(e)) {
        if (opaque->getSourceExpr())
            follow(f, opaque->getSourceExpr(), offset, via, steps + 1);
        else
            f.not_pieces->others.push_back(written);
    } else if (const auto *c = llvm::dyn_cast<clang::AbstractConditionalOperator>(e)) {
        follow_conditional(f, c, offset, via, steps + 1);
    } else if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
        const clang::Expr *init = constant_init(*f.ctx, ref);
        // via keeps the first constant met, the one the call names: if q is initialised from p and
        // p from "%d", the piece carries q.
        if (init)
            follow(f, init, offset, via ? via : ref, steps + 1);
        else
            f.not_pieces->others.push_back(written);
    } else if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e)) {
        // The helper has recorded nothing when it returns false, so the expression is filed here,
        // once.
        if (!follow_offset(f, op, offset, via, steps + 1))
            f.not_pieces->others.push_back(written);
    } else if (const auto *op = llvm::dyn_cast<clang::UnaryOperator>(e)) {
        if (!follow_address(f, op, offset, via, steps + 1))
            f.not_pieces->others.push_back(written);
    } else if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e)) {
        if (!follow_format_arg(f, call, offset, via, steps + 1))
            f.not_pieces->others.push_back(written);
    } else {
        f.not_pieces->others.push_back(written);
    }
}

} // namespace

void format_pieces(const clang::ASTContext &ctx, const clang::Expr *format,
                   std::vector<t_piece> *pieces, t_not_pieces *not_pieces) {
    // Found entries are added to the caller's lists, which are not emptied first.
    t_follow f = {&ctx, pieces, not_pieces};
    follow(f, format, 0, nullptr, 0);
}
