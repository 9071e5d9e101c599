// SPDX-License-Identifier: MIT
// zo-check's command line and its answers besides the table: the options,
// exit statuses, units that do not parse, the target's sizes, C++ units.
#include "run_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char g_nonliteral[] = "#include <zo.h>\n"
                            "void show(const char *f, long n) {\n"
                            "    zo_printf(f, n);\n"
                            "}\n";

// Runs the same unit with and without the option, so the option alone accounts for the difference.
// Without it the checker must be wholly silent, not merely exit 0: a format it cannot read is
// passed over.
TEST(CheckOptions, NonliteralFormatIsReportedOnlyWhenAsked) {
    std::string file = write_unit("nonliteral.c", g_nonliteral);
    // The first argument holds zo-check's own options and the third the compiler's flags, as the
    // target and C++ tests below use it. An empty string leaves that place unused.
    t_check_run quiet = run_check("", file, "");
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
    t_check_run asked = run_check("--nonliteral", file, "");
    EXPECT_EQ(asked.status, 1) << asked.output;
    // The expected text begins with the path that write_unit returned and ends with a newline, so
    // the tag in brackets has to close the line.
    EXPECT_NE(asked.output.find(file +
                                ":3:15: error: the format is not a string literal and cannot "
                                "be checked [zo-format-nonliteral]\n"),
              std::string::npos)
        << asked.output;
}

// An arm of a conditional that is no literal is reported as one with
// --nonliteral only; the arm that is a literal is checked either way.
TEST(CheckOptions, NonliteralArmIsReportedOnlyWhenAsked) {
    std::string file = write_unit("arm.c", "#include <zo.h>\n"
                                           "void show(int x, const char *f) {\n"
                                           "    zo_printf(x ? \"%d\\n\" : f, 1);\n"
                                           "    zo_printf(x ? \"%s\\n\" : f, 2);\n"
                                           "}\n");
    t_check_run quiet = run_check("", file, "");
    EXPECT_EQ(quiet.status, 1) << quiet.output;
    EXPECT_EQ(count_of(quiet.output, "error:"), 1u) << quiet.output;
    // Column 31 is the argument 2, not the format: a mismatch is placed at the argument that does
    // not fit.
    EXPECT_NE(quiet.output.find(file + ":4:31: error: '%s' reads a string"), std::string::npos)
        << quiet.output;
    t_check_run asked = run_check("--nonliteral", file, "");
    EXPECT_EQ(count_of(asked.output, "[zo-format-nonliteral]"), 2u) << asked.output;
    // Column 28 is f itself, so the report points at the arm at fault and not at the start of the
    // conditional in column 15.
    EXPECT_NE(asked.output.find(file + ":3:28: error: the format is not a string literal"),
              std::string::npos)
        << asked.output;
}

// A wrapper marked ZO_FORMAT hands its own format on: its callers' formats
// are the ones checked.
TEST(CheckOptions, NonliteralSparesTheFormatAWrapperHandsOn) {
    // Inside say the format given to zo_vprintf is the parameter fmt, much like f in the first
    // test. What differs is ZO_FORMAT(1, 2), which names fmt as the format and parameter 2 as the
    // start of the arguments. The call in use is correct, so any output at all would come from the
    // forwarding.
    std::string file = write_unit("forwarded.c", "#include <zo.h>\n"
                                                 "#include <stdarg.h>\n"
                                                 "void say(const char *fmt, ...) ZO_FORMAT(1, 2);\n"
                                                 "void say(const char *fmt, ...) {\n"
                                                 "    va_list ap;\n"
                                                 "    va_start(ap, fmt);\n"
                                                 "    zo_vprintf(fmt, ap);\n"
                                                 "    va_end(ap);\n"
                                                 "}\n"
                                                 "void use(void) {\n"
                                                 "    say(\"%d\\n\", 1);\n"
                                                 "}\n");
    t_check_run run = run_check("--nonliteral", file, "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

// Compares whole outputs: the warning run must match the strict one except for the single word
// that gives the severity.
TEST(CheckOptions, WarnReportsAndExitsZero) {
    std::string file = write_unit("warn.c", "#include <zo.h>\n"
                                            "void f(void) { zo_printf(\"%s\", 42); }\n");
    t_check_run strict = run_check("", file, "");
    EXPECT_EQ(strict.status, 1) << strict.output;
    EXPECT_NE(strict.output.find(": error: '%s' reads a string"), std::string::npos)
        << strict.output;
    t_check_run warn = run_check("--warn", file, "");
    EXPECT_EQ(warn.status, 0) << warn.output;
    std::string as_warning = strict.output;
    // Nine is the length of ": error: ", counting both colons and both spaces. Only the first
    // occurrence is replaced, so the unit has to draw exactly one error for the comparison below
    // to hold.
    as_warning.replace(as_warning.find(": error: "), 9, ": warning: ");
    EXPECT_EQ(warn.output, as_warning);
}

// Status 2 stands apart from status 1, which means the unit was read and faults were found. A
// build that relies on the status can thus tell a failed check from a finished one.
TEST(CheckOptions, UnparsedUnitIsNeverClean) {
    std::string file = write_unit("broken.c", "#include <zo.h>\n"
                                              "void f(void) { zo_printf(\"%d\", ); }\n");
    t_check_run run = run_check("", file, "");
    EXPECT_EQ(run.status, 2) << run.output;
    // Only the line is fixed here, as the column and the words of the syntax error are left open;
    // the closing message with the file's name is zo-check's own.
    EXPECT_NE(run.output.find(file + ":2:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("zo-check: " + file + ": does not parse"), std::string::npos)
        << run.output;
    // The option turns the status of reported faults from 1 to 0, but must not do so for a unit
    // that was never checked.
    t_check_run warn = run_check("--warn", file, "");
    EXPECT_EQ(warn.status, 2) << warn.output;
}

// Each mistake of the command line: one line, status 2.
TEST(CheckOptions, BadCommandLineIsOneLine) {
    struct t_bad {
        // Placed before the file on the command line; also names the row when an expectation
        // fails.
        const char *options;
        const char *file;
        // The start of the expected output, not always all of it: the row for
        // compile_commands.json stops after the colon and leaves the reason that follows open.
        const char *said;
    };
    const t_bad rows[] = {
        {"--frobnicate",             "x.c",                          "zo-check: unknown option '--frobnicate'; see zo-check --help\n"},
        {"",                         "/nonexistent/zo-check/unit.c",
         "zo-check: /nonexistent/zo-check/unit.c: no such file\n"                                                                    },
        {"-p /nonexistent/zo-check", "x.c",
         "zo-check: /nonexistent/zo-check/compile_commands.json: "                                                                   },
        {"--launch",                 "",                             "zo-check: --launch needs a compiler and its arguments\n"       },
    };
    for (const t_bad &row : rows) {
        t_check_run run = run_check_words(std::string(row.options) + " " + row.file);
        EXPECT_EQ(run.status, 2) << row.options << "\n" << run.output;
        // Searching backwards from position 0 can match only at position 0, so this tests that the
        // output begins with the text. The newline count below then rules out a second line, such
        // as a usage text after the message.
        EXPECT_EQ(run.output.rfind(row.said, 0), 0u) << row.options << "\n" << run.output;
        EXPECT_EQ(count_of(run.output, "\n"), 1u) << row.options << "\n" << run.output;
    }
}

// The kinds follow the target's sizes: where long is 32-bit, %ld of a long
// is right, and %lu of one reads 64 bits from 32.
TEST(CheckTarget, LongFollowsTheTarget) {
    std::string file = write_unit("ilp32.c", "#include <zo.h>\n"
                                             "void f(long n) {\n"
                                             "    zo_printf(\"%ld\\n\", n);\n"
                                             "    zo_printf(\"%lu\\n\", n);\n"
                                             "}\n");
    // No target is named, so this run takes the default one and expects long to have 64 bits
    // there.
    t_check_run lp64 = run_check("", file, "");
    EXPECT_NE(
        lp64.output.find(file + ":3:24: error: '%ld' reads an int; the argument is 64-bit (long)"),
        std::string::npos)
        << lp64.output;
    t_check_run ilp32 = run_check("", file, "--target=i686-linux-gnu -ffreestanding");
    EXPECT_EQ(ilp32.status, 1) << ilp32.output;
    EXPECT_EQ(ilp32.output.find("'%ld'"), std::string::npos) << ilp32.output;
    EXPECT_NE(ilp32.output.find(file +
                                ":4:24: error: '%lu' reads 64 bits; the argument is 32-bit (long)"),
              std::string::npos)
        << ilp32.output;
}

// A template's call is judged in each instantiation, once per fault; a
// member function's mark counts the object as parameter 1.
TEST(CheckCxx, TemplateInstantiationsAreChecked) {
    std::string file =
        write_unit("template.cpp", "#include <zo.h>\n"
                                   "template <class T> void show(T v) {\n"
                                   "    zo_printf(\"%s\\n\", v);\n"
                                   "}\n"
                                   "void use() {\n"
                                   "    show(\"text\");\n"
                                   "    show(42);\n"
                                   "    zo_printf(\"%lp\\n\", nullptr);\n"
                                   "}\n"
                                   "struct logger {\n"
                                   "    void say(int, const char *, ...) ZO_FORMAT(3, 4);\n"
                                   "};\n"
                                   "void use(logger &l) { l.say(1, \"%s\", 42); }\n");
    t_check_run run = run_check("", file, "-std=c++17");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(file + ":3:23: error: '%s' reads a string; the argument is not a "
                                     "string (int)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(file + ":8:24: error: '%lp' reads an object pointer; the argument "
                                     "is not an object pointer (std::nullptr_t)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(file + ":13:38: error: '%s' reads a string; the argument is not a "
                                     "string (int)"),
              std::string::npos)
        << run.output;
    // One error each for show(42), the nullptr and the call of say. A fourth would mean that the
    // good instantiation, show("text"), was blamed or a fault was repeated.
    EXPECT_EQ(count_of(run.output, "error:"), 3u) << run.output;
}

// Each instantiation is checked: of a generic lambda, a member template,
// a template of a template's member; once per fault it draws.
TEST(CheckCxx, GenericLambdasAndMemberTemplatesAreChecked) {
    // The lambda and put are each instantiated once rightly and once wrongly: b(2) and put("text")
    // fit their formats, b(2L) and put(4) do not. box::show has the wrong instantiation alone,
    // with 3L. The type that matters in put is its own U; the int of holder<int> plays no part in
    // the format.
    std::string file = write_unit(
        "generic.cpp", "#include <zo.h>\n"
                       "struct box {\n"
                       "    template <class T> void show(T v) { zo_printf(\"%d\\n\", v); }\n"
                       "};\n"
                       "template <class T> struct holder {\n"
                       "    template <class U> void put(U u) { zo_printf(\"%s\\n\", u); }\n"
                       "};\n"
                       "void use() {\n"
                       "    auto b = [](auto x) { return zo_printf(\"%d\\n\", x); };\n"
                       "    b(2L);\n"
                       "    b(2);\n"
                       "    box().show(3L);\n"
                       "    holder<int>().put(4);\n"
                       "    holder<int>().put(\"text\");\n"
                       "}\n");
    t_check_run run = run_check("", file, "-std=c++20");
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char *fault :
         {":9:52: error: '%d' reads an int; the argument is 64-bit (long)",
          ":3:59: error: '%d' reads an int; the argument is 64-bit (long)",
          ":6:58: error: '%s' reads a string; the argument is not a string (int)"})
        EXPECT_NE(run.output.find(file + fault), std::string::npos) << fault << "\n" << run.output;
    // Five instantiations, of which two are correct, leave three errors.
    EXPECT_EQ(count_of(run.output, "error:"), 3u) << run.output;
}

// C++'s constants are followed as C's are: constexpr ones, static members,
// a namespace's, and a template's argument that is a constant of the call.
TEST(CheckCxx, ConstantFormatsAreFollowed) {
    std::string file =
        write_unit("constants.cpp", "#include <zo.h>\n"
                                    "constexpr const char *g_fmt = \"%lu\\n\";\n"
                                    "namespace n { constexpr char fmt[] = \"%s\\n\"; }\n"
                                    "struct s_log { static constexpr char fmt[] = \"%#d\\n\"; };\n"
                                    "template <class T> void show(T v) { zo_printf(g_fmt, v); }\n"
                                    "void use(bool yes) {\n"
                                    "    zo_printf(g_fmt, 1);\n"
                                    "    zo_printf(n::fmt, 2);\n"
                                    "    zo_printf(s_log::fmt, 3);\n"
                                    "    zo_printf(yes ? n::fmt : \"%d\\n\", \"text\");\n"
                                    "    show(4u);\n"
                                    "}\n");
    t_check_run run = run_check("", file, "-std=c++17");
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char *fault :
         {":7:22: error: '%lu' reads 64 bits; the argument is 32-bit (int)",
          ":8:23: error: '%s' reads a string; the argument is not a string (int)",
          ":4:47: error: '%#d': flag '#' has no effect with this conversion 'd'",
          ":10:38: error: '%d' reads an integer; the argument is not an integer (const char[5])",
          ":5:54: error: '%lu' reads 64 bits; the argument is 32-bit (unsigned int)"})
        EXPECT_NE(run.output.find(file + fault), std::string::npos) << fault << "\n" << run.output;
    EXPECT_EQ(count_of(run.output, "error:"), 5u) << run.output;
    EXPECT_NE(run.output.find(file + ":9:15: note: the format is the constant 'fmt', used here"),
              std::string::npos)
        << run.output;
}

// A mark on a member function counts the object as parameter 1, which is
// never the format; a class template's mark is judged once, not once per
// instance.
TEST(CheckCxx, MarkNamingTheObjectIsRefused) {
    // In s_m::m the object is 1, the format 2 and the '...' 3, so a mark of (1, 2) names the
    // object. In s_t::m the T comes between, which moves the format to 3 and the '...' to 4; (3,
    // 3) is right about the format and wrong about the first argument. Neither function is called:
    // the marks are judged from the declarations.
    std::string file =
        write_unit("mark_object.cpp", "#include <zo.h>\n"
                                      "struct s_m {\n"
                                      "    void m(const char *, ...) ZO_FORMAT(1, 2);\n"
                                      "};\n"
                                      "template <class T> struct s_t {\n"
                                      "    void m(T, const char *, ...) ZO_FORMAT(3, 3);\n"
                                      "};\n"
                                      "s_t<int> a;\n"
                                      "s_t<long> b;\n");
    t_check_run run = run_check("", file, "-std=c++17");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(file + ":3:31: error: ZO_FORMAT(1, 2): parameter 1 is the implicit "
                                     "object, not the format [zo-format-mark]"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(file + ":6:34: error: ZO_FORMAT(3, 3): the first argument is the "
                                     "'...', parameter 4 [zo-format-mark]"),
              std::string::npos)
        << run.output;
    // s_t is instantiated for int and for long, yet its mark counts once; with that of s_m this
    // makes two.
    EXPECT_EQ(count_of(run.output, "error:"), 2u) << run.output;
}

// GCC's flags that Clang's driver does not know, and GCC's names of
// standards, leave the unit checked and no false error.
TEST(CheckCxx, GccCommandsAreRead) {
    // The unit holds one known fault, so finding it at its exact place proves that the code was
    // parsed and checked under these flags.
    std::string file = write_unit("gcc_flags.cpp", "#include <zo.h>\n"
                                                   "void f() { zo_printf(\"%s\\n\", 1); }\n");
    for (const char *flags : {"-std=c++23 -fconserve-stack -fno-tree-vrp", "-std=gnu++23",
                              "-std=c++2b -Wno-frobnicate -fcompare-debug-second"}) {
        t_check_run run = run_check("", file, flags);
        EXPECT_EQ(run.status, 1) << flags << "\n" << run.output;
        EXPECT_NE(run.output.find(file + ":2:30: error: '%s' reads a string"), std::string::npos)
            << flags << "\n"
            << run.output;
        // A complaint about one of the flags, reported as an error, would raise this count above
        // one.
        EXPECT_EQ(count_of(run.output, "error:"), 1u) << flags << "\n" << run.output;
    }
}

// Looks only for the form of each way to call the tool, so the wording around them can change
// without breaking the test.
TEST(CheckOptions, HelpDescribesTheThreeWays) {
    t_check_run run = run_check_words("--help");
    EXPECT_EQ(run.status, 0);
    for (const char *way :
         {"<file>... [-- <compiler flags>]", "-p <build dir>", "--launch <compiler>"})
        EXPECT_NE(run.output.find(way), std::string::npos) << run.output;
}

} // namespace
