// zo for C++20 callers: zo::print, zo::dprint, zo::format and zo::format_to,
// whose format is checked while compiling by the engine's own reader.
#ifndef ZO_HPP
#define ZO_HPP

#if __cplusplus < 202002L
#error "zo.hpp needs C++20 (-std=c++20); zo.h serves C and older C++"
#endif

#include "zo.h"
#include "zo_spec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zo {

// A refused format stops the compiler at a call of one of these: its name is
// the error message, its template arguments name the flag, the letter or the
// argument (its position and type). They are declared only and never
// constexpr, so reaching one while compiling is an error, and nothing ever
// calls them at run time.
template <int N> struct position {};
void format_is_a_null_pointer();
void too_few_arguments();
void too_many_arguments();
void format_ends_inside_a_specification();
void width_or_precision_does_not_fit_an_int();
void p_shows_32_bits_use_lp();
template <char Conv> void unsupported_conversion();
template <char Conv> void length_modifier_has_no_effect_with_this_conversion();
template <char Flag, char Conv> void flag_has_no_effect_with_this_conversion();
template <char Ignored, char Present> void flag_is_ignored_when_another_flag_is_present();
template <class Position, class Type> void argument_is_64_bit_but_this_conversion_reads_an_int();
template <class Position, class Type> void argument_is_64_bit_but_this_conversion_reads_32_bits();
template <class Position, class Type> void argument_is_32_bit_but_this_conversion_reads_64_bits();
template <class Position, class Type> void zu_reads_32_bits_use_lu();
template <class Position, class Type> void argument_is_not_an_integer();
template <class Position, class Type> void argument_is_not_a_string();
template <class Position, class Type> void argument_is_not_an_object_pointer();

namespace detail {

// What an argument is, as far as a conversion cares.
enum t_arg_kind { arg_int32, arg_int64, arg_string, arg_pointer, arg_other };

template <class T> constexpr t_arg_kind arg_kind_of() {
    using U = std::decay_t<T>;
    if constexpr (std::is_integral_v<U> && sizeof(U) <= 4)
        return arg_int32;
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
        return arg_int64;
    else if constexpr (std::is_same_v<U, const char *> || std::is_same_v<U, char *> ||
                       std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        return arg_string;
    else if constexpr (std::is_pointer_v<U> && !std::is_function_v<std::remove_pointer_t<U>>)
        return arg_pointer;
    else
        return arg_other;
}

// A view has no terminator of its own: it is copied into one, on the stack
// when it is short and on the heap beyond. Lives until the end of the call.
struct t_view_text {
    char local[256];
    char *heap = nullptr;
    const char *text;

    explicit t_view_text(std::string_view v) {
        char *to = local;
        if (v.size() >= sizeof local)
            to = heap = static_cast<char *>(zo_malloc(v.size() + 1));
        zo_memcpy(to, v.data(), v.size());
        to[v.size()] = '\0';
        text = to;
    }
    t_view_text(const t_view_text &) = delete;
    t_view_text &operator=(const t_view_text &) = delete;
    ~t_view_text() {
        zo_strdel(&heap);
    }
};

// Each argument as the C function reads it: integers promoted as through
// "...", strings as terminated text, object pointers as void pointers.
template <class T> constexpr auto hold(const T &value) {
    using U = std::decay_t<T>;
    static_assert(arg_kind_of<U>() != arg_other,
                  "zo takes integers, strings and object pointers only");
    if constexpr (std::is_integral_v<U>)
        return +value;
    else if constexpr (std::is_same_v<U, std::string>)
        return value.c_str();
    else if constexpr (std::is_same_v<U, char *> || std::is_same_v<U, const char *>)
        return static_cast<const char *>(value);
    else
        return static_cast<const void *>(value);
}

inline t_view_text hold(std::string_view value) {
    return t_view_text(value);
}

template <class T> constexpr const T &pass(const T &value) {
    return value;
}

inline const char *pass(const t_view_text &view) {
    return view.text;
}

// The heap text of zo_asprintf, released however the caller's copy ends.
struct t_heap_text {
    char *data = nullptr;
    ~t_heap_text() {
        zo_strdel(&data);
    }
};

// ---- The check, run while compiling -------------------------------------

using t_refusal = void (*)();
using t_letters = std::make_index_sequence<256>;

// The refusals that name characters, one per character, found by it; for a
// flag only the characters that are flags have one.
struct t_by_char {
    t_refusal at[256];
};

template <char Flag, char Conv> constexpr t_refusal flag_refusal() {
    if constexpr (zo_spec_flag_bit(Flag) != 0)
        return &flag_has_no_effect_with_this_conversion<Flag, Conv>;
    else
        return nullptr;
}

template <char Ignored, char Present> constexpr t_refusal pair_refusal() {
    if constexpr (zo_spec_flag_bit(Present) != 0)
        return &flag_is_ignored_when_another_flag_is_present<Ignored, Present>;
    else
        return nullptr;
}

template <std::size_t... C> constexpr t_by_char unsupported_by_letter(std::index_sequence<C...>) {
    return {{&unsupported_conversion<char(C)>...}};
}

template <std::size_t... C> constexpr t_by_char modifier_by_letter(std::index_sequence<C...>) {
    return {{&length_modifier_has_no_effect_with_this_conversion<char(C)>...}};
}

template <char Flag, std::size_t... C>
constexpr t_by_char flag_by_letter(std::index_sequence<C...>) {
    return {{flag_refusal<Flag, char(C)>()...}};
}

template <char Ignored, std::size_t... C>
constexpr t_by_char pair_by_flag(std::index_sequence<C...>) {
    return {{pair_refusal<Ignored, char(C)>()...}};
}

template <char Flag>
inline constexpr t_by_char g_flag_by_letter = flag_by_letter<Flag>(t_letters{});
template <char Flag> inline constexpr t_by_char g_pair_by_flag = pair_by_flag<Flag>(t_letters{});

struct t_by_flag {
    const t_by_char *with_conv[256];
    const t_by_char *with_flag[256];
};

// Only the rows of flags are instantiated.
template <char Flag> constexpr const t_by_char *flag_row(bool pair) {
    if constexpr (zo_spec_flag_bit(Flag) != 0)
        return pair ? &g_pair_by_flag<Flag> : &g_flag_by_letter<Flag>;
    else
        return nullptr;
}

template <std::size_t... F> constexpr t_by_flag by_flag(std::index_sequence<F...>) {
    return {{flag_row<char(F)>(false)...}, {flag_row<char(F)>(true)...}};
}

inline constexpr t_by_char g_unsupported = unsupported_by_letter(t_letters{});
inline constexpr t_by_char g_modifier = modifier_by_letter(t_letters{});
inline constexpr t_by_flag g_flags = by_flag(t_letters{});

constexpr void refuse_char(const t_by_char &table, char c) {
    table.at[static_cast<unsigned char>(c)]();
}

// The first warning the run-time checks would print for a specification.
constexpr void refuse_warning(const t_fmt_warning &w) {
    unsigned char flag = static_cast<unsigned char>(w.what[0]);
    switch (w.kind) {
    case ZO_WARN_CONV:
        refuse_char(g_unsupported, w.conv);
        break;
    case ZO_WARN_MOD_CONV:
        refuse_char(g_modifier, w.conv);
        break;
    case ZO_WARN_FLAG_CONV:
        refuse_char(*g_flags.with_conv[flag], w.conv);
        break;
    default:
        refuse_char(*g_flags.with_flag[flag], w.conv);
        break;
    }
}

// What is wrong with a call, the first thing the check meets: the format
// from left to right, then the number of arguments, then each argument.
enum t_problem {
    problem_none,
    problem_null_format,
    problem_warning, // a run-time check would print t_verdict.warning
    problem_ends_inside,
    problem_overflow,
    problem_p_32_bits,
    problem_too_few,
    problem_too_many,
    problem_64_bit_for_int, // the argument problems, at t_verdict.position
    problem_64_bit_for_32,
    problem_32_bit_for_64,
    problem_z_32_bits,
    problem_not_integer,
    problem_not_string,
    problem_not_pointer,
};

struct t_verdict {
    int problem;
    t_fmt_warning warning;
    std::size_t position; // from 1
};

// One value the format takes from the argument list: ZO_ARG_* and whether a
// 'z' modifier asked for it.
struct t_take {
    std::uint8_t value;
    bool z;
};

// What a whole format takes, in order; count goes on past the room, which
// is one more than the arguments given.
template <std::size_t N> struct t_takes {
    t_take at[N + 1];
    std::size_t count;
};

template <std::size_t N> constexpr void take(t_takes<N> *takes, std::uint8_t value, bool z) {
    if (takes->count <= N)
        takes->at[takes->count] = t_take{value, z};
    takes->count++;
}

// at: the characters after a '%'; *length: how many of them the conversion reads.
template <std::size_t N>
constexpr int judge_spec(const char *at, t_takes<N> *takes, t_verdict *v, std::uint32_t *length) {
    t_fmt_warnings warnings = {};
    t_fmt_spec s = zo_spec_parse(at, &warnings);
    *length = s.length;
    if (s.overflow)
        return problem_overflow;
    if (s.letter == '\0')
        return problem_ends_inside;
    if (warnings.count > 0) {
        v->warning = warnings.at[0];
        return problem_warning;
    }
    if (s.width_from == ZO_COUNT_ARG)
        take(takes, ZO_ARG_INT, false);
    if (s.precision_from == ZO_COUNT_ARG)
        take(takes, ZO_ARG_INT, false);
    if (s.value == ZO_ARG_POINTER && !s.wide)
        return problem_p_32_bits;
    if (s.value != ZO_ARG_NONE)
        take(takes, s.value, s.modifier[0] == 'z');
    return problem_none;
}

// at: a '{'. Returns how many characters it stands for: a '{' that begins
// no tag is one ordinary character.
template <std::size_t N> constexpr std::uint32_t judge_tag(const char *at, t_takes<N> *takes) {
    t_fmt_tag tag = zo_spec_read_tag(at);
    if (tag.row < 0)
        return 1;
    if (tag.takes_int)
        take(takes, ZO_ARG_INT, false);
    return tag.length;
}

// The walk of the run-time driver: a '%' begins a specification, a '{' may
// begin a tag, anything else is text. Stops at the first problem.
template <std::size_t N>
constexpr int judge_walk(const char *format, t_takes<N> *takes, t_verdict *v) {
    for (std::size_t i = 0; format[i] != '\0';) {
        std::uint32_t length = 0;
        if (format[i] == '%') {
            if (int problem = judge_spec(format + i + 1, takes, v, &length))
                return problem;
            i += 1 + length;
        } else if (format[i] == '{') {
            i += judge_tag(format + i, takes);
        } else {
            i++;
        }
    }
    return problem_none;
}

// Any pointer but one to a function: void pointers and text included.
template <class T>
constexpr bool is_object_pointer = std::is_pointer_v<std::decay_t<T>> &&
                                   !std::is_function_v<std::remove_pointer_t<std::decay_t<T>>>;

// What one argument is, as the checks of its type see it.
struct t_arg {
    t_arg_kind kind;
    bool object_pointer;
};

template <class A> constexpr t_arg arg_of() {
    return t_arg{arg_kind_of<std::remove_cvref_t<A>>(), is_object_pointer<A>};
}

constexpr int judge_integer(t_take take, t_arg_kind kind) {
    if (kind != arg_int32 && kind != arg_int64)
        return problem_not_integer;
    if (take.value == ZO_ARG_U64)
        return kind == arg_int32 ? problem_32_bit_for_64 : problem_none;
    if (kind != arg_int64)
        return problem_none;
    if (take.value != ZO_ARG_U32)
        return problem_64_bit_for_int;
    return take.z ? problem_z_32_bits : problem_64_bit_for_32;
}

// An argument against what the format takes at its place.
constexpr int judge_argument(t_take take, t_arg arg) {
    if (take.value == ZO_ARG_STRING)
        return arg.kind == arg_string ? problem_none : problem_not_string;
    if (take.value == ZO_ARG_POINTER)
        return arg.object_pointer ? problem_none : problem_not_pointer;
    return judge_integer(take, arg.kind);
}

// The whole call: its format, read by the engine's reader, against the
// arguments' types. Pure, so that it also runs at run time.
template <class... Args> constexpr t_verdict judge(const char *format) {
    t_verdict v = {};
    if (format == nullptr) {
        v.problem = problem_null_format;
        return v;
    }
    t_takes<sizeof...(Args)> takes = {};
    v.problem = judge_walk(format, &takes, &v);
    if (v.problem == problem_none && takes.count > sizeof...(Args))
        v.problem = problem_too_few;
    if (v.problem == problem_none && takes.count < sizeof...(Args))
        v.problem = problem_too_many;
    const t_arg args[sizeof...(Args) + 1] = {arg_of<Args>()...};
    for (std::size_t i = 0; v.problem == problem_none && i < sizeof...(Args); i++) {
        v.problem = judge_argument(takes.at[i], args[i]);
        v.position = i + 1;
    }
    return v;
}

// The refusals of an argument, in the order of t_problem from
// problem_64_bit_for_int on.
template <class P, class T> constexpr void refuse_argument(int problem) {
    constexpr t_refusal by_problem[] = {
        &argument_is_64_bit_but_this_conversion_reads_an_int<P, T>,
        &argument_is_64_bit_but_this_conversion_reads_32_bits<P, T>,
        &argument_is_32_bit_but_this_conversion_reads_64_bits<P, T>,
        &zu_reads_32_bits_use_lu<P, T>,
        &argument_is_not_an_integer<P, T>,
        &argument_is_not_a_string<P, T>,
        &argument_is_not_an_object_pointer<P, T>,
    };
    by_problem[problem - problem_64_bit_for_int]();
}

template <class... Args, std::size_t... I>
constexpr void refuse_at(const t_verdict &v, std::index_sequence<I...>) {
    ((v.position == I + 1
          ? refuse_argument<position<static_cast<int>(I) + 1>, std::remove_cvref_t<Args>>(v.problem)
          : void()),
     ...);
}

// The refusals that name nothing, in the order of t_problem; null where the
// problem names more.
inline constexpr t_refusal g_plain_refusals[] = {
    nullptr,
    &format_is_a_null_pointer,
    nullptr,
    &format_ends_inside_a_specification,
    &width_or_precision_does_not_fit_an_int,
    &p_shows_32_bits_use_lp,
    &too_few_arguments,
    &too_many_arguments,
};

// Turns a verdict into the compiler's error: the call of the function named
// after the problem.
template <class... Args> constexpr void refuse(const t_verdict &v) {
    if (v.problem == problem_none)
        return;
    if (v.problem == problem_warning)
        refuse_warning(v.warning);
    else if (v.problem < problem_64_bit_for_int)
        g_plain_refusals[v.problem]();
    else
        refuse_at<Args...>(v, std::index_sequence_for<Args...>{});
}

} // namespace detail

struct runtime_format {
    const char *text;
};

// Skips the check, for a format that only exists at run time: warnings then
// come at run time, as from the C functions.
inline runtime_format runtime(const char *format) {
    return {format};
}

inline runtime_format runtime(const std::string &format) {
    return {format.c_str()};
}

// A format checked while compiling against the arguments Args; built from a
// constant text, or from zo::runtime() unchecked.
template <class... Args> class basic_format_string {
  public:
    // The argument is converted once, and the text judged is the one stored:
    // a type with two conversions (one explicit) could otherwise be judged
    // by one text and run another.
    template <class S>
    requires std::is_convertible_v<const S &, const char *>
    consteval basic_format_string(const S &format) : text_(format) {
        detail::refuse<Args...>(detail::judge<Args...>(text_));
    }
    basic_format_string(runtime_format format) : text_(format.text) {}
    constexpr const char *get() const {
        return text_;
    }

  private:
    const char *text_;
};

// The arguments are not deduced from the format, only checked against it.
template <class... Args> using format_string = basic_format_string<std::type_identity_t<Args>...>;

// The same as the C functions of the same names, results included.
template <class... Args> int print(format_string<Args...> fmt, Args &&...args) {
    return zo_printf(fmt.get(), detail::pass(detail::hold(args))...);
}

template <class... Args> int dprint(int fd, format_string<Args...> fmt, Args &&...args) {
    return zo_dprintf(fd, fmt.get(), detail::pass(detail::hold(args))...);
}

// The text as a std::string; empty, with errno EOVERFLOW, when it would not
// fit an int.
template <class... Args> std::string format(format_string<Args...> fmt, Args &&...args) {
    detail::t_heap_text text;
    int len = zo_asprintf(&text.data, fmt.get(), detail::pass(detail::hold(args))...);
    if (len < 0)
        return std::string();
    return std::string(text.data, static_cast<std::size_t>(len));
}

// At most size - 1 bytes of the text and a terminator into buf (which may be
// null when size is 0); returns the whole text's length, as zo_snprintf.
template <class... Args>
int format_to(char *buf, std::size_t size, format_string<Args...> fmt, Args &&...args) {
    return zo_snprintf(buf, size, fmt.get(), detail::pass(detail::hold(args))...);
}

} // namespace zo

#endif
