// SPDX-License-Identifier: MIT
// The functions whose calls are checked: the zo_printf family by name, and
// any function marked ZO_FORMAT(fmt_index, first_arg), by its annotation.
#include "check.h"

#include <clang/AST/Attr.h>
#include <clang/AST/DeclCXX.h>

#include <stdlib.h>
#include <string.h>

namespace {

typedef struct s_family_row {
    const char *name;
    t_format_place place;
} t_family_row;

// zo.h's functions that take a format; zo_usage's synopsis is one.
const t_family_row g_family[] = {
    {"zo_printf",    {1, 2}},
    {"zo_dprintf",   {2, 3}},
    {"zo_asprintf",  {2, 3}},
    {"zo_snprintf",  {3, 4}},
    {"zo_usage",     {1, 2}},
    {"zo_vprintf",   {1, 0}},
    {"zo_vdprintf",  {2, 0}},
    {"zo_vasprintf", {2, 0}},
    {"zo_vsnprintf", {3, 0}},
};

// The family lives at file scope (extern "C" in C++), never in a class.
bool is_global(const clang::FunctionDecl *fd) {
    return fd->getDeclContext()->getRedeclContext()->isTranslationUnit();
}

bool family_place(const clang::FunctionDecl *fd, t_format_place *place) {
    const clang::IdentifierInfo *id = fd->getIdentifier();
    if (!id || !is_global(fd))
        return false;
    llvm::StringRef name = id->getName();
    if (!name.startswith("zo_"))
        return false;
    for (const t_family_row &row : g_family)
        if (name == row.name) {
            *place = row.place;
            return true;
        }
    return false;
}

// "zo_format <fmt_index> <first_arg>", as ZO_FORMAT in zo.h writes it.
bool read_annotation(llvm::StringRef text, t_format_place *place) {
    const char prefix[] = "zo_format ";
    if (!text.startswith(prefix))
        return false;
    std::string rest = text.drop_front(sizeof prefix - 1).str();
    char *end = nullptr;
    unsigned long format = strtoul(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != ' ')
        return false;
    const char *second = end + 1;
    unsigned long first = strtoul(second, &end, 10);
    if (end == second || *end != '\0' || format == 0 || (first != 0 && first <= format))
        return false;
    place->format = static_cast<unsigned>(format);
    place->first = static_cast<unsigned>(first);
    return true;
}

// The indices count the implicit object of a member function, as GCC's
// format attribute does; a call's arguments do not hold it. False when the
// mark names the object itself as the format.
bool drop_implicit_object(const clang::FunctionDecl *fd, t_format_place *place) {
    const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(fd);
    if (!method || method->isStatic())
        return true;
    if (place->format < 2)
        return false;
    place->format--;
    if (place->first > 0)
        place->first--;
    return true;
}

bool marked_place(const clang::FunctionDecl *fd, t_format_place *place) {
    for (const clang::FunctionDecl *decl : fd->redecls())
        for (const clang::AnnotateAttr *attr : decl->specific_attrs<clang::AnnotateAttr>())
            if (read_annotation(attr->getAnnotation(), place))
                return drop_implicit_object(fd, place) && place->format <= fd->getNumParams();
    return false;
}

} // namespace

bool format_place_of(const clang::FunctionDecl *fd, t_format_place *place) {
    return family_place(fd, place) || marked_place(fd, place);
}
