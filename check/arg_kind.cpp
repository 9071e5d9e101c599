// SPDX-License-Identifier: MIT
// An argument's kind, from its type after the default promotions, mapped as
// zo.hpp maps a C++ type: integers by their size on the target (a long is
// 64-bit on LP64, 32-bit where long is), text, object pointers, the rest.
#include "check.h"

namespace {

// Pointers to char of either signedness, const or not, as zo.hpp takes them
// for text; other qualifications are plain object pointers.
bool is_text(clang::QualType pointee) {
    return !pointee.isVolatileQualified() && !pointee.isRestrictQualified() &&
           pointee->isCharType();
}

t_judge_arg integer_kind(const clang::ASTContext &ctx, clang::QualType type) {
    uint64_t bits = ctx.getTypeSize(type);
    if (bits <= 32)
        return t_judge_arg{ZO_ARGK_INT32, 0};
    if (bits == 64)
        return t_judge_arg{ZO_ARGK_INT64, 0};
    return t_judge_arg{ZO_ARGK_OTHER, 0};
}

} // namespace

t_judge_arg judge_arg_of(const clang::ASTContext &ctx, const clang::Expr *arg) {
    clang::QualType type = arg->getType().getCanonicalType();
    if (type->isIntegerType())
        return integer_kind(ctx, type);
    const auto *pointer = type->getAs<clang::PointerType>();
    if (!pointer || pointer->getPointeeType()->isFunctionType())
        return t_judge_arg{ZO_ARGK_OTHER, 0};
    if (is_text(pointer->getPointeeType()))
        return t_judge_arg{ZO_ARGK_STRING, 1};
    return t_judge_arg{ZO_ARGK_POINTER, 1};
}
