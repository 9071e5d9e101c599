/* SPDX-License-Identifier: MIT */
// Formatting in tests: the text of zo_asprintf with descriptor 1 captured,
// either checked to be silent (a conversion that must draw no warning,
// its returned length checked too) or dropped.
#ifndef ZO_TEST_FORMAT_QUIET_H
#define ZO_TEST_FORMAT_QUIET_H

#include "capture.h"
#include "zo.h"

#include <gtest/gtest.h>
#include <string>

struct t_formatted {
    std::string text; // "<none>" when zo_asprintf gave none
    std::string said; // descriptor 1: the warnings
    int len;
};

template <typename... A> t_formatted format_said(const char *format, A... args) {
    char *s = nullptr;
    capture_start();
    int len = zo_asprintf(&s, format, args...);
    std::string said = bytes_on(capture_stop(), 1);
    std::string text = s ? s : "<none>";
    zo_strdel(&s);
    return t_formatted{text, said, len};
}

template <typename... A> std::string format_quiet(const char *format, A... args) {
    t_formatted f = format_said(format, args...);
    EXPECT_EQ(f.said, "") << format;
    EXPECT_EQ(f.len, (int)f.text.size()) << format;
    return f.text;
}

// The text alone, whatever the checks said about the format.
template <typename... A> std::string format_text(const char *format, A... args) {
    return format_said(format, args...).text;
}

#endif
