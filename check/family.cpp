// SPDX-License-Identifier: MIT
// The functions whose calls are checked: the zo_printf family by name, and
// any function marked ZO_FORMAT(fmt_index, first_arg), by its annotation;
// and what is wrong with a mark GCC would refuse in its format attribute.
#include "check.h"

#include <clang/AST/Attr.h>
#include <clang/AST/DeclCXX.h>

#include <limits.h>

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

const char g_mark[] = "zo_format";

// A count as the mark writes it: digits only, at most INT_MAX.
bool read_index(const char **at, unsigned *value) {
    const char *p = *at;
    uint64_t n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if ((n = n * 10 + static_cast<unsigned>(*p - '0')) > INT_MAX)
            return false;
    if (p == *at)
        return false;
    *value = static_cast<unsigned>(n);
    *at = p;
    return true;
}

// "zo_format <fmt_index> <first_arg>", as ZO_FORMAT in zo.h writes it.
bool read_annotation(llvm::StringRef text, t_format_place *place) {
    std::string words = text.str();
    const char *at = words.c_str() + sizeof g_mark - 1;
    if (!text.startswith(g_mark) || *at++ != ' ' || !read_index(&at, &place->format) ||
        *at++ != ' ' || !read_index(&at, &place->first))
        return false;
    return *at == '\0';
}

bool has_object(const clang::FunctionDecl *fd) {
    const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(fd);
    return method && !method->isStatic();
}

// The indices count the implicit object of a member function, as GCC's
// format attribute does; a call's arguments do not hold it.
void drop_implicit_object(const clang::FunctionDecl *fd, t_format_place *place) {
    if (!has_object(fd))
        return;
    place->format--;
    if (place->first > 0)
        place->first--;
}

bool is_char_pointer(clang::QualType type) {
    const auto *pointer = type.getCanonicalType()->getAs<clang::PointerType>();
    return pointer && pointer->getPointeeType()->isCharType() &&
           !pointer->getPointeeType().isVolatileQualified();
}

std::string text_of(unsigned n) {
    return std::to_string(n);
}

// What GCC's format attribute refuses too: indices out of range, a format
// that is not text, arguments that are not the '...'.
std::string place_problem(const clang::FunctionDecl *fd, t_format_place place) {
    unsigned object = has_object(fd) ? 1 : 0;
    unsigned count = fd->getNumParams() + object;
    std::string mark = "ZO_FORMAT(" + text_of(place.format) + ", " + text_of(place.first) + "): ";
    if (object && place.format == 1)
        return mark + "parameter 1 is the implicit object, not the format";
    if (place.format == 0 || place.format > count)
        return mark + "the format's index is out of range: the function has " + text_of(count) +
               " parameters" + (object ? ", the implicit object counted" : "");
    clang::QualType format = fd->getParamDecl(place.format - 1 - object)->getType();
    if (!format->isDependentType() && !is_char_pointer(format))
        return mark + "parameter " + text_of(place.format) + " is not a 'const char *' (" +
               format.getAsString() + ")";
    if (place.first == 0)
        return "";
    if (!fd->isVariadic())
        return mark + "the function takes no '...'; mark a va_list form with 0";
    if (place.first != count + 1)
        return mark + "the first argument is the '...', parameter " + text_of(count + 1);
    return "";
}

bool marked_place(const clang::FunctionDecl *fd, t_format_place *place) {
    for (const clang::FunctionDecl *decl : fd->redecls())
        for (const clang::AnnotateAttr *attr : decl->specific_attrs<clang::AnnotateAttr>())
            if (is_mark(attr) && read_annotation(attr->getAnnotation(), place) &&
                place_problem(fd, *place).empty()) {
                drop_implicit_object(fd, place);
                return true;
            }
    return false;
}

} // namespace

bool format_place_of(const clang::FunctionDecl *fd, t_format_place *place) {
    return family_place(fd, place) || marked_place(fd, place);
}

bool is_mark(const clang::AnnotateAttr *attr) {
    llvm::StringRef text = attr->getAnnotation();
    return text.startswith(g_mark) &&
           (text.size() == sizeof g_mark - 1 || text[sizeof g_mark - 1] == ' ');
}

std::string mark_problem(const clang::FunctionDecl *fd, const clang::AnnotateAttr *attr) {
    t_format_place place = {0, 0};
    if (!read_annotation(attr->getAnnotation(), &place))
        return "the ZO_FORMAT mark does not read as two indices: '" + attr->getAnnotation().str() +
               "'; it takes the format's parameter (from 1) and the first argument's (or 0)";
    return place_problem(fd, place);
}
