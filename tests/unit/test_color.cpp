// SPDX-License-Identifier: MIT
// Colour tags: every row of the table, {ran} and its argument, text that is
// no tag, and zo_printf_color's own contract on the result and the cursor.
#include "capture.h"
#include "format_quiet.h"
#include "zo_format.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct t_tag_case {
    const char *tag;
    const char *code;
};

// The first six rows are the colours {ran} chooses from, so k_random's expected codes follow their
// order: position 0 is {red}, position 5 is {cya}.
const t_tag_case k_tags[] = {
    {"{red}", "\033[31m"},
    {"{gre}", "\033[32m"},
    {"{yel}", "\033[33m"},
    {"{blu}", "\033[34m"},
    {"{mag}", "\033[35m"},
    {"{cya}", "\033[36m"},
    {"{bla}", "\033[30m"},
    {"{eoc}", "\033[0m" },
    {"{bol}", "\033[1m" },
    {"{und}", "\033[4m" },
    {"{inv}", "\033[7m" },
};

// The public row of a tag, found by its text.
const t_color *color_row(const char *tag) {
    // The table ends with a row whose tag is null, which is what stops the walk.
    for (const t_color *row = g_colors; row->tag; row++)
        if (strcmp(row->tag, tag) == 0)
            return row;
    return nullptr;
}

TEST(FmtColor, EveryTag) {
    for (const t_tag_case &c : k_tags) {
        const t_color *row = color_row(c.tag);
        // Has to be an ASSERT: the next line reads through row, which is null for a tag missing
        // from the table.
        ASSERT_NE(row, nullptr) << c.tag;
        EXPECT_STREQ(row->code, c.code) << c.tag;
        // The trailing x shows that the walk resumes right after the closing brace.
        EXPECT_EQ(format_quiet((std::string(c.tag) + "x").c_str()), std::string(c.code) + "x");
    }
}

struct t_random_case {
    int arg;
    const char *code;
};

// The argument is reduced modulo 6 and a negative remainder gets 6 added: 13 gives 1, green; -7
// gives -1, then 5, cyan.
const t_random_case k_random[] = {
    {0,       "\033[31m"},
    {5,       "\033[36m"},
    {6,       "\033[31m"},
    {13,      "\033[32m"},
    {-1,      "\033[36m"}, // the non-negative remainder
    {-6,      "\033[31m"},
    {-7,      "\033[36m"},
    {INT_MIN, "\033[35m"}, // remainder -2: position 4
    {INT_MAX, "\033[32m"}, // remainder 1
};

TEST(FmtColor, RandomPicksAmongTheFirstSix) {
    for (const t_random_case &c : k_random)
        EXPECT_EQ(format_quiet("{ran}", c.arg), c.code) << c.arg;
}

TEST(FmtColor, RandomTakesItsArgumentWhereItStands) {
    EXPECT_EQ(format_quiet("{ran}%d", 2, 42), "\033[33m42");
    // Arguments are taken strictly left to right: %d takes 2, {ran} takes 41 (41 modulo 6 is 5,
    // cyan) and the last %d takes 7.
    EXPECT_EQ(format_quiet("%d{ran}%d", 2, 41, 7), "2\033[36m7");
}

TEST(FmtColor, AdjacentTagsEachExpand) {
    EXPECT_EQ(format_quiet("{bol}{und}"), "\033[1m\033[4m");
    EXPECT_EQ(format_quiet("{red}}"), "\033[31m}");
    // The first brace begins no tag and is copied alone; the match is tried again at the second
    // one.
    EXPECT_EQ(format_quiet("{{red}"), "{\033[31m");
    EXPECT_EQ(format_quiet("{ran}more", 1), "\033[32mmore");
}

// A '{' that begins no tag is an ordinary character and the walk goes on.
TEST(FmtColor, TextThatIsNoTagStaysAsWritten) {
    const char *texts[] = {"{RED}", "{ra}", "{ red}", "{re",  "{",     "{{",
                           "{}",    "a{b",  "{red",   "{ran", "{redd}"};
    for (const char *text : texts)
        EXPECT_EQ(format_quiet(text), text);
    // An unknown tag must not consume an argument, or %d would miss the 5.
    EXPECT_EQ(format_quiet("{nop}%d{eoc}", 5), "{nop}5\033[0m");
}

TEST(FmtColor, TagInAnArgumentIsNotExpanded) {
    EXPECT_EQ(format_quiet("%s{eoc}", "{red}"), "{red}\033[0m");
}

// Runs zo_printf_color at cursor with one int argument, then reads the
// argument that is left next.
int color(char **result, const char **cursor, ...) {
    va_list ap;
    va_start(ap, cursor);
    // The list goes by address so that an argument taken inside the call is also gone here.
    // Callers pass two ints: getting the first back means none was taken, the second means one
    // was.
    zo_printf_color(result, cursor, &ap);
    int next = va_arg(ap, int);
    va_end(ap);
    return next;
}

TEST(FmtColor, PrintfColorReplacesTheResultOnATag) {
    char *old = zo_strdup("ab");
    // The call stores a new string without freeing the old one, so both pointers are kept and both
    // are freed.
    char *result = old;
    const char *format = "{gre}rest";
    const char *cursor = format;
    EXPECT_EQ(color(&result, &cursor, 11, 12), 11) << "a named tag takes no argument";
    EXPECT_NE(result, old);
    EXPECT_STREQ(result, "ab\033[32m");
    EXPECT_STREQ(old, "ab") << "the old text stays the caller's";
    EXPECT_EQ(cursor, format + 5);
    zo_strdel(&old);
    zo_strdel(&result);

    char *before = zo_strdup("");
    result = before;
    format = "{ran}";
    cursor = format;
    // 4 picks the fifth colour, magenta, and is used up, leaving 12.
    EXPECT_EQ(color(&result, &cursor, 4, 12), 12);
    EXPECT_STREQ(result, "\033[35m");
    zo_strdel(&before);
    zo_strdel(&result);
}

TEST(FmtColor, PrintfColorChangesNothingWithoutATag) {
    char *result = zo_strdup("ab");
    char *before = result;
    const char *formats[] = {"{xyz}", "{re", "{", "{Ran}"};
    for (const char *format : formats) {
        const char *cursor = format;
        EXPECT_EQ(color(&result, &cursor, 11, 12), 11) << format;
        // Comparing pointers proves nothing was reallocated, so one string serves every round and
        // is freed once.
        EXPECT_EQ(result, before) << format;
        EXPECT_EQ(cursor, format) << format;
    }
    // The same pointer could still hold edited text, hence this check of the contents.
    EXPECT_STREQ(result, "ab");
    zo_strdel(&result);
}

} // namespace
