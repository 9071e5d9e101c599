// SPDX-License-Identifier: MIT
// The differential of ZO_COMPILE, included by the generated cases: each case
// is one format and its arguments, run through every zo.hpp function with the
// format as ZO_COMPILE makes it and as the default form takes it, and through
// the C road (zo_asprintf, zo_snprintf, zo_dprintf) with the same format and
// arguments. Results, errno and every byte of the caller's buffer must agree.
// Only the calls are templates; the comparisons (fuzz_compiled.cpp) are not,
// so that a case costs the compiler little more than its calls.
#ifndef FUZZ_COMPILED_HPP
#define FUZZ_COMPILED_HPP

#include "zo.h"
#include "zo.hpp"

#include <errno.h>
#include <iterator>
#include <stdint.h>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

struct t_compiled_run {
    int sink;                 // descriptor 1: the file that print, dprint and zo_dprintf write to
    unsigned long long lists; // argument lists checked, of all the formats
    unsigned long long calls;
    unsigned long long differences;
};

// The calls of a form: zo.hpp's functions, or the C road's for those it has
// (format: zo_asprintf, format_to_buffer: zo_snprintf, dprint: zo_dprintf).
enum t_compiled_call {
    CALL_FORMAT,
    CALL_FORMATTED_SIZE,
    CALL_FORMAT_TO_STRING, // format_to(back_inserter) after a text of its own
    CALL_FORMAT_TO_POINTER,
    CALL_DPRINT,
    CALL_PRINT,
    CALL_FORMAT_TO_BUFFER,
    CALL_FORMAT_TO_N,
};

// What one call gave: its result (or size), errno, how far its iterator
// moved from the buffer, and the text it returned.
struct t_compiled_result {
    long long n;
    int err;
    long long out;
    std::string text;
};

// One way of calling: self holds the format and the arguments, call makes
// one call of it (buf, size: the caller's buffer, for the calls that take one).
struct t_compiled_form {
    const char *name;
    const void *self;
    t_compiled_result (*call)(const void *self, int which, char *buf, long size, int fd);
};

// Checks the forms against the C road on one case (fuzz_compiled.cpp).
void fuzz_compiled_check(t_compiled_run *run, int id, const char *format,
                         const t_compiled_form &c_road, const t_compiled_form *forms, int count);

// Neither road sets it: errno must come back untouched unless a call fails.
enum { COMPILED_ERRNO_BEFORE = EDOM };

// The C road of a case: its format, read when it is called.
struct t_c_road {
    const char *format;
};

// An argument as the C road takes it: a view of a literal, as its text,
// which the literal terminates.
template <class T> const T &c_arg(const T &value) {
    return value;
}

inline const char *c_arg(std::string_view view) {
    return view.data();
}

template <class F, class... A>
t_compiled_result compiled_call(const F &fmt, int which, char *buf, long size, int fd, A... a) {
    t_compiled_result r = {0, COMPILED_ERRNO_BEFORE, 0, ""};
    std::size_t room = size < 0 ? 0 : static_cast<std::size_t>(size);
    errno = COMPILED_ERRNO_BEFORE;
    if constexpr (std::is_same_v<F, t_c_road>) {
        char *text = nullptr;
        switch (which) {
        case CALL_FORMAT:
            r.n = zo_asprintf(&text, fmt.format, c_arg(a)...);
            r.err = errno;
            if (r.n >= 0 && text)
                r.text.assign(text, static_cast<std::size_t>(r.n));
            zo_strdel(&text);
            break;
        case CALL_FORMAT_TO_BUFFER:
            r.n = zo_snprintf(buf, room, fmt.format, c_arg(a)...);
            r.err = errno;
            break;
        case CALL_DPRINT:
            r.n = zo_dprintf(fd, fmt.format, c_arg(a)...);
            r.err = errno;
            break;
        }
    } else {
        switch (which) {
        case CALL_FORMAT:
            r.text = zo::format(fmt, static_cast<A &&>(a)...);
            r.err = errno;
            break;
        case CALL_FORMATTED_SIZE:
            r.n = static_cast<long long>(zo::formatted_size(fmt, static_cast<A &&>(a)...));
            r.err = errno;
            break;
        case CALL_FORMAT_TO_STRING:
            r.text = "before:";
            zo::format_to(std::back_inserter(r.text), fmt, static_cast<A &&>(a)...);
            r.err = errno;
            break;
        case CALL_FORMAT_TO_POINTER:
            r.out = zo::format_to(buf, fmt, static_cast<A &&>(a)...) - buf;
            r.err = errno;
            break;
        case CALL_DPRINT:
            r.n = zo::dprint(fd, fmt, static_cast<A &&>(a)...);
            r.err = errno;
            break;
        case CALL_PRINT:
            r.n = zo::print(fmt, static_cast<A &&>(a)...);
            r.err = errno;
            break;
        case CALL_FORMAT_TO_BUFFER:
            r.n = zo::format_to_buffer(buf, room, fmt, static_cast<A &&>(a)...);
            r.err = errno;
            break;
        case CALL_FORMAT_TO_N: {
            auto to = zo::format_to_n(buf, size, fmt, static_cast<A &&>(a)...);
            r.err = errno;
            r.n = static_cast<long long>(to.size);
            r.out = to.out - buf;
            break;
        }
        }
    }
    return r;
}

// A form with the case's arguments.
template <class F, class... A> struct t_bound {
    const F *fmt;
    std::tuple<A...> args;

    static t_compiled_result call(const void *self, int which, char *buf, long size, int fd) {
        const t_bound &b = *static_cast<const t_bound *>(self);
        return std::apply([&](A... a) { return compiled_call(*b.fmt, which, buf, size, fd, a...); },
                          b.args);
    }
};

// One case, written by the generator as
//   fuzz_compiled_case(run, id, "format", ZO_COMPILE("format"), "format", args...)
// so that the default form's format_string is checked at the call too.
template <class C, class... A>
[[gnu::noinline]] void fuzz_compiled_case(t_compiled_run *run, int id, const char *format,
                                          C compiled, zo::format_string<A...> plain, A &&...args) {
    t_c_road c = {format};
    t_bound<t_c_road, A...> c_bound = {&c, {args...}};
    t_bound<C, A...> compiled_bound = {&compiled, {args...}};
    t_bound<zo::format_string<A...>, A...> plain_bound = {&plain, {args...}};
    const t_compiled_form c_road = {"the C road", &c_bound, c_bound.call};
    const t_compiled_form forms[] = {
        {"ZO_COMPILE",       &compiled_bound, compiled_bound.call},
        {"the default form", &plain_bound,    plain_bound.call   },
    };
    fuzz_compiled_check(run, id, format, c_road, forms, 2);
}

#endif
