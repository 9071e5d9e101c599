# SPDX-License-Identifier: MIT
# The calls that must not compile: zo_case(name, the function the compiler
# must report, what that report names (separated by |), the call). A case
# whose function is "-" must compile: the twin that shows what was wrong.
# Each case is one line of a main() that has an int x and a char buf[16].

# Every warning of the run-time checks.
zo_case(flag_hash_on_d flag_has_no_effect_with_this_conversion "'#'|'d'" [[zo::print("%#d\n", 1)]])
zo_case(flag_plus_on_u flag_has_no_effect_with_this_conversion "'+'|'u'" [[zo::print("%+u\n", 1u)]])
zo_case(flag_zero_on_s flag_has_no_effect_with_this_conversion "'0'|'s'" [[zo::print("%05s\n", "ab")]])
zo_case(flag_space_on_lp flag_has_no_effect_with_this_conversion "' '|'p'" [[zo::print("% lp\n", &x)]])
zo_case(flag_hash_on_c flag_has_no_effect_with_this_conversion "'#'|'c'" [[zo::print("%#c\n", 'a')]])
zo_case(space_with_plus flag_is_ignored_when_another_flag_is_present "' '|'+'" [[zo::print("%+ d\n", 1)]])
zo_case(zero_with_minus flag_is_ignored_when_another_flag_is_present "'0'|'-'" [[zo::print("%-05d\n", 1)]])
zo_case(zero_with_precision - "" [[zo::print("%05.3d\n", 1)]])
zo_case(modifier_on_s length_modifier_has_no_effect_with_this_conversion "'s'" [[zo::print("%hs\n", "ab")]])
zo_case(modifier_on_c length_modifier_has_no_effect_with_this_conversion "'c'" [[zo::print("%hhc\n", 'a')]])
zo_case(long_s_and_c - "" [[zo::print("%ls %lc %S %C\n", "a", 'b', "c", 'd')]])
zo_case(conversion_f unsupported_conversion "'f'" [[zo::print("%5.2f\n")]])
zo_case(conversion_B unsupported_conversion "'B'" [[zo::print("%B\n")]])
zo_case(conversion_after_ll unsupported_conversion "'l'" [[zo::print("%llld\n")]])
zo_case(percent - "" [[zo::print("100%% %5%\n")]])

# Argument counts, in both directions; '*' and {ran} take one each.
zo_case(too_few too_few_arguments "" [[zo::print("%d %d\n", 1)]])
zo_case(too_few_none too_few_arguments "" [[zo::print("%s\n")]])
zo_case(too_many too_many_arguments "" [[zo::print("%d\n", 1, 2)]])
zo_case(too_many_plain too_many_arguments "" [[zo::print("hello\n", 1)]])
zo_case(too_many_percent too_many_arguments "" [[zo::print("100%%\n", 1)]])
zo_case(too_few_star_width too_few_arguments "" [[zo::print("%*d\n", 5)]])
zo_case(too_few_star_precision too_few_arguments "" [[zo::print("%.*s\n", "abc")]])
zo_case(too_few_ran too_few_arguments "" [[zo::print("{ran}%d\n", 1)]])
zo_case(too_many_tag too_many_arguments "" [[zo::print("{red}%d{eoc}\n", 1, 2)]])
zo_case(stars_and_ran - "" [[zo::print("{ran}%*.*s|%-*d\n", 1, 5, 2, "abc", 4, 7)]])

# d, i, c, '*' and {ran} read an int, whatever the modifier.
zo_case(ld_of_long argument_is_64_bit_but_this_conversion_reads_an_int "position<1>|long" [[zo::print("%ld\n", 4294967297L)]])
zo_case(lld_of_long_long argument_is_64_bit_but_this_conversion_reads_an_int "position<1>" [[zo::print("%lld\n", 1LL)]])
zo_case(D_of_size_t argument_is_64_bit_but_this_conversion_reads_an_int "position<1>" [[zo::print("%D\n", sizeof x)]])
zo_case(i_of_ptrdiff_t argument_is_64_bit_but_this_conversion_reads_an_int "position<2>" [[zo::print("%i %i\n", 1, &x - &x)]])
zo_case(c_of_long argument_is_64_bit_but_this_conversion_reads_an_int "position<1>" [[zo::print("%c\n", 65L)]])
zo_case(star_width_of_size_t argument_is_64_bit_but_this_conversion_reads_an_int "position<1>" [[zo::print("%*d\n", sizeof x, 1)]])
zo_case(star_precision_of_long argument_is_64_bit_but_this_conversion_reads_an_int "position<2>" [[zo::print("%*.*s\n", 5, 2L, "abc")]])
zo_case(ran_of_long argument_is_64_bit_but_this_conversion_reads_an_int "position<1>" [[zo::print("{ran}x\n", 2L)]])
zo_case(narrow_ints - "" [[zo::print("%ld %lld %D %c %d %d %u\n", 1, 2u, true, 'a', short(4), char16_t(5), 6)]])
zo_case(d_of_pointer argument_is_not_an_integer "position<1>" [[zo::print("%d\n", "12")]])
zo_case(d_of_double argument_is_not_an_integer "position<1>" [[zo::print("%d\n", 1.5)]])

# u o x X b read 32 bits, and 64 with l, ll, j or as U and O; z is 32 bits.
zo_case(zu_of_size_t zu_reads_32_bits_use_lu "position<1>" [[zo::print("%zu\n", sizeof x)]])
zo_case(zx_of_size_t zu_reads_32_bits_use_lu "position<1>" [[zo::print("%zx\n", sizeof x)]])
zo_case(lu_of_size_t - "" [[zo::print("%lu %zu\n", sizeof x, 1u)]])
zo_case(u_of_long argument_is_64_bit_but_this_conversion_reads_32_bits "position<1>" [[zo::print("%u\n", 1UL)]])
zo_case(x_of_uint64 argument_is_64_bit_but_this_conversion_reads_32_bits "position<1>" [[zo::print("%x\n", std::uint64_t(1))]])
zo_case(hx_of_long argument_is_64_bit_but_this_conversion_reads_32_bits "position<1>" [[zo::print("%hx\n", 1L)]])
zo_case(lu_of_int argument_is_32_bit_but_this_conversion_reads_64_bits "position<1>" [[zo::print("%lu\n", 1)]])
zo_case(U_of_unsigned - "" [[zo::print("%U %lx %lu\n", 1u, std::uint16_t(2), static_cast<unsigned char>(3))]])
zo_case(lu_of_unsigned_past_plan - "" [[zo::print("{bol}a{eoc}b{bol}c{eoc}d{bol}e{eoc}%lu\n", 1u)]])
zo_case(O_of_int argument_is_32_bit_but_this_conversion_reads_64_bits "position<1>" [[zo::print("%O\n", 8)]])
zo_case(jx_of_bool argument_is_32_bit_but_this_conversion_reads_64_bits "position<2>" [[zo::print("%jx %jx\n", 1L, true)]])
zo_case(wide_unsigned - "" [[zo::print("%lu %llo %jx %lX %lb %U %O\n", 1UL, 2L, std::uint64_t(3), 4LL, 5UL, sizeof x, 7L)]])
zo_case(x_of_string argument_is_not_an_integer "position<1>" [[zo::print("%x\n", std::string("1"))]])

# s takes text; %lp takes an object pointer, %p is refused.
zo_case(s_of_int argument_is_not_a_string "position<1>" [[zo::print("%s\n", 42)]])
zo_case(s_of_char argument_is_not_a_string "position<1>" [[zo::print("%s\n", 'a')]])
zo_case(s_of_int_pointer argument_is_not_a_string "position<1>" [[zo::print("%s\n", &x)]])
zo_case(strings - "" [[zo::print("%s %s %s %S %.2s\n", "a", buf, std::string("b"), std::string_view("c"), "def")]])
zo_case(p_of_pointer p_shows_32_bits_use_lp "" [[zo::print("%p\n", &x)]])
zo_case(hp_of_pointer p_shows_32_bits_use_lp "" [[zo::print("%#hp\n", &x)]])
zo_case(lp_of_long argument_is_not_an_object_pointer "position<1>" [[zo::print("%lp\n", 1L)]])
zo_case(lp_of_function argument_is_not_an_object_pointer "position<1>" [[zo::print("%lp\n", +[] {})]])
zo_case(pointers - "" [[zo::print("%lp %llp %#20jp %lp\n", &x, buf, "text", static_cast<const void *>(&x))]])
zo_case(volatile_pointers - "" [[volatile char vbuf[4] = {}; const volatile int cv = 0; zo::print("%lp %lp\n", vbuf, &cv)]])
zo_case(s_of_volatile_chars argument_is_not_a_string "position<1>" [[volatile char vbuf[4] = {}; zo::print("%s\n", vbuf)]])
zo_case(d_of_volatile_pointer argument_is_not_an_integer "position<1>" [[const volatile int cv = 0; zo::print("%d\n", &cv)]])

# Formats the run-time engine fails or that end inside a specification.
zo_case(width_past_int_max width_or_precision_does_not_fit_an_int "" [[zo::print("%2147483648d\n", 1)]])
zo_case(precision_past_int_max width_or_precision_does_not_fit_an_int "" [[zo::print("%.99999999999s\n", "a")]])
zo_case(width_at_int_max - "" [[zo::format("%.2147483647s", "a")]])
zo_case(ends_after_percent format_ends_inside_a_specification "" [[zo::print("100%")]])
zo_case(ends_after_width format_ends_inside_a_specification "" [[zo::print("%-5")]])
zo_case(null_format format_is_a_null_pointer "" [[zo::print(static_cast<const char *>(nullptr))]])
zo_case(format_not_constant "constant expression" "" [[const char *f = "%d"; zo::print(f, 1)]])
zo_case(runtime_format - "" [[const char *f = "%#d %ld"; zo::print(zo::runtime(f), 1, 2L)]])

# Every entry point checks its format and its arguments; a caller's own
# wrapper passes the check on.
zo_case(dprint_checked too_few_arguments "" [[zo::dprint(2, "%d\n")]])
zo_case(format_checked zu_reads_32_bits_use_lu "position<2>" [[zo::format("%d %zu", 1, sizeof x)]])
zo_case(format_to_checked p_shows_32_bits_use_lp "" [[zo::format_to_buffer(buf, sizeof buf, "[%p]", &x)]])
zo_case(format_to_accepted - "" [[zo::format_to_buffer(nullptr, 0, "[%lp]", &x)]])

# A format longer than a compiler could walk while compiling is refused by
# name; the longest one checked still is, with braces that are no tags.
zo_case(format_too_long format_is_too_long_to_check_while_compiling_use_zo_runtime "" [[struct t_big { char at[zo::g_checked_max + 2]; }; static constexpr t_big big = [] { t_big b{}; for (std::size_t i = 0; i <= zo::g_checked_max; i++) b.at[i] = i % 20 == 19 ? '{' : 'a'; return b; }(); zo::print(big.at)]])
# The longest format checked, of the pieces that cost the walk most: each
# compiler checks it to its own limit.
zo_case(format_longest_checked - "" [[struct t_big { char at[zo::g_checked_max + 1]; }; static constexpr t_big big = [] { t_big b{}; for (std::size_t i = 0; i < zo::g_checked_max; i++) b.at[i] = i % 20 == 19 ? '{' : 'a'; return b; }(); zo::print(big.at)]])
zo_case(format_longest_of_percents - "" [[struct t_big { char at[zo::g_checked_max + 1]; }; static constexpr t_big big = [] { t_big b{}; for (std::size_t i = 0; i < zo::g_checked_max; i++) b.at[i] = '%'; return b; }(); zo::print(big.at)]])
zo_case(format_longest_of_widths - "" [[struct t_big { char at[zo::g_checked_max + 1]; }; static constexpr t_big big = [] { t_big b{}; for (std::size_t i = 0; i + 3 <= zo::g_checked_max; i += 3) { b.at[i] = '%'; b.at[i + 1] = '5'; b.at[i + 2] = '%'; } return b; }(); zo::print(big.at)]])
zo_case(format_longest_of_braces - "" [[struct t_big { char at[zo::g_checked_max + 1]; }; static constexpr t_big big = [] { t_big b{}; const char piece[] = "a{b%%"; for (std::size_t i = 0; i + 5 <= zo::g_checked_max; i += 5) for (int k = 0; k < 5; k++) b.at[i + k] = piece[k]; return b; }(); zo::print(big.at)]])

# The text judged is the text that runs: the argument is converted once. Fmt
# converts in two ways, explicitly to "[%s]\n" and implicitly to the "[%d]\n"
# it holds; the constructor's direct initialisation takes the explicit one,
# so that is the text judged, refused with an int and taken with a string.
zo_case(two_conversions_judged_as_run argument_is_not_a_string "position<1>" [[struct Fmt { char checked[8] = "[%d]\n"; explicit constexpr operator const char *() const { return "[%s]\n"; } constexpr operator char *() const { return const_cast<char *>(checked); } }; zo::print(Fmt{}, 42)]])
zo_case(two_conversions_string - "" [[struct Fmt { char checked[8] = "[%d]\n"; explicit constexpr operator const char *() const { return "[%s]\n"; } constexpr operator char *() const { return const_cast<char *>(checked); } }; zo::print(Fmt{}, "x")]])
# Text types with no conversion to const char * are no format; zo::runtime
# takes a std::string unchecked.
zo_case(string_view_format "(could not convert|no matching function|invalid initialization of reference)" "" [[zo::print(std::string_view("%d\n"), 1)]])
zo_case(string_format "(could not convert|no matching function|invalid initialization of reference)" "" [[zo::print(std::string("%d\n"), 1)]])
zo_case(string_format_at_run_time - "" [[zo::print(zo::runtime(std::string("%d\n")), 1)]])
# An array is its own text: judged up to its terminator, and refused when it
# has none rather than read past its end.
zo_case(array_format - "" [[static constexpr char f[] = "%d\n"; zo::print(f, 1)]])
zo_case(array_format_judged argument_is_not_a_string "position<1>" [[static constexpr char f[] = "%s\n"; zo::print(f, 1)]])
zo_case(array_without_terminator "(outside the bounds|one-past-the-end)" "" [[static constexpr char f[2] = {'%', 'd'}; zo::print(f, 1)]])
