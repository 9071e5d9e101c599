// SPDX-License-Identifier: MIT
// Every engine call gives back all it allocated: the blocks alive are the same
// before and after each call once the caller has released what it owns. The
// paths that fail (EOVERFLOW, no record) and those that warn are included.
#include "heap_count.h"
#include "zo_format.h"

#include <cctype>
#include <cstdarg>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Runs a table of engine calls and compares the counted heap before and after them. Each entry of
// the table is a function that calls one of the helpers below; a helper makes the engine allocate,
// then releases what came back to it, so a block left over shows as a difference. The fixture
// opens g_devnull for each case and turns descriptor 1 to it while the heap is measured, and
// dprintf_devnull writes to the same descriptor. The last test checks the counters themselves
// against one known allocation.
int g_devnull = -1;

template <typename... A> void asprintf_and_release(const char *format, A... args) {
    char *s = nullptr;
    zo_asprintf(&s, format, args...);
    zo_strdel(&s);
}

template <typename... A> void dprintf_devnull(const char *format, A... args) {
    zo_dprintf(g_devnull, format, args...);
}

// The variadic form is here only to build the va_list that the parser reads. The record outlives
// va_end and belongs to the caller.
t_fmt *parse(const char **cursor, ...) {
    va_list ap;
    va_start(ap, cursor);
    t_fmt *r = zo_printf_parse(cursor, &ap);
    va_end(ap);
    return r;
}

// 3 and 4 are there for formats with stars, such as "*.*d"; the others leave them unread, which
// varargs allow. Without a record, zo_memdel gets the address of a null pointer.
void parse_and_release(const char *text) {
    t_fmt *r = parse(&text, 3, 4);
    zo_memdel((void **)&r);
}

// zo_transform's text is the caller's, and so is the record.
char *transform(const char *text, ...) {
    va_list ap;
    va_start(ap, text);
    t_fmt *r = zo_printf_parse(&text, &ap);
    // The parser and zo_transform share one va_list by address, so the value is read from where
    // the parser stopped: "#20x" has no star, and 255 is left for this step.
    char *converted = zo_transform(r, &ap);
    va_end(ap);
    zo_memdel((void **)&r);
    return converted;
}

// zo_fmtcalc replaces the result and leaves the old one to its caller.
void fmtcalc(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    char *old = zo_strdup("before");
    char *result = old;
    zo_fmtcalc(&result, &format, &ap);
    va_end(ap);
    // The result may still be the old text when the call fails. Without this comparison that block
    // would be freed twice.
    if (result != old)
        zo_strdel(&result);
    zo_strdel(&old);
}

void color(const char *tag, ...) {
    va_list ap;
    va_start(ap, tag);
    char *old = zo_strdup("x");
    char *result = old;
    zo_printf_color(&result, &tag, &ap);
    va_end(ap);
    if (result != old)
        zo_strdel(&result);
    zo_strdel(&old);
}

// 1 << 20 is 1048576 characters. It is built before the tests start, so its own storage stays
// outside the measured span.
const std::string g_long_literal(1 << 20, 'a');

// The call is a plain function pointer, so the lambdas in the table must capture nothing.
struct t_leak_case {
    const char *name;
    void (*call)();
};

const t_leak_case g_cases[] = {
    {"log line",
     [] { asprintf_and_release("==%i== received %i bytes: [%s]\n", 512, 8, "bonjour"); }           },
    {"log line to a descriptor",       [] { dprintf_devnull("==%i== [%s]\n", 512, "bonjour"); }    },
    {"empty format",                   [] { asprintf_and_release(""); }                            },
    {"every conversion",
     [] {
         asprintf_and_release("%d %i %u %o %x %X %b %s %c %p %lu %llx %D %U %O %C %S", -1, 2, 3u,
                              8u, 255u, 255u, 5u, "s", 'c', 0u, 1ull, 2ull, 4, 5ull, 6ull, 'C',
                              "S");
     }                                                                                             },
    {"null string and zero character", [] { asprintf_and_release("%s%c%3c", (char *)0, 0, 0); }    },
    {"padding and alternate forms",
     [] {
         // The last arguments feed the stars in order: -4 is the width for the value 1, and 2 is
         // the precision for "hello".
         asprintf_and_release("%#08x|%-#8x|%#o|%05d|%-6d|%05s|%*d|%.*s", 255u, 255u, 8u, -42, 7,
                              "-ab", -4, 1, 2, "hello");
     }                                                                                             },
    {"warnings and literals",
     [] { dprintf_devnull("%#d %+u %-05s %hs %Q %% %5% %f", 1, 2u, "a", "b"); }                    },
    {"cut short",                      [] { asprintf_and_release("abc%-5"); }                      },
    {"colour tags and stray braces",   [] { asprintf_and_release("{red}{ran}{x{re}{eoc}{", -1); }  },
    {"width past INT_MAX fails",       [] { asprintf_and_release("%d%99999999999d", 1, 2); }       },
    {"precision past INT_MAX fails",   [] { dprintf_devnull("ab%.99999999999s", "x"); }            },
    {"a megabyte of literal text",     [] { asprintf_and_release(g_long_literal.c_str()); }        },
    {"a field two million wide",       [] { asprintf_and_release("%2000000d|%-2000000s", 1, "s"); }},
    {"parser record",                  [] { parse_and_release("-#08.3lx"); }                       },
    {"parser with star arguments",     [] { parse_and_release("*.*d"); }                           },
    {"parser without a record",        [] { parse_and_release("99999999999d"); }                   },
    {"transform",
     [] {
         char *s = transform("#20x", 255u);
         zo_strdel(&s);
     }                                                                                             },
    {"fmtcalc of a conversion",        [] { fmtcalc("%5d", 42); }                                  },
    {"fmtcalc of a literal",           [] { fmtcalc("%%"); }                                       },
    {"fmtcalc without a record",       [] { fmtcalc("%99999999999d"); }                            },
    {"colour step, tag and no tag",
     [] {
         // {ran} takes the 3 from the arguments, while {nop} is passed without one.
         color("{ran}", 3);
         color("{nop}");
     }                                                                                             },
};

void PrintTo(const t_leak_case &c, std::ostream *os) {
    *os << c.name;
}

// Warnings go to descriptor 1: to /dev/null while the calls run, and back
// before anything is reported.
class EngineReleases : public ::testing::TestWithParam<t_leak_case> {
  protected:
    // Descriptor 1 is duplicated before quiet can replace it, as loud needs the copy to restore
    // it. A failed assertion here skips the test body.
    void SetUp() override {
        g_devnull = open("/dev/null", O_WRONLY);
        saved_stdout = dup(1);
        ASSERT_GE(g_devnull, 0);
        ASSERT_GE(saved_stdout, 0);
    }
    void TearDown() override {
        close(saved_stdout);
        close(g_devnull);
    }
    void quiet() {
        dup2(g_devnull, 1);
    }
    void loud() {
        dup2(saved_stdout, 1);
    }
    int saved_stdout = -1;
};

// The first call is measured apart from the next three. One block lost per call would show as 1
// too many in after_one and 4 in after; one lost only by the first call shows as 1 in both. The
// expectations come after the last reading, so what they allocate or print is not counted.
TEST_P(EngineReleases, EverythingItAllocated) {
    quiet();
    t_heap before = heap_now();
    GetParam().call();
    t_heap after_one = heap_now();
    for (int i = 0; i < 3; i++)
        GetParam().call();
    t_heap after = heap_now();
    loud();
    EXPECT_EQ(after_one.blocks, before.blocks) << GetParam().name;
    EXPECT_EQ(after.blocks, before.blocks) << GetParam().name;
    EXPECT_EQ(after.bytes, before.bytes) << GetParam().name;
}

// GoogleTest takes only letters, digits and underscores here: "log line" becomes "log_line". Names
// must stay distinct after the change.
std::string case_name(const ::testing::TestParamInfo<t_leak_case> &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum((unsigned char)c))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Calls, EngineReleases, ::testing::ValuesIn(g_cases), case_name);

} // namespace

// The counting must see the library's own blocks, or every case above would
// pass without looking.
TEST(HeapCount, SeesABlockTheLibraryKeepsAndGivesBack) {
    t_heap before = heap_now();
    char *s = zo_strnew(100);
    t_heap during = heap_now();
    zo_strdel(&s);
    t_heap after = heap_now();
    EXPECT_EQ(during.blocks, before.blocks + 1);
    // 100 characters and the terminator need 101 bytes; the usable size may be larger, hence no
    // exact figure.
    EXPECT_GE(during.bytes, before.bytes + 101);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.bytes, before.bytes);
}
