// SPDX-License-Identifier: MIT
// zo-check on C units, one row per case: the call, and the one warning it
// must draw (its message, and its line and column, found as the place of
// the text `at` in the unit), with its note; or nothing at all. The rows
// follow zo.hpp's refused and accepted calls (tests/cxx/refused.cmake) as
// C writes them, then what only C callers meet.
#include "run_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each table row is a small C function body and the faults the checker must report for it. A row
// is wrapped in a fixed head and a closing brace, written to a file named after the row, and run
// through zo-check; the exit status and the text it printed are then compared with the row. No
// column is written down by hand: a row gives the text a fault points at, and its line and column
// are worked out from the generated unit. The rows are plain constants shared by two parameterised
// suites, which differ only in the option they pass to the checker.
struct t_case {
    // Serves twice: as the stem of the unit's file name and as the last part of the test's name.
    // googletest takes only letters, digits and underscores there, and refuses two equal names
    // within one instantiation.
    const char *name;
    // The body is checked and not run, so calls on null or uninitialised data do no harm. Since x
    // is a parameter, its value is unknown to the checker, and rows use that: a '*' precision of x
    // draws a porting fault where a constant 3 draws none. A body may hold several lines, with its
    // own #define or block-scope declarations.
    const char *body;              // inside a function of x, buf, out, ap and f (the unit's head)
    // Matched as the text that directly follows "file:line:column: error: ", so the start must be
    // exact while anything printed after it goes unnoticed. Null selects the other branch of
    // expect_case, where at, note and then are not looked at.
    const char *message;           // the warning; null: the unit is clean
    // Must not be null when message is set. The fault is expected at the first character of the
    // match, so the text is made long enough to skip earlier look-alikes: in zo_printf("100%%\n",
    // 1) a bare "1" would match inside 100, and "1)" finds the argument.
    const char *at;                // where it points: the first place of this text after the head
    // Null does not mean that no note may appear: notes that begin with "the format " are still
    // let through, and in a row with a second fault the notes are not examined at all.
    const char *note;              // its note, or null
    // Setting this also raises the exact number of faults the run must print from 1 to 2. The
    // default lets most rows stop after the note. First and second mean the order of the output,
    // not the order of the columns.
    const char *then = nullptr;    // a second fault it must draw after the first, or null
    // Needed whenever then is set. It is searched from the start of the body, not from the first
    // fault, so it has to tell the two apart by itself: offset_outside uses "%d" + 3 and "%d"[-1]
    // with their quotes and offsets, because "%d" alone would find the first call both times.
    const char *then_at = nullptr; // where that one points
};

// Every warning of the run-time checks.
const t_case g_format_cases[] = {
    {"flag_hash_on_d",         R"(zo_printf("%#d\n", 1);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                          "%#d",          nullptr},
    {"flag_plus_on_u",         R"(zo_printf("%+u\n", 1u);)",
     "'%+u': flag '+' has no effect with this conversion 'u'",                                                                          "%+u",          nullptr},
    {"flag_zero_on_s",         R"(zo_printf("%05s\n", "ab");)",
     "'%05s': flag '0' has no effect with this conversion 's'",                                                                         "%05s",         nullptr},
    {"flag_space_on_lp",       R"(zo_printf("% lp\n", &x);)",
     "'% lp': flag ' ' has no effect with this conversion 'p'",                                                                         "% lp",         nullptr},
    {"flag_hash_on_c",         R"(zo_printf("%#c\n", 'a');)",
     "'%#c': flag '#' has no effect with this conversion 'c'",                                                                          "%#c",          nullptr},
    {"space_with_plus",        R"(zo_printf("%+ d\n", 1);)",
     "'%+ d': flag ' ' is ignored when another flag '+' is present",                                                                    "%+ d",         nullptr},
    {"zero_with_minus",        R"(zo_printf("%-05d\n", 1);)",
     "'%-05d': flag '0' is ignored when another flag '-' is present",                                                                   "%-05d",        nullptr},
    {"zero_with_precision",    R"(zo_printf("%05.3d\n", 1);)",                         nullptr,                                         nullptr,        nullptr},
    {"modifier_on_s",          R"(zo_printf("%hs\n", "ab");)",
     "'%hs': length modifier 'h' has no effect with this conversion 's'",                                                               "%hs",          nullptr},
    {"modifier_on_c",          R"(zo_printf("%hhc\n", 'a');)",
     "'%hhc': length modifier 'hh' has no effect with this conversion 'c'",                                                             "%hhc",         nullptr},
    {"long_s_and_c",           R"(zo_printf("%ls %lc %S %C\n", "a", 'b', "c", 'd');)", nullptr,                                         nullptr,
     nullptr                                                                                                                                                   },
    {"conversion_f",           R"(zo_printf("%5.2f\n");)",                             "'%5.2f': unsupported conversion 'f'",           "%5.2f",
     nullptr                                                                                                                                                   },
    {"conversion_B",           R"(zo_printf("%B\n");)",                                "'%B': unsupported conversion 'B'",              "%B",           nullptr},
    {"conversion_after_ll",    R"(zo_printf("%llld\n");)",                             "'%lll': unsupported conversion 'l'",
     "%llld",                                                                                                                                           nullptr},
    {"conversion_newline",     R"(zo_printf("50%\n");)",                               R"('%\n': unsupported conversion '\n')",
     "%\\n",                                                                                                                                            nullptr},
    {"percent",                R"(zo_printf("100%% %5%\n");)",                         nullptr,                                         nullptr,        nullptr},
    {"width_past_int_max",     R"(zo_printf("%2147483648d\n", 1);)",
     "'%2147483648': width or precision does not fit an int",                                                                           "%2147483648d", nullptr},
    {"precision_past_int_max", R"(zo_printf("%.99999999999s\n", "a");)",
     "'%.99999999999': width or precision does not fit an int",                                                                         "%.999",        nullptr},
    {"width_at_int_max",       R"(zo_asprintf(out, "%.2147483647s", "a");)",           nullptr,                                         nullptr,        nullptr},
    {"ends_after_percent",     R"(zo_printf("100%");)",                                "'%': the format ends inside a specification",
     "%\")",                                                                                                                                            nullptr},
    {"ends_after_width",       R"(zo_printf("%-5");)",                                 "'%-5': the format ends inside a specification",
     "%-5",                                                                                                                                             nullptr},
    {"null_format",            R"(zo_printf((const char *)0);)",                       "the format is a null pointer",
     "(const char *)0",                                                                                                                                 nullptr},
    {"null_format_macro",      R"(zo_dprintf(1, NULL, 1);)",                           "the format is a null pointer",                  "NULL",
     nullptr                                                                                                                                                   },
};

// Argument counts, in both directions; '*' and {ran} take one each.
const t_case g_count_cases[] = {
    {"too_few",                R"(zo_printf("%d %d\n", 1);)",    "'%d' finds no argument: too few arguments", "%d\\n",
     nullptr                                                                                                                                                                },
    {"too_few_none",           R"(zo_printf("%s\n");)",          "'%s' finds no argument: too few arguments", "%s",
     nullptr                                                                                                                                                                },
    {"too_many",               R"(zo_printf("%d\n", 1, 2);)",
     "too many arguments: argument 2 is not read by the format",                                              "2)",      nullptr                                            },
    {"too_many_plain",         R"(zo_printf("hello\n", 1);)",
     "too many arguments: argument 1 is not read by the format",                                              "1)",      nullptr                                            },
    {"too_many_percent",       R"(zo_printf("100%%\n", 1);)",
     "too many arguments: argument 1 is not read by the format",                                              "1)",      nullptr                                            },
    {"too_few_star_width",     R"(zo_printf("%*d\n", 5);)",
     "'%*d' finds no argument: too few arguments",                                                            "%*d",     nullptr                                            },
    {"too_few_star_precision", R"(zo_printf("%.*s\n", "abc");)",
     "'%.*s' reads an integer; the argument is not an integer (char[4])",                                     "\"abc\"", nullptr,
     "'%.*s' finds no argument: too few arguments", "%.*s"},
    {"too_few_ran",                  R"(zo_printf("{ran}%d\n", 1);)",                                                  "'%d' finds no argument: too few arguments",
     "%d",                                          nullptr},
    {"too_many_tag",                 R"(zo_printf("{red}%d{eoc}\n", 1, 2);)",
     "too many arguments: argument 2 is not read by the format",                                                                               "2)",nullptr                                                                                                             },
    {"stars_and_ran",                 R"(zo_printf("{ran}%*.*s|%-*d\n", 1, 5, 2, "abc", 4, 7);)",                                                 nullptr,                                                                              nullptr,
     nullptr},
};

// Expected where a signed 64-bit value meets d, i or D. No length modifier widens these, so there
// is no other specification to offer: 4294967297 is 2^32 + 1 and does not fit the int that %ld
// reads. An unsigned 64-bit value gets "use %lu" instead, as in D_of_size_t. The text is compared
// to its last character, up to the line's end.
const char g_int_fix[] =
    "an int is read: pass an int, or print the value with zo_lltoa_base and %s";
// Expected where the int is a character, a '*' width or precision, or the argument of {ran}.
// Another specification would not help there, so even a size_t passed for a '*' is told to be
// cast, while the same size_t under %D is pointed to %lu.
const char g_cast_fix[] = "an int is read: cast the argument to int";

// d, i, c, '*' and {ran} read an int, whatever the modifier.
const t_case g_int_cases[] = {
    {"ld_of_long",             R"(zo_printf("%ld\n", 4294967297L);)",
     "'%ld' reads an int; the argument is 64-bit (long)",                                                                                                    "4294967297L", g_int_fix },
    {"lld_of_long_long",       R"(zo_printf("%lld\n", 1LL);)",
     "'%lld' reads an int; the argument is 64-bit (long long)",                                                                                              "1LL",         g_int_fix },
    {"D_of_size_t",            R"(zo_printf("%D\n", sizeof x);)",
     "'%D' reads an int; the argument is 64-bit (unsigned long)",                                                                                            "sizeof x",    "use %lu" },
    {"i_of_ptrdiff_t",         R"(zo_printf("%i %i\n", 1, &x - &x);)",
     "'%i' reads an int; the argument is 64-bit (long)",                                                                                                     "&x - &x",     g_int_fix },
    {"c_of_long",              R"(zo_printf("%c\n", 65L);)",                                             "'%c' reads an int; the argument is 64-bit (long)",
     "65L",                                                                                                                                                                 g_cast_fix},
    {"star_width_of_size_t",   R"(zo_printf("%*d\n", sizeof x, 1);)",
     "'%*d' reads an int; the argument is 64-bit (unsigned long)",                                                                                           "sizeof x",    g_cast_fix},
    {"star_precision_of_long", R"(zo_printf("%*.*s\n", 5, 2L, "abc");)",
     "'%*.*s' reads an int; the argument is 64-bit (long)",                                                                                                  "2L",          g_cast_fix},
    {"ran_of_long",            R"(zo_printf("{ran}x\n", 2L);)",
     "'{ran}' reads an int; the argument is 64-bit (long)",                                                                                                  "2L",          g_cast_fix},
    {"narrow_ints",
     R"(zo_printf("%ld %lld %D %c %d %d %u\n", 1, 2u, (_Bool)1, 'a', (short)4, (unsigned short)5, 6);)",
     nullptr,                                                                                                                                                nullptr,       nullptr   },
    {"d_of_pointer",           R"(zo_printf("%d\n", &x);)",
     "'%d' reads an integer; the argument is not an integer (int *)",                                                                                        "&x",          nullptr   },
    {"d_of_string",            R"(zo_printf("%d\n", "12");)",
     "'%d' reads an integer; the argument is not an integer (char[3])",                                                                                      "\"12\"",      nullptr   },
    {"d_of_double",            R"(zo_printf("%d\n", 1.5);)",
     "'%d' reads an integer; the argument is not an integer (double)",                                                                                       "1.5",         nullptr   },
};

// u o x X b read 32 bits, and 64 with l, ll, j or as U and O; z is 32 bits.
const t_case g_unsigned_cases[] = {
    {"zu_of_size_t",  R"(zo_printf("%zu\n", sizeof x);)",
     "'%zu' reads 32 bits, as z does in zo; the argument is 64-bit (unsigned long)",                                                                     "sizeof x",
     "use %lu"                                                                                                                                                                   },
    {"zx_of_size_t",  R"(zo_printf("%-8zx\n", sizeof x);)",
     "'%-8zx' reads 32 bits, as z does in zo; the argument is 64-bit (unsigned long)",                                                                   "sizeof x",
     "use %-8lx"                                                                                                                                                                 },
    {"lu_of_size_t",  R"(zo_printf("%lu %zu\n", sizeof x, 1u);)",                                   nullptr,                                             nullptr,       nullptr  },
    {"u_of_long",     R"(zo_printf("%u\n", 1UL);)",
     "'%u' reads 32 bits; the argument is 64-bit (unsigned long)",                                                                                       "1UL",         "use %lu"},
    {"x_of_uint64",   R"(zo_printf("%x\n", (uint64_t)1);)",
     "'%x' reads 32 bits; the argument is 64-bit (uint64_t)",                                                                                            "(uint64_t)1", "use %lx"},
    {"hx_of_long",    R"(zo_printf("%hx\n", 1L);)",
     "'%hx' reads 32 bits; the argument is 64-bit (long)",                                                                                               "1L",          "use %lx"},
    {"lu_of_int",     R"(zo_printf("%lu\n", 1);)",                                                  "'%lu' reads 64 bits; the argument is 32-bit (int)",
     "1)",                                                                                                                                                              "use %u" },
    {"U_of_unsigned", R"(zo_printf("%U\n", 1u);)",
     "'%U' reads 64 bits; the argument is 32-bit (unsigned int)",                                                                                        "1u",          "use %u" },
    {"O_of_int",      R"(zo_printf("%#O\n", 8);)",                                                  "'%#O' reads 64 bits; the argument is 32-bit (int)",
     "8)",                                                                                                                                                              "use %#o"},
    {"jx_of_bool",    R"(zo_printf("%jx %jx\n", 1L, (_Bool)1);)",
     "'%jx' reads 64 bits; the argument is 32-bit (_Bool)",                                                                                              "(_Bool)1",    "use %x" },
    {"wide_unsigned",
     R"(zo_printf("%lu %llo %jx %lX %lb %U %O\n", 1UL, 2L, (uint64_t)3, 4LL, 5UL, sizeof x, 7L);)", nullptr,                                             nullptr,       nullptr  },
    {"x_of_struct",   R"(struct s_pair p = {1, 2}; zo_printf("%x\n", p);)",
     "'%x' reads an integer; the argument is not an integer (struct s_pair)",                                                                            "p)",          nullptr  },
};

// s takes text; %lp takes an object pointer, %p is refused.
const t_case g_pointer_cases[] = {
    {"s_of_int",                                                      R"(zo_printf("%s\n", 42);)",
     "'%s' reads a string; the argument is not a string (int)",                                                                                                                         "42",        nullptr   },
    {"s_of_char",                                                     R"(zo_printf("%s\n", (char)'a');)",
     "'%s' reads a string; the argument is not a string (char)",                                                                                                                        "(char)'a'", nullptr   },
    {"s_of_int_pointer",                                              R"(zo_printf("%s\n", &x);)",
     "'%s' reads a string; the argument is not a string (int *)",                                                                                                                       "&x",        nullptr   },
    {"s_of_byte_pointers",
     R"c(zo_printf("%s %s %.2s\n", (unsigned char *)buf, (signed char *)buf, (const unsigned char *)"ab");)c",
     nullptr,                                                                                                                                                                           nullptr,     nullptr   },
    {"strings",                                                       R"(zo_printf("%s %s %S %.2s %s\n", "a", buf, "c", "def", f);)", nullptr,                                          nullptr,
     nullptr                                                                                                                                                                                                   },
    {"p_of_pointer",                                                  R"(zo_printf("%p\n", &x);)",                                    "'%p' shows the low 32 bits of the pointer only",
     "%p",                                                                                                                                                                                           "use %lp" },
    {"hp_of_pointer",                                                 R"(zo_printf("%#hp\n", &x);)",
     "'%#hp' shows the low 32 bits of the pointer only",                                                                                                                                "%#hp",      "use %#lp"},
    {"p_of_function",                                                 R"(zo_printf("%p\n", callee);)",
     "'%p' shows the low 32 bits of the pointer only",                                                                                                                                  "%p",        "use %lp",
     "'%p' reads an object pointer; the argument is not an object pointer (void (*)(void))", "callee)"},
    {"lp_of_long",                                                      R"(zo_printf("%lp\n", 1L);)",
     "'%lp' reads an object pointer; the argument is not an object pointer (long)",                                                                                                                                                         "1L",                                                                                   nullptr                                                                                                                             },
    {"lp_of_function",                                                        R"(zo_printf("%lp\n", callee);)",
     "'%lp' reads an object pointer; the argument is not an object pointer (void (*)(void))",                                                                                                                                                       "callee)","a function pointer is no object pointer: cast it to (void *)"                                                                                                                   },
    {"pointers", R"(zo_printf("%lp %llp %#20jp %lp\n", &x, buf, "text", (const void *)&x);)",
     nullptr,                                                                                                      nullptr,                                              nullptr                                                                                                                                                                                                   },
};

// Every function of the family is checked; the va_list forms on their
// format alone.
const t_case g_entry_cases[] = {
    {"dprintf_checked",                                             R"(zo_dprintf(2, "%d\n");)",                   "'%d' finds no argument: too few arguments",
     "%d",                                                                                                                                                                                               nullptr                                                                                                                                                           },
    {"asprintf_checked",                                            R"(zo_asprintf(out, "%d %zu", 1, sizeof x);)",
     "'%zu' reads 32 bits, as z does in zo; the argument is 64-bit (unsigned long)",                                                                            "sizeof x",
     "use %lu"                                                                                                                                                                                                                                                                                                                                                             },
    {"snprintf_checked",                                            R"(zo_snprintf(buf, 16, "[%p]", &x);)",
     "'%p' shows the low 32 bits of the pointer only",                                                                                                          "%p",                                    "use %lp"                                                                                                                                                         },
    {"snprintf_accepted",                                           R"(zo_snprintf(0, 0, "[%lp]", &x);)",          nullptr,                                     nullptr,                                 nullptr                                                                                                                                                           },
    {"usage_accepted",                                              R"(zo_usage("%s <port>", "server");)",         nullptr,                                     nullptr,                                 nullptr                                                                                                                                                           },
    {"usage_checked",                                               R"(zo_usage("%d <port>", "server");)",
     "'%d' reads an integer; the argument is not an integer (char[7])",                                                                                         "\"server\"",                            nullptr                                                                                                                                                           },
    {"vprintf_format",                                              R"(zo_vprintf("%#d", ap);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                                  "%#d",                                   nullptr                                                                                                                                                           },
    {"vdprintf_no_count",                                           R"(zo_vdprintf(2, "%d %d %s", ap);)",          nullptr,                                     nullptr,                                 nullptr                                                                                                                                                           },
    {"vasprintf_format",                                            R"(zo_vasprintf(out, "%lp %p", ap);)",
     "'%p' shows the low 32 bits of the pointer only",                                                                                                          "%p\"",                                  "use %lp"                                                                                                                                                         },
    {"vsnprintf_format",                                            R"(zo_vsnprintf(buf, 16, "x%", ap);)",
     "'%': the format ends inside a specification",                                                                                                             "%\"",                                   nullptr                                                                                                                                                           },
    {"every_fault",                                                 R"(zo_printf("%#d %s\n", 1, 2);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                                  "%#d",                                   nullptr,
     "'%s' reads a string; the argument is not a string (int)", "2)"},
    {"leftmost_first",                                                         R"(zo_printf("%ld %f\n", 1L);)",
     "'%ld' reads an int; the argument is 64-bit (long)",                                                                                                                                  "1L",                                                                                  g_int_fix,
     "'%f': unsupported conversion 'f'", "%f"},
    {"ld_of_unsigned",                                                    R"(zo_printf("%+ld\n", 1UL);)",
     "'%+ld' reads an int; the argument is 64-bit (unsigned long)",                                                                                                                  "1UL",                                                                                                                                                         "use %lu"                                                                                                                                                                                                                                                                                                           },
    {"each_call", R"(zo_printf("%d\n", 1); zo_printf("%s\n", 7);)",
     "'%s' reads a string; the argument is not a string (int)","7)",nullptr},
};

// Where the format and the arguments are written: split literals, macros,
// wrappers of the caller's own, formats that are not literals.
const t_case g_source_cases[] = {
    {"adjacent_literals_argument", R"(zo_printf("%d " "%ld\n", 1, 2L);)",
     "'%ld' reads an int; the argument is 64-bit (long)",                                                                                                           "2L",    g_int_fix},
    {"adjacent_literals_spec",     "zo_printf(\"ab\\n\"\n          \"%#x %#d\", 1, 2);",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                                      "%#d",   nullptr  },
    {"escapes_before_spec",        R"(zo_printf("\t\x41\101\n%#d", 1);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                                      "%#d",   nullptr  },
    {"literal_from_macro",         "#define FMT \"x %#d\\n\"\nzo_printf(FMT, 1);",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                                      "%#d",
     "the format comes from the macro 'FMT'"                                                                                                                                          },
    {"call_through_macro",         "#define SAY(...) zo_printf(__VA_ARGS__)\nSAY(\"%s\\n\", 42);",
     "'%s' reads a string; the argument is not a string (int)",                                                                                                     "42",    nullptr  },
    {"format_wrapper",
     "void log_at(int level, const char *fmt, ...) ZO_FORMAT(2, 3);\n"
     "log_at(1, \"%s\\n\", 42);",                                                                  "'%s' reads a string; the argument is not a string (int)",       "42",    nullptr  },
    {"format_wrapper_clean",
     "void log_at(int level, const char *fmt, ...) ZO_FORMAT(2, 3);\n"
     "log_at(1, \"%s %d\\n\", \"a\", 2);",                                                         nullptr,                                                         nullptr, nullptr  },
    {"format_wrapper_macro_index",
     "#define AT 2\nvoid log_at(int, const char *, ...) ZO_FORMAT(AT, 3);\n"
     "log_at(1, \"%d\\n\");",                                                                      "'%d' finds no argument: too few arguments",                     "%d",    nullptr  },
    {"va_list_wrapper",
     "void vlog(const char *fmt, va_list ap) ZO_FORMAT(1, 0);\n"
     "vlog(\"%-05d\", ap);",                                                                       "'%-05d': flag '0' is ignored when another flag '-' is present", "%-05d", nullptr  },
    {"unmarked_function",          "void plain(const char *fmt, ...);\nplain(\"%s\", 42);",        nullptr,                                                         nullptr,
     nullptr                                                                                                                                                                          },
    {"nonliteral_skipped",         R"(const char *g = "%d"; zo_printf(g, 1L); zo_printf(f);)",     nullptr,
     nullptr,                                                                                                                                                                nullptr  },
    {"literal_from_inner_macro",
     "#define FMT \"x %#d\\n\"\n#define CALL(...) zo_printf(__VA_ARGS__)\nCALL(FMT, 1);",          "'%#d': flag '#' has no effect with this conversion 'd'",        "%#d",
     "the format comes from the macro 'FMT'"                                                                                                                                          },
    {"caret_after_utf8",           R"(zo_printf("é€ %#d", 1);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                                      "%#d",   nullptr  },
};

// Formats that are constants, followed as printf's own checks follow them;
// the fault points into the literal, the note at the call.
const t_case g_constant_cases[] = {
    {"const_array",                                              "static const char fmt[] = \"%ld\\n\";\nzo_printf(fmt, 5000000000L);",
     "'%ld' reads an int; the argument is 64-bit (long)",                                                                                          "5000000000L",       g_int_fix                                                                                                                                            },
    {"const_array_spec",                                         "static const char fmt[] = \"%#d\\n\";\nzo_printf(fmt, 1);",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                     "%#d",
     "the format is the constant 'fmt', used here"                                                                                                                                                                                                                                                                           },
    {"const_pointer",                                            "static const char *const f2 = \"%lu\\n\";\nzo_printf(f2, 1);",
     "'%lu' reads 64 bits; the argument is 32-bit (int)",                                                                                          "1);",               "use %u"                                                                                                                                             },
    {"local_const_array",                                        "const char fmt[] = {\"%s\"};\nzo_printf(fmt, x);",
     "'%s' reads a string; the argument is not a string (int)",                                                                                    "x);",               nullptr                                                                                                                                              },
    {"conditional_both_arms",                                    R"(zo_printf(x > 1 ? "%s\n" : "%d\n", buf);)",
     "'%d' reads an integer; the argument is not an integer (char *)",                                                                             "buf",               nullptr                                                                                                                                              },
    {"conditional_each_arm",                                     R"(zo_printf(x ? "%#d" : "%+u", 1u);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                     "%#d",               nullptr,
     "'%+u': flag '+' has no effect with this conversion 'u'", "%+u"},
    {"conditional_known",                                                     R"(zo_printf(1 ? "%d" : "%s", 1);)",                                                                                                                          nullptr,                                                                                                                 nullptr,                                             nullptr                                                                 },
    {"conditional_null_arm",                                                   R"(zo_printf(x ? "%d" : 0, 1);)",                                                                                                                        "the format is a null pointer",                                                                                                            "0,",
     nullptr},
    {"elvis_arms",                                                    R"(zo_printf(f ?: "%s", 1);)",
     "'%s' reads a string; the argument is not a string (int)",                                                                                                                       "1);",                                                          nullptr                                                                                                                                                                                                                                                               },
    {"offset",                                                   R"(zo_printf("%ld\n" + 0, 5000000000L);)",
     "'%ld' reads an int; the argument is 64-bit (long)",                                                                                                                          "5000000000L",g_int_fix                                                                                                                                                                                                                                                                     },
    {"offset_past_a_spec",                                                 R"(zo_printf("%s%d" + 2, "a");)",
     "'%d' reads an integer; the argument is not an integer (char[2])",                                                                                                            "\"a\"",                                                       nullptr                                                                                                                                                                                                                                                       },
    {"offset_outside",                                                   R"(zo_printf("%d" + 3, 1); zo_printf(&"%d"[-1], 1);)",
     "the format starts outside its literal",                                                                                                                  "\"%d\" + 3",nullptr,
     "the format starts outside its literal", "\"%d\"[-1]"},
    {"address_of_index",                                                   R"(zo_printf(&"ab%#d"[2], 1);)",
     "'%#d': flag '#' has no effect with this conversion 'd'",                                                                                        "%#d",                                                                                                           nullptr                                                                                                                                                                                                                                              },
    {"format_arg_function",
     "const char *tr(const char *) __attribute__((format_arg(1)));\nzo_printf(tr(\"%s\"), 1);",                                                                   "'%s' reads a string; the argument is not a string (int)","1);",nullptr},
    {"function_name", R"(zo_printf(__func__, 1);)",
     "too many arguments: argument 1 is not read by the format",                    "1);",                                                                                                                                                 nullptr                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              },
    {"not_const_skipped",
     R"(const char *g = "%d"; char h[] = "%s"; zo_printf(g, 1L); zo_printf(h, 1);)",                                                                 nullptr,
     nullptr,nullptr},
};

// Marks GCC's format attribute would refuse: an error at the mark, and the
// wrapper is not checked with it.
const t_case g_mark_cases[] = {
    {"mark_zero",           "void m(const char *, ...) ZO_FORMAT(0, 0);",
     "ZO_FORMAT(0, 0): the format's index is out of range: the function has 1 parameters",  "ZO_FORMAT(0",          nullptr},
    {"mark_past_params",    "void m(const char *) ZO_FORMAT(5, 6);",
     "ZO_FORMAT(5, 6): the format's index is out of range: the function has 1 parameters",  "ZO_FORMAT(5",          nullptr},
    {"mark_first_not_dots", "void m(const char *, ...) ZO_FORMAT(1, 1);",
     "ZO_FORMAT(1, 1): the first argument is the '...', parameter 2",                       "ZO_FORMAT(1",          nullptr},
    {"mark_negative",       "void m(const char *, ...) ZO_FORMAT(-1, 2);",
     "the ZO_FORMAT mark does not read as two indices: 'zo_format -1 2'; it takes the format's "
     "parameter (from 1) and the first argument's (or 0)",                                  "ZO_FORMAT(-1",         nullptr},
    {"mark_past_int_max",   "void m(const char *, ...) ZO_FORMAT(4294967297, 2);",
     "the ZO_FORMAT mark does not read as two indices: 'zo_format 4294967297 2'; it takes the "
     "format's parameter (from 1) and the first argument's (or 0)",                         "ZO_FORMAT(4294967297", nullptr},
    {"mark_not_text",       "void m(int, ...) ZO_FORMAT(1, 2);",
     "ZO_FORMAT(1, 2): parameter 1 is not a 'const char *' (int)",                          "ZO_FORMAT(1",          nullptr},
    {"mark_no_dots",        "void m(const char *, int) ZO_FORMAT(1, 2);",
     "ZO_FORMAT(1, 2): the function takes no '...'; mark a va_list form with 0",            "ZO_FORMAT(1",
     nullptr                                                                                                               },
    {"mark_va_list",        "void m(const char *, va_list) ZO_FORMAT(1, 0);",      nullptr, nullptr,                nullptr},
};

// Code moved from printf: each place that prints otherwise, under
// --from-printf; a constant argument that shows no difference is spared.
const t_case g_porting_cases[] = {
    {"precision_on_number",      R"(zo_printf("%.5d\n", x);)",
     "'%.5d' prints otherwise than printf: a precision adds no digits to a number (printf pads it "
     "with zeros, and prints nothing for a 0 at precision 0)",                                 "%.5d",        "pad with the 0 flag and a width instead"                              },
    {"star_precision_on_string", R"(zo_printf("%.*s\n", x, buf);)",
     "'%.*s' prints otherwise than printf: a '*' precision of 0 prints the whole string (printf "
     "prints none of it)",                                                                     "%.*s",        "guard a length of 0"                                                  },
    {"star_precision_known",     R"(zo_printf("%.*s\n", 3, buf);)",             nullptr,       nullptr,       nullptr                                                                },
    {"alternate_of_zero",        R"(zo_printf("%#x %#x\n", 5u, (unsigned)x);)",
     "'%#x' prints otherwise than printf: '#' prefixes a 0 too (printf prints a bare 0)",      "%#x\\n",
     "print a 0 without '#'"                                                                                                                                                         },
    {"sign_of_zero",             R"(zo_printf("%+d\n", 0);)",
     "'%+d' prints otherwise than printf: a 0 takes no sign (printf prints +0, or a space before "
     "it)",                                                                                    "%+d",         nullptr                                                                },
    {"short_not_narrowed",       R"(zo_printf("%hhu\n", 300);)",
     "'%hhu' prints otherwise than printf: the modifier narrows nothing (printf prints the value "
     "cut to a short or a char)",                                                              "%hhu",        "cast the argument to the narrow type"                                 },
    {"char_zero",                R"(zo_printf("[%c%c]\n", 'a', 0);)",
     "'%c' prints otherwise than printf: a character 0 adds nothing (printf writes the byte)", "%c]",         nullptr                                                                },
    {"negative_star_width",      R"(zo_printf("%*d|\n", x, 1);)",
     "'%*d' prints otherwise than printf: a negative '*' width pads nothing (printf pads on the "
     "right)",                                                                                 "%*d",         "pass the '-' flag and a width of 0 or more"                           },
    {"colour_tag",               R"(zo_printf("{red} alert\n");)",
     "'{red}' prints otherwise than printf: a colour tag in the text becomes an escape sequence "
     "(printf prints the braces)",                                                             "{red}",       "pass the text as an argument of %s"                                   },
    {"warning_line",             R"(zo_printf("%05s\n", "ab");)",
     "'%05s': flag '0' has no effect with this conversion 's'",                                "%05s",        nullptr,
     "'%05s' prints otherwise than printf: the specification draws a warning, a line on "
     "descriptor 1 before the text (printf prints none)", "%05s"},
    {"same_as_printf",                    R"(zo_printf("%d %-5s|%5u %lx %%\n", x, buf, 7u, 1UL);)",                                                                 nullptr,                                                               nullptr,
     nullptr},
};

// The unit around a case: head, then the body on lines of its own.
const char g_head[] = "// Generated by the zo-check table test.\n"
                      "#include <zo.h>\n"
                      "#include <stdarg.h>\n"
                      "#include <stddef.h>\n"
                      "#include <stdint.h>\n"
                      "struct s_pair {\n"
                      "    int a, b;\n"
                      "};\n"
                      "void callee(void);\n"
                      "void cases(va_list ap, int x, char *buf, char **out, const char *f) {\n";

// "file:line:column" of the first place of at after the head.
std::string place_of(const std::string &file, const std::string &unit, const char *at) {
    size_t found = unit.find(at, sizeof g_head - 1);
    // A row whose text is not in its unit is a mistake in the table. The sentence returned here
    // cannot match a place the checker prints, so the case fails in expect_fault and shows this
    // sentence as the place it wanted, instead of walking to an offset of npos.
    if (found == std::string::npos)
        return file + ": no '" + at + "' in the case";
    // Both count from 1, as compilers print them, so a match at offset 0 would be 1:1.
    size_t line = 1, column = 1;
    for (size_t i = 0; i < found; i++) {
        // Counts bytes, not characters. In caret_after_utf8 the text before the specification is
        // 11 bytes of call, 2 for the first letter, 3 for the euro sign and a space, 17 in all, so
        // column 18 is expected; counting characters would give 15.
        column++;
        // Only a real newline counts. In a raw string row, \n is a backslash and an n and takes
        // two columns. In adjacent_literals_spec the body has a real line break, then ten spaces,
        // a quote and "%#x ", so its fault is expected at 12:16.
        if (unit[i] == '\n') {
            line++;
            // Overrides the increment made for the newline itself, so the first character of the
            // next line gets column 1.
            column = 1;
        }
    }
    // Takes the same path string that is handed to the checker, since the output is expected to
    // name the unit exactly as it was given on the command line.
    return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The message of a fault at its place, as the run prints it.
void expect_fault(const t_check_run &run, const std::string &where, const char *message) {
    // Place and message are searched as one string, so the right message at a wrong column fails,
    // and so does a right place with another message. The check is not fatal: the rest of the case
    // still runs, and one failing row shows everything that differs.
    EXPECT_NE(run.output.find(where + ": error: " + message), std::string::npos)
        << "want " << where << ": " << message << "\ngot:\n"
        << run.output;
}

// Runs one row from start to end: build the unit, run the checker, then compare. A clean row ends
// after two checks. For a faulty row the order is status, first fault, number of faults, second
// fault with its order, and notes. The options go to zo-check itself, not to the compiler, and are
// the only thing the two suites vary.
void expect_case(const t_case &c, const std::string &options) {
    // The head ends with a newline, so a body that opens with #define starts a line of its own, as
    // a directive must. The newline before the closing brace does the same at the other end: the
    // brace cannot become part of the body's last line. Changing the head moves every expected
    // line, but no row needs an edit, since places are computed from this same string.
    std::string unit = std::string(g_head) + c.body + "\n}\n";
    // The path that comes back is kept, because both the run and the expected places are built
    // from it.
    std::string file = write_unit(std::string(c.name) + ".c", unit);
    // The dialect is C11 with the GNU extensions, which some bodies rely on: elvis_arms omits the
    // middle operand of ?: and format_arg_function uses __attribute__.
    t_check_run run = run_check(options, file, "-std=gnu11");
    // A row without a message is as much a test as the others: it pins a call that must not be
    // refused, such as %.2147483647s, whose precision is exactly the largest int.
    if (!c.message) {
        // Also fails when the checker did not end by itself, since run_check then reports -1.
        EXPECT_EQ(run.status, 0) << run.output;
        // Stricter than looking for the absence of errors: a stray note or warning on a clean unit
        // fails as well, even if the status is 0.
        EXPECT_EQ(run.output, "");
        // The code below builds a search text from c.at, which is null in the clean rows, so they
        // must not reach it.
        return;
    }
    // The status tells that something was found, not how much: every_fault has two faults and
    // still expects 1. A crash, reported as -1, is told apart from a refusal here.
    EXPECT_EQ(run.status, 1) << run.output;
    // For literal_from_macro the first match lies in the #define line and not in the call, so the
    // fault is expected at 11:16, inside the macro's definition.
    std::string where = place_of(file, unit, c.at);
    // Shows that the fault is there at least once. That nothing else was reported is left to the
    // count that follows.
    expect_fault(run, where, c.message);
    // An exact count catches both a fault that goes missing and one too many, such as a second
    // report caused by the first. It counts the bare word with its colon anywhere in the output,
    // so a new message or note that contained "error:" itself would upset it.
    EXPECT_EQ(count_of(run.output, "error:"), c.then ? 2u : 1u) << run.output;
    // Seven rows come here, most of them two faults in one call. In offset_outside the two faults
    // belong to two calls.
    if (c.then) {
        // May lie to the left of the first place. In too_few_star_precision the first fault points
        // at the argument "abc", 11:21, and this one at the specification, 11:12.
        std::string then_where = place_of(file, unit, c.then_at);
        // Both faults may share a place: in warning_line each points at %05s, and only the
        // messages tell them apart.
        expect_fault(run, then_where, c.then);
        // Compares where the two messages start in the output. The order wanted is that of the
        // specifications, not of the places pointed at: in leftmost_first the fault of %ld comes
        // first although it points at 1L, to the right of the %f that the second one points at. A
        // message that is missing gives npos, the largest value, so a lost second fault would pass
        // here and is caught by expect_fault just above.
        EXPECT_LT(run.output.find(where + ": error: " + c.message),
                  run.output.find(then_where + ": error: " + c.then))
            << "the leftmost fault first:\n"
            << run.output;
    }
    // Looks for the text anywhere in the output: neither the note's place nor the fault it belongs
    // to is compared. A row with two faults can therefore name one note, as p_of_function does
    // with "use %lp".
    if (c.note) {
        // The leading ": note: " and the closing newline pin both ends, so "use %lu" is not
        // satisfied by a longer suggestion. The flags and width the caller wrote are part of what
        // is compared: for %-8zx the row wants "use %-8lx".
        EXPECT_NE(run.output.find(std::string(": note: ") + c.note + "\n"), std::string::npos)
            << "want the note " << c.note << "\ngot:\n"
            << run.output;
    } else if (!c.then) {
        // Each note that begins with "the format " is counted once on both sides, so equal counts
        // mean that there is no note of another kind. Notes telling where a format comes from are
        // let through in this way, and a row such as local_const_array can leave them unlisted,
        // while a suggested replacement that the row does not name fails.
        EXPECT_EQ(count_of(run.output, "note:"), count_of(run.output, ": note: the format "))
            << "a fix note where none applies:\n"
            << run.output;
    }
}

// Empty, because a case needs nothing set up or torn down. It has to be a type of its own, since
// googletest ties TEST_P and the instantiations together by this name: the tables attached to it
// are run without options.
struct t_table_test : testing::TestWithParam<t_case> {};

// Runs once for each row of every table attached to the suite, so a new row is a new test without
// further code. Each row starts its own zo-check process and can be run alone by a filter on its
// name.
TEST_P(t_table_test, ReportsTheFaultAtItsPlace) {
    // With no option, differences from printf must stay silent: too_many_tag has {red} in its
    // format and expects only the fault about its surplus argument, though the same kind of tag is
    // a fault of its own in the other suite.
    expect_case(GetParam(), "");
}

// Separate from t_table_test because the option belongs to the test body, not to the row. A row
// placed under the wrong suite would be run with the wrong option and expect the wrong number of
// faults.
struct t_porting_test : testing::TestWithParam<t_case> {};

// The rows have the same shape and the same rules as in the other suite, including that a null
// message demands complete silence.
TEST_P(t_porting_test, ReportsWherePrintfPrintsOtherwise) {
    // The option adds to the ordinary checks and does not replace them. The call
    // zo_printf("%05s\n", "ab") shows it: as flag_zero_on_s, without the option, it must draw one
    // fault, and as warning_line, with it, that same fault and a second one about printf.
    expect_case(GetParam(), "--from-printf");
}

// Passed to googletest as the name generator. Without it the tests would be numbered, and adding a
// row in the middle of a table would rename all those after it. With it a test reads
// Format/t_table_test.ReportsTheFaultAtItsPlace/flag_hash_on_d.
std::string case_name(const testing::TestParamInfo<t_case> &info) {
    // Makes a string of its own from the literal, as googletest wants the name by value.
    return info.param.name;
}

// ValuesIn takes the array with its length, so a row added to a table is picked up without a count
// to update. This table also pins limits: a precision of 2147483647 passes and a width of
// 2147483648, one past the largest int, is refused. The quoted specification ends where reading
// stopped, which is why "%llld" is reported as '%lll'.
INSTANTIATE_TEST_SUITE_P(Format, t_table_test, testing::ValuesIn(g_format_cases), case_name);
// Counts what a format consumes. In stars_and_ran, {ran} takes 1, "%*.*s" takes 5, 2 and "abc",
// and "%-*d" takes 4 and 7, six arguments in all. A colour tag such as {red} takes none. A '*'
// that meets a wrong type still uses the argument up, so "%.*s" with only "abc" draws a type fault
// and a missing argument.
INSTANTIATE_TEST_SUITE_P(Count, t_table_test, testing::ValuesIn(g_count_cases), case_name);
// The rows expect long, and size_t as unsigned long, to be 64 bits wide, so they hold only for
// targets of that kind. Types narrower than int pass under narrow_ints, because C promotes them to
// int when they go through the '...'; an unsigned 2u is accepted by %lld as well.
INSTANTIATE_TEST_SUITE_P(Int, t_table_test, testing::ValuesIn(g_int_cases), case_name);
// Width must match in both directions: %u refuses 1UL as too wide and %lu refuses 1 as too narrow.
// The modifier z does not follow the size of size_t here, so %zu accepts 1u and refuses sizeof x.
// The suggestion keeps the flags, as %#O with an int becomes %#o.
INSTANTIATE_TEST_SUITE_P(Unsigned, t_table_test, testing::ValuesIn(g_unsigned_cases), case_name);
// A function pointer under %p draws two faults, one for the conversion and one for the argument,
// while under %lp only the argument is wrong. Strings may be pointers to plain, signed or unsigned
// char, but a single char or an int pointer is refused.
INSTANTIATE_TEST_SUITE_P(Pointer, t_table_test, testing::ValuesIn(g_pointer_cases), case_name);
// For the va_list forms the arguments cannot be seen, so "%d %d %s" with ap must be clean while a
// bad flag in the same position is still reported. The each_call row has a correct call before a
// wrong one, which shows that a clean call does not end the checking of a body.
INSTANTIATE_TEST_SUITE_P(Entry, t_table_test, testing::ValuesIn(g_entry_cases), case_name);
// Faults must land on source columns, not on offsets in the string's value. In escapes_before_spec
// the four characters before %#d are written as the twelve of \t\x41\101\n, so the fault is
// expected at 11:24. A wrapper is checked only when it carries the mark: unmarked_function passes
// "%s" with 42 and stays clean.
INSTANTIATE_TEST_SUITE_P(Source, t_table_test, testing::ValuesIn(g_source_cases), case_name);
// Only what cannot change is followed: not_const_skipped is clean because its pointer can be set
// anew and its array can be written. With an unknown condition both arms are checked, with a
// constant one only the arm taken. An offset shifts the reading: "%s%d" + 2 starts at %d, which
// then meets "a". The literal "%d" ends with its zero at index 2, so + 3 is outside.
INSTANTIATE_TEST_SUITE_P(Constant, t_table_test, testing::ValuesIn(g_constant_cases), case_name);
// These bodies have no call at all; the fault is in the declaration and points at the mark. The
// index 4294967297 is 2^32 + 1, which cut to 32 bits would become 1, a valid index, so that row
// fails if the number is read without a range check. Zero is refused for the format but accepted
// for the first argument, as mark_va_list shows.
INSTANTIATE_TEST_SUITE_P(Mark, t_table_test, testing::ValuesIn(g_mark_cases), case_name);
// The only table run with --from-printf; its expectations do not hold without it. Constants decide
// whether a difference can show: in alternate_of_zero the first %#x prints 5 and is spared, while
// the second prints x, which may be 0. In short_not_narrowed, printf would cut 300 to an unsigned
// char and print 300 - 256 = 44.
INSTANTIATE_TEST_SUITE_P(FromPrintf, t_porting_test, testing::ValuesIn(g_porting_cases), case_name);

} // namespace
