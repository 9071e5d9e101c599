// SPDX-License-Identifier: MIT
// The end of a run of ordinary characters, found by each search the walk
// can take (the portable one, and the vector one where it is built): both
// against the definition, byte by byte, at every alignment, and up to the
// last byte of a page that is followed by none.
#include "zo.h"
#include "zo_spec.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The definition: the first character at or after s that stops the run.
const char *defined_end(const char *s) {
    while (!zo_spec_stops_run(s))
        s++;
    return s;
}

const char *portable_end(const char *s) {
    t_spec_scan scan = {nullptr, nullptr, 0, nullptr};
    return zo_spec_run_end_portable(s, &scan);
}

// The walk's own road to the search this build takes.
const char *walked_end(const char *s) {
    t_spec_scan scan = {nullptr, nullptr, 0, nullptr};
    return s + zo_spec_long_run_len(s, &scan);
}

#ifdef ZO_SPEC_VECTOR_SEARCH
const char *vector_end(const char *s) {
    return zo_spec_run_end_vector(s, nullptr);
}
#endif

// Every search this build has, by name, for the messages.
struct t_search {
    const char *name;
    const char *(*end)(const char *);
};

std::vector<t_search> searches() {
    std::vector<t_search> all = {
        {"portable", portable_end},
        {"walk",     walked_end  }
    };
#ifdef ZO_SPEC_VECTOR_SEARCH
    if (zo_spec_has_vector_search())
        all.push_back({"vector", vector_end});
#endif
    return all;
}

// Texts whose stops fall before, on and after the edges of 16-, 32- and
// 64-byte blocks: a '{' that may begin a tag ("{r"), one that cannot ("{x",
// "{%", "{{"), a '%', bytes past 127 that share the stops' low four bits,
// and the terminator alone.
std::vector<std::string> texts() {
    static const char *const stops[] = {"%", "{r", "{x", "{%", "{{", "{", "\xa5\xfb\x80{e", ""};
    std::vector<std::string> all;
    for (size_t at = 0; at < 140; at += (at < 70 ? 1 : 7))
        for (const char *stop : stops)
            all.push_back(std::string(at, 'a') + stop + "tail");
    all.push_back(std::string(3000, 'z') + "{\"id\": 1} {red}");
    return all;
}

TEST(FmtRuns, EverySearchEndsWhereTheDefinitionDoes) {
    // One buffer, so that each text can start at every offset of a block.
    alignas(64) char buf[4096 + 64];
    for (const std::string &text : texts())
        for (size_t shift = 0; shift < 64; shift++) {
            // Stops before the start play no part.
            memset(buf, '%', shift);
            memcpy(buf + shift, text.c_str(), text.size() + 1);
            const char *s = buf + shift;
            for (const t_search &search : searches())
                ASSERT_EQ(search.end(s) - s, defined_end(s) - s)
                    << search.name << " on \"" << text << "\" from offset " << shift;
        }
}

#ifdef ZO_SPEC_VECTOR_SEARCH
// The vector search stores the run as it passes over it, into the room a
// handler offers: only bytes of the run, only inside the room, each where it
// belongs, and the end found as without a room.
TEST(FmtRuns, TheVectorSearchStoresOnlyTheRunInsideItsRoom) {
    if (!zo_spec_has_vector_search())
        GTEST_SKIP() << "no AVX2 here";
    static const size_t rooms[] = {0, 1, 31, 32, 33, 63, 64, 65, 95, 96, 200, 5000};
    alignas(64) char buf[4096 + 64];
    static char to[5000 + 64];
    for (const std::string &text : texts())
        for (size_t shift = 0; shift < 64; shift += 5)
            for (size_t room : rooms) {
                memset(buf, 'a', shift);
                memcpy(buf + shift, text.c_str(), text.size() + 1);
                const char *s = buf + shift;
                memset(to, '#', sizeof to);
                t_spec_copy copy = {to + 1, room, 0, 0, 0};
                const char *end = zo_spec_run_end_vector(s, &copy);
                ASSERT_EQ(end, defined_end(s)) << text << " from offset " << shift;
                ASSERT_LE(copy.from, copy.upto);
                ASSERT_LE(copy.upto, room);
                ASSERT_LE(copy.upto, (size_t)(end - s));
                for (size_t i = 0; i < sizeof to; i++) {
                    bool stored = i >= 1 + copy.from && i < 1 + copy.upto;
                    ASSERT_EQ(to[i], stored ? s[i - 1] : '#')
                        << "byte " << i << " of room " << room << " for " << text << " from offset "
                        << shift << ", stored [" << copy.from << ", " << copy.upto << ")";
                }
                // A run long enough to fill the room stores most of it.
                if ((size_t)(end - s) >= room + 64 && room >= 96) {
                    ASSERT_GT(copy.upto, room - 64) << text << ", room " << room;
                }
            }
}
#endif

// A long literal into buffers of every size around the blocks the search
// stores: what fits, terminated, and not a byte past the terminator.
TEST(FmtRuns, ALongLiteralFillsAFixedBufferExactly) {
    std::string text;
    for (int i = 0; text.size() < 700; i++)
        text += "line " + std::to_string(i) + " {x} of text; ";
    for (size_t lead = 0; lead < 40; lead += 13)
        for (size_t size = 0; size < 720; size += (size < 140 ? 1 : 17)) {
            std::string format = std::string(lead, 'z') + text;
            std::vector<char> out(size + 64, '#');
            int n = zo_snprintf(size ? out.data() : nullptr, size, format.c_str());
            ASSERT_EQ(n, (int)format.size());
            size_t kept = size ? std::min(size - 1, format.size()) : 0;
            ASSERT_EQ(std::string(out.data(), kept), format.substr(0, kept)) << "size " << size;
            for (size_t i = kept + (size ? 1 : 0); i < out.size(); i++)
                ASSERT_EQ(out[i], '#') << "byte " << i << " written, size " << size;
            if (size) {
                ASSERT_EQ(out[kept], '\0');
            }
        }
}

// A format that ends on the last byte of a page, with no page after it: no
// search reads past the block that holds the terminator.
TEST(FmtRuns, NoSearchReadsIntoTheNextPage) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    char *map =
        (char *)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
    for (size_t len = 0; len < 200; len++) {
        char *s = map + page - 1 - len;
        memset(s, 'a', len);
        s[len] = '\0';
        if (len > 2)
            s[len - 2] = '{'; // a '{' whose next byte begins no tag
        for (const t_search &search : searches())
            ASSERT_EQ(search.end(s) - s, (ptrdiff_t)len) << search.name << ", length " << len;
    }
    munmap(map, 2 * page);
}

// A '{' that begins no tag starts a run, or stands in a long one, which the
// long search reads; a short run stops at it (a tag may follow).
TEST(FmtRuns, BracesThatBeginNoTagStayInTheirRun) {
    struct t_runs {
        std::string said;
        bool stopped() const {
            return false;
        }
        void literal(size_t offset, size_t length) {
            said += "L" + std::to_string(offset) + "+" + std::to_string(length) + " ";
        }
        void tag(size_t offset, const t_fmt_tag &) {
            said += "T" + std::to_string(offset) + " ";
        }
        int32_t star(size_t, const t_fmt_spec &) {
            return 0;
        }
        void spec(size_t offset, const t_fmt_spec &, const t_fmt_warnings &) {
            said += "S" + std::to_string(offset) + " ";
        }
        void fault(size_t, const t_fmt_spec &) {}
        void end(size_t offset) {
            said += "E" + std::to_string(offset);
        }
    };
    static const struct {
        const char *format, *events;
    } cases[] = {
        {"{",                                          "L0+1 E1"        },
        {"{\"id\": 7, \"on\": 12} {\"id\": 8}",        "L0+29 E29"      },
        {"a{{red}",                                    "L0+1 L1+1 T2 E7"},
        {"{%d{",                                       "L0+1 S1 L3+1 E4"},
        {"{rex}{red}",                                 "L0+5 T5 E10"    },
        {"0123456789abcdefghij{x}0123456789{ab}{eoc}", "L0+37 T37 E42"  },
    };
    for (const auto &c : cases) {
        t_runs h;
        zo_spec_walk(c.format, &h);
        EXPECT_EQ(h.said, c.events) << c.format;
    }
}

} // namespace
