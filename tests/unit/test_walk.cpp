// SPDX-License-Identifier: MIT
// The one walk of a format: the events it yields, in order, with their
// offsets, for a handler that records them; the same at compile time.
#include "zo_judge.hpp"
#include "zo_walk.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// Writes each event as a word: L offset+length, T offset (I: takes an int),
// * offset, S offset letter (! with warnings), F offset, E offset.
struct t_recorder {
    std::string said;
    int stars = 0;

    bool stopped() const {
        return false;
    }
    void literal(size_t offset, size_t length) {
        said += "L" + std::to_string(offset) + "+" + std::to_string(length) + " ";
    }
    void tag(size_t offset, const t_fmt_tag &tag) {
        said += std::string(tag.takes_int ? "I" : "T") + std::to_string(offset) + " ";
    }
    int32_t star(size_t offset, const t_fmt_spec &) {
        said += "*" + std::to_string(offset) + " ";
        return ++stars;
    }
    void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w) {
        said += "S" + std::to_string(offset) + (s.letter ? std::string(1, s.letter) : "0") +
                (w.count ? "!" : "") + " ";
    }
    void fault(size_t offset, const t_fmt_spec &) {
        said += "F" + std::to_string(offset) + " ";
    }
    void end(size_t offset) {
        said += "E" + std::to_string(offset);
    }
};

std::string walked(const char *format) {
    t_recorder r;
    zo_spec_walk(format, &r);
    return r.said;
}

struct t_walk_case {
    const char *format;
    const char *events;
};

const t_walk_case k_walks[] = {
    {"",                       "E0"                   },
    {"abc",                    "L0+3 E3"              },
    {"a%db",                   "L0+1 S1d L3+1 E4"     },
    {"{red}x{ran}",            "T0 L5+1 I6 E11"       },
    {"{re{red}",               "L0+3 T3 E8"           }, // a '{' that is no tag starts a run
    {"%*.*s|",                 "*0 *0 S0s L5+1 E6"    },
    {"%#d%%",                  "S0d! S3% E5"          },
    {"x%-5",                   "L0+1 S10 E4"          }, // cut short, then the end
    {"a%99999999999d%d",       "L0+1 F1 "             }, // the fault ends the walk
    {"0123456789abcdefghij%d", "L0+20 S20d E22"       }, // a run past the short scan
    {"%lld%hhx %q",            "S0d S4x L8+1 S9q! E11"},
};

TEST(FmtWalk, EventsInOrderWithTheirOffsets) {
    for (const t_walk_case &c : k_walks)
        EXPECT_EQ(walked(c.format), c.events) << c.format;
}

// The '*' values the handler gives are the specification's, width first.
TEST(FmtWalk, StarValuesReachTheSpecification) {
    struct t_widths : t_recorder {
        int32_t width = 0, precision = 0;
        void spec(size_t, const t_fmt_spec &s, const t_fmt_warnings &) {
            width = s.width;
            precision = s.precision;
        }
    } h;
    zo_spec_walk("%*.*s", &h);
    EXPECT_EQ(h.width, 1);
    EXPECT_EQ(h.precision, 2);
}

// A handler that stops is asked before each step, and gets no end.
TEST(FmtWalk, StoppedHandlerEndsTheWalk) {
    struct t_two : t_recorder {
        int left = 2;
        bool stopped() const {
            return left == 0;
        }
        void literal(size_t offset, size_t length) {
            left--;
            t_recorder::literal(offset, length);
        }
    } h;
    zo_spec_walk("a%db%dc", &h);
    EXPECT_EQ(h.said, "L0+1 S1d L3+1 ");
}

// The walk runs while compiling: the judge is one of its handlers.
static_assert(zo_spec_judge_format("0123456789abcdefghij{red}%d%%").problem == ZO_PROBLEM_NONE);
static_assert(zo_spec_judge_format("0123456789abcdefghij{red}%d%").problem ==
              ZO_PROBLEM_ENDS_INSIDE);

} // namespace
