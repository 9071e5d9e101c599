/* SPDX-License-Identifier: MIT */
// The text and result of one C call with every write captured (zo_asprintf,
// or any call that may store a heap string), and on top of it the text
// alone, either checked to be silent (a conversion that must draw no
// warning) or whatever the checks said.
#ifndef ZO_TEST_FORMAT_QUIET_H
#define ZO_TEST_FORMAT_QUIET_H

#include "capture.h"
#include "zo.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

// What one C call gave.
struct t_c_call {
    int len;
    int err;          // errno after the call, 0 before it
    bool stored;      // the string was stored: a failed call leaves it alone
    std::string text; // the stored text, empty when none was stored
    std::vector<t_write> writes;
};

// The warnings a call said, all on descriptor 1.
inline std::string said(const t_c_call &call) {
    return bytes_on(call.writes, 1);
}

// Runs call(&s), a C call that stores a heap string in s or leaves s alone,
// or call() when it takes no place for a string (it stores nothing).
template <typename F> t_c_call c_run(F call) {
    char untouched = 'u';
    char *s = &untouched;
    capture_start();
    errno = 0;
    int len;
    if constexpr (std::is_invocable_v<F, char **>)
        len = call(&s);
    else
        len = call();
    int err = errno;
    t_c_call got{len, err, s != &untouched, "", capture_stop()};
    if (got.stored && s) {
        got.text = s;
        zo_strdel(&s);
    }
    return got;
}

template <typename... A> t_c_call c_call(const char *format, A... args) {
    return c_run([&](char **s) { return zo_asprintf(s, format, args...); });
}

template <typename... A> std::string format_quiet(const char *format, A... args) {
    t_c_call call = c_call(format, args...);
    EXPECT_TRUE(call.stored) << format;
    EXPECT_EQ(said(call), "") << format;
    EXPECT_EQ(call.len, (int)call.text.size()) << format;
    return call.text;
}

// The text alone, whatever the checks said about the format.
template <typename... A> std::string format_text(const char *format, A... args) {
    return c_call(format, args...).text;
}

#endif
