// Formatting in tests of conversions that must draw no warning: the text of
// zo_asprintf, checked against its returned length and a silent descriptor 1.
#ifndef ZO_TEST_FORMAT_QUIET_H
#define ZO_TEST_FORMAT_QUIET_H

#include "capture.h"
#include "zo.h"

#include <gtest/gtest.h>
#include <string>

template <typename... A> std::string format_quiet(const char *format, A... args) {
    char *s = nullptr;
    capture_start();
    int n = zo_asprintf(&s, format, args...);
    std::string said = bytes_on(capture_stop(), 1);
    EXPECT_EQ(said, "") << format;
    std::string text = s ? s : "<none>";
    EXPECT_EQ(n, (int)text.size()) << format;
    zo_strdel(&s);
    return text;
}

#endif
