// SPDX-License-Identifier: MIT
// Padded fields that make a growing text move: what opens the field is
// stored by the move itself, so each road must give the whole field once,
// wherever the move falls (the frame's 256 bytes, the allocator's size
// classes), on either side, with zeros, into a fixed buffer cut anywhere,
// and into an owner that leaves its fresh room poisoned or refuses to grow.
#include "format_quiet.h"
#include "zo.hpp"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A block grown the way the text's contract says and no further: the text
// so far, then the piece; the rest of its room is '#' until written. It
// takes no block of more than limit bytes.
struct t_arena {
    std::vector<char> block;
    std::size_t limit;
    int moves;
};

char *arena_grow(void *owner, const char *data, std::size_t len, const t_text_piece *piece,
                 std::size_t cap) {
    t_arena *a = static_cast<t_arena *>(owner);
    if (cap > a->limit)
        return nullptr;
    std::vector<char> fresh(cap, '#');
    std::memcpy(fresh.data(), data, len);
    if (piece->n)
        std::memcpy(fresh.data() + len, piece->s, piece->n);
    std::memset(fresh.data() + len + piece->n, piece->c, piece->fill);
    a->block.swap(fresh);
    a->moves++;
    return a->block.data();
}

// The text of one call into an arena, or "failed" and its errno.
template <class... Args>
std::string into_arena(t_arena *a, const zo::format_string<Args...> &fmt, Args... args) {
    char frame[256];
    std::memset(frame, '#', sizeof frame);
    const t_fmt_arg held[] = {zo::detail::erase(args)..., t_fmt_arg{}};
    errno = 0;
    int len = zo_plan_call_grow(arena_grow, a, frame, sizeof frame, &fmt.call(), fmt.steps(), held);
    if (len < 0)
        return "failed, errno " + std::to_string(errno);
    return std::string(a->moves ? a->block.data() : frame, static_cast<std::size_t>(len));
}

// A field as the rule lays it out: spaces before or after head and body,
// or zeros between them.
enum e_side { RIGHT, LEFT, ZEROS };

struct t_kind {
    const char *format; // the prefix (%s), the field ('*' width), '|'
    const char *head;
    const char *body;
    e_side side;
    std::string (*plain)(const char *prefix, int width);
    std::string (*compiled)(const char *prefix, int width);
    t_c_call (*c)(const char *prefix, int width);
    int (*cut)(char *buf, std::size_t size, const char *prefix, int width);
    std::string (*arena)(t_arena *a, const char *prefix, int width);
};

void PrintTo(const t_kind &k, std::ostream *os) {
    *os << k.format;
}

std::string field_of(const t_kind &k, std::size_t width) {
    std::string text = std::string(k.head) + k.body;
    std::size_t missing = width > text.size() ? width - text.size() : 0;
    switch (k.side) {
    case RIGHT:
        return std::string(missing, ' ') + text;
    case LEFT:
        return text + std::string(missing, ' ');
    default:
        return k.head + std::string(missing, '0') + k.body;
    }
}

#define KIND(F, V, HEAD, BODY, SIDE)                                                               \
    t_kind {                                                                                       \
        F, HEAD, BODY, SIDE, [](const char *p, int w) { return zo::format(F, p, w, V); },          \
            [](const char *p, int w) { return zo::format(ZO_COMPILE(F), p, w, V); },               \
            [](const char *p, int w) { return c_call(F, p, w, V); },                               \
            [](char *buf, std::size_t size, const char *p, int w) {                                \
                return zo_snprintf(buf, size, F, p, w, V);                                         \
            },                                                                                     \
            [](t_arena *a, const char *p, int w) {                                                 \
                return into_arena<const char *, int, decltype(V)>(a, F, p, w, V);                  \
            }                                                                                      \
    }

const t_kind k_kinds[] = {
    KIND("%s%*d|", 42, "", "42", RIGHT),      KIND("%s%*d|", -42, "", "-42", RIGHT),
    KIND("%s%-*d|", -42, "", "-42", LEFT),    KIND("%s%0*d|", 42, "", "42", ZEROS),
    KIND("%s%0*d|", -42, "-", "42", ZEROS),   KIND("%s%*s|", "text", "", "text", RIGHT),
    KIND("%s%#*x|", 255, "", "0xff", RIGHT),  KIND("%s%-#*x|", 255, "", "0xff", LEFT),
    KIND("%s%#0*x|", 255, "0x", "ff", ZEROS),
};

// Where the text stands when the field starts, and how wide the field is:
// around the frame, the first blocks and the allocator's size classes.
const std::size_t k_prefixes[] = {0, 1, 200, 254, 255, 256, 1000, 1030, 4000};
const int k_widths[] = {0, 2, 100, 254, 255, 256, 257, 1000, 1031, 1032, 5000, 70000};

class GrownField : public ::testing::TestWithParam<t_kind> {};

TEST_P(GrownField, EveryRoadGivesTheWholeFieldOnce) {
    const t_kind &k = GetParam();
    for (std::size_t p : k_prefixes) {
        const std::string prefix(p, 'p');
        for (int w : k_widths) {
            const std::string want = prefix + field_of(k, static_cast<std::size_t>(w)) + "|";
            const std::string where = std::string(k.format) + " after " + std::to_string(p) +
                                      " bytes, width " + std::to_string(w);
            EXPECT_EQ(k.plain(prefix.c_str(), w), want) << where;
            EXPECT_EQ(k.compiled(prefix.c_str(), w), want) << where;
            t_c_call c = k.c(prefix.c_str(), w);
            EXPECT_EQ(c.text, want) << where;
            EXPECT_EQ(c.len, static_cast<int>(want.size())) << where;
            t_arena a = {{}, static_cast<std::size_t>(-1), 0};
            EXPECT_EQ(k.arena(&a, prefix.c_str(), w), want) << where;
        }
    }
}

// A fixed buffer keeps what fits of the field, cut in its lead, its text or
// past it, and says the whole length.
TEST_P(GrownField, FixedBufferKeepsWhatFits) {
    const t_kind &k = GetParam();
    for (std::size_t p : {std::size_t{0}, std::size_t{255}, std::size_t{1000}}) {
        const std::string prefix(p, 'p');
        for (int w : {3, 256, 1031, 5000}) {
            const std::string want = prefix + field_of(k, static_cast<std::size_t>(w)) + "|";
            for (std::size_t size : {std::size_t{1}, p + 1, p + 2, p + w / 2, want.size() - 1,
                                     want.size(), want.size() + 1}) {
                std::vector<char> buf(size + 1, '~');
                int len = k.cut(buf.data(), size, prefix.c_str(), w);
                EXPECT_EQ(len, static_cast<int>(want.size())) << k.format << " into " << size;
                EXPECT_EQ(std::string(buf.data()), want.substr(0, size - 1))
                    << k.format << " after " << p << " bytes, width " << w << ", into " << size;
                EXPECT_EQ(buf[size], '~') << "past the buffer, " << size;
            }
        }
    }
}

// An owner that cannot hold the field fails the call as a text too long for
// an int; one that can takes it, each byte once.
TEST_P(GrownField, OwnerThatCannotGrowFailsTheCall) {
    const t_kind &k = GetParam();
    for (std::size_t p : {std::size_t{0}, std::size_t{200}, std::size_t{500}}) {
        const std::string prefix(p, 'p');
        t_arena small = {{}, 600, 0};
        EXPECT_EQ(k.arena(&small, prefix.c_str(), 5000),
                  "failed, errno " + std::to_string(EOVERFLOW))
            << k.format << " after " << p;
        t_arena enough = {{}, 8192, 0};
        EXPECT_EQ(k.arena(&enough, prefix.c_str(), 5000), prefix + field_of(k, 5000) + "|")
            << k.format << " after " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GrownField, ::testing::ValuesIn(k_kinds));

} // namespace
