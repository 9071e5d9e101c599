// SPDX-License-Identifier: MIT
// Started by the NO_COLOR tests like color_probe.c: zo.hpp's calls, which
// replay a plan made while compiling, one line each with their text and
// length, in the default form and with ZO_COMPILE, whose steps hold each
// tag's sequence; then the same once the variable has been flipped.
#include "zo.hpp"

#include <cstdlib>
#include <string>

// Two tags, {ran} with its argument 3, then %d of 7: "ab7" without colour.
#define PROBE_FORMAT "{red}a{ran}b{eoc}%d"

template <class Format> static void probe_all(Format format) {
    zo::print("print|");
    zo::print("|%d\n", zo::print(format, 3, 7));
    std::string s = zo::format(format, 3, 7);
    zo::print("format|%s|%lu\n", s, s.size());
    char buf[64];
    int n = zo::format_to_buffer(buf, sizeof buf, format, 3, 7);
    zo::print("format_to_buffer|%s|%d\n", buf, n);
    char *end = zo::format_to(buf, format, 3, 7);
    zo::print("format_to|%s|%d\n", std::string(buf, end), static_cast<int>(end - buf));
    zo::print("formatted_size|%lu\n", zo::formatted_size(format, 3, 7));
}

static void probe_both() {
    probe_all(zo::format_string<int, int>(PROBE_FORMAT));
    probe_all(ZO_COMPILE(PROBE_FORMAT));
}

int main() {
    probe_both();
    if (std::getenv("NO_COLOR"))
        unsetenv("NO_COLOR");
    else
        setenv("NO_COLOR", "1", 1);
    zo::print("flipped\n");
    probe_both();
    return 0;
}
