// SPDX-License-Identifier: MIT
// zo for C++20 callers: zo::print, zo::dprint, zo::format and zo::format_to,
// whose format is checked while compiling by the engine's own reader.
#ifndef ZO_HPP
#define ZO_HPP

#if __cplusplus < 202002L
#error "zo.hpp needs C++20 (-std=c++20); zo.h serves C and older C++"
#endif

#include "zo.h"
#include "zo_plan.hpp"
#include "zo_replay.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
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
void format_is_too_long_to_check_while_compiling_use_zo_runtime();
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

// What an argument is, as far as a conversion cares: ZO_ARGK_*.
template <class T> constexpr std::uint8_t arg_kind_of() {
    using U = std::decay_t<T>;
    if constexpr (std::is_integral_v<U> && sizeof(U) <= 4)
        return ZO_ARGK_INT32;
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
        return ZO_ARGK_INT64;
    else if constexpr (std::is_same_v<U, const char *> || std::is_same_v<U, char *> ||
                       std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        return ZO_ARGK_STRING;
    // Bytes of either signedness are text too, as printf's checks take them.
    else if constexpr (std::is_pointer_v<U> &&
                       (std::is_same_v<std::remove_const_t<std::remove_pointer_t<U>>,
                                       unsigned char> ||
                        std::is_same_v<std::remove_const_t<std::remove_pointer_t<U>>, signed char>))
        return ZO_ARGK_STRING;
    else if constexpr (std::is_pointer_v<U> && !std::is_function_v<std::remove_pointer_t<U>>)
        return ZO_ARGK_POINTER;
    else
        return ZO_ARGK_OTHER;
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

// Each argument held as the C function reads it: integers promoted as
// through "...", strings as terminated text, object pointers as void
// pointers; a view as a terminated copy (t_view_text), which passed_to_c
// then hands over as its text.
template <class T> constexpr auto held_for_c(const T &value) {
    using U = std::decay_t<T>;
    static_assert(arg_kind_of<U>() != ZO_ARGK_OTHER,
                  "zo takes integers, strings and object pointers only");
    if constexpr (std::is_integral_v<U>)
        return +value;
    else if constexpr (std::is_same_v<U, std::string>)
        return value.c_str();
    else if constexpr (std::is_pointer_v<U> && arg_kind_of<U>() == ZO_ARGK_STRING)
        return reinterpret_cast<const char *>(value);
    else
        return const_cast<const void *>(static_cast<const volatile void *>(value));
}

inline t_view_text held_for_c(std::string_view value) {
    return t_view_text(value);
}

template <class T> constexpr const T &passed_to_c(const T &value) {
    return value;
}

inline const char *passed_to_c(const t_view_text &view) {
    return view.text;
}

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
        refuse_char(g_unsupported, w.against);
        break;
    case ZO_WARN_MOD_CONV:
        refuse_char(g_modifier, w.against);
        break;
    case ZO_WARN_FLAG_CONV:
        refuse_char(*g_flags.with_conv[flag], w.against);
        break;
    default:
        refuse_char(*g_flags.with_flag[flag], w.against);
        break;
    }
}

// Any pointer but one to a function: void pointers and text included.
template <class T>
constexpr bool is_object_pointer = std::is_pointer_v<std::decay_t<T>> &&
                                   !std::is_function_v<std::remove_pointer_t<std::decay_t<T>>>;

// An unsigned integer narrower than 64 bits: the replay holds every integer
// as 64 bits (erase), so a 64-bit conversion reads it whole.
// (is_unsigned holds for integers alone.)
template <class T>
constexpr bool is_widened = std::is_unsigned_v<T> && !std::is_same_v<T, bool> && sizeof(T) < 8;

// What one argument is, as the judge sees its type.
template <class A> constexpr t_judge_arg arg_of() {
    return t_judge_arg{arg_kind_of<A>(), is_object_pointer<A>, is_widened<std::decay_t<A>>};
}

// A refusal and the problem it names.
struct t_refusal_row {
    int problem;
    t_refusal refuse;
};

constexpr void refuse_by(const t_refusal_row *rows, std::size_t count, int problem) {
    for (std::size_t i = 0; i < count; i++)
        if (rows[i].problem == problem)
            rows[i].refuse();
}

// The refusals of an argument.
template <class P, class T> constexpr void refuse_argument(int problem) {
    // clang-format off
    constexpr t_refusal_row by_problem[] = {
        {ZO_PROBLEM_64_BIT_FOR_INT, &argument_is_64_bit_but_this_conversion_reads_an_int<P, T>},
        {ZO_PROBLEM_64_BIT_FOR_32,  &argument_is_64_bit_but_this_conversion_reads_32_bits<P, T>},
        {ZO_PROBLEM_32_BIT_FOR_64,  &argument_is_32_bit_but_this_conversion_reads_64_bits<P, T>},
        {ZO_PROBLEM_Z_32_BITS,      &zu_reads_32_bits_use_lu<P, T>},
        {ZO_PROBLEM_NOT_INTEGER,    &argument_is_not_an_integer<P, T>},
        {ZO_PROBLEM_NOT_STRING,     &argument_is_not_a_string<P, T>},
        {ZO_PROBLEM_NOT_POINTER,    &argument_is_not_an_object_pointer<P, T>},
    };
    // clang-format on
    refuse_by(by_problem, sizeof by_problem / sizeof by_problem[0], problem);
}

template <class... Args, std::size_t... I>
constexpr void refuse_at(const t_verdict &v, std::index_sequence<I...>) {
    ((v.position == I + 1
          ? refuse_argument<position<static_cast<int>(I) + 1>, std::remove_cvref_t<Args>>(v.problem)
          : void()),
     ...);
}

// The refusals that name nothing.
inline constexpr t_refusal_row g_plain_refusals[] = {
    {ZO_PROBLEM_NULL_FORMAT, &format_is_a_null_pointer              },
    {ZO_PROBLEM_ENDS_INSIDE, &format_ends_inside_a_specification    },
    {ZO_PROBLEM_OVERFLOW,    &width_or_precision_does_not_fit_an_int},
    {ZO_PROBLEM_P_32_BITS,   &p_shows_32_bits_use_lp                },
    {ZO_PROBLEM_TOO_FEW,     &too_few_arguments                     },
    {ZO_PROBLEM_TOO_MANY,    &too_many_arguments                    },
};

// Turns a verdict into the compiler's error: the call of the function named
// after the problem.
template <class... Args> constexpr void refuse(const t_verdict &v) {
    if (v.problem == ZO_PROBLEM_NONE)
        return;
    if (v.problem == ZO_PROBLEM_WARNING)
        refuse_warning(v.warning);
    else if (v.problem < ZO_PROBLEM_64_BIT_FOR_INT)
        refuse_by(g_plain_refusals, sizeof g_plain_refusals / sizeof g_plain_refusals[0],
                  v.problem);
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

// The longest format checked while compiling. The compilers' limits on
// constant evaluation would stop a walk not far beyond, with an error that
// names neither the format nor the way out: GCC counts the turns of one loop
// (262,144), Clang every step of the evaluation (1,048,576), and a format of
// short specifications such as "%5%" costs Clang about 40 steps a byte.
#ifdef __clang__
inline constexpr std::size_t g_checked_max = 16384;
#else
inline constexpr std::size_t g_checked_max = 65536;
#endif

namespace detail {

// Room for the steps of a plain format: a literal before and after each
// argument's specification, and three more for tags and '%%'. A format that
// needs more is planned again when it is called, by the library.
template <std::size_t N> inline constexpr std::uint32_t g_plan_capacity = 2 * N + 3;

// Reads no further than max + 1 characters, far below the compilers' limits:
// eight at a time (one step of constant evaluation each), the rest one by
// one.
constexpr bool longer_than(const char *text, std::size_t max) {
    std::size_t n = 0;
    for (; n + 8 <= max + 1; n += 8)
        if (!text[n] || !text[n + 1] || !text[n + 2] || !text[n + 3] || !text[n + 4] ||
            !text[n + 5] || !text[n + 6] || !text[n + 7])
            return false;
    for (; n <= max; n++)
        if (text[n] == '\0')
            return false;
    return true;
}

// One argument of a replay, as the array of zo_plan_* holds it.
template <class T> inline t_fmt_arg erase(const T &value) {
    t_fmt_arg a;
    if constexpr (std::is_integral_v<T>)
        a.u = static_cast<std::uint64_t>(value);
    else if constexpr (std::is_same_v<T, const char *>)
        a.s = value;
    else
        a.u = reinterpret_cast<std::uintptr_t>(value);
    return a;
}

// The kinds of a call's arguments, for a format planned when it is called.
template <class... Args>
inline constexpr t_judge_arg g_kinds[sizeof...(Args) + 1] = {arg_of<Args>()...};

} // namespace detail

// A format checked while compiling against the arguments Args, and read
// into a plan of steps that the call replays; built from a constant text,
// or from zo::runtime() unchecked and planned when it is called.
template <class... Args> class basic_format_string {
  public:
    static constexpr std::uint32_t capacity = detail::g_plan_capacity<sizeof...(Args)>;

    // The argument is converted once, and the text planned and judged is the
    // one stored: a type with two conversions (one explicit) could otherwise
    // be judged by one text and run another.
    template <class S>
    requires std::is_convertible_v<const S &, const char *>
    consteval basic_format_string(const S &format)
        : call_{static_cast<const char *>(format), ZO_PLAN_TOO_LONG, sizeof...(Args), ZO_PLAN_STAMP,
                detail::g_kinds<Args...>} {
        if (call_.format != nullptr && detail::longer_than(call_.format, g_checked_max))
            format_is_too_long_to_check_while_compiling_use_zo_runtime();
        t_plan plan =
            zo_spec_plan(call_.format, detail::g_kinds<Args...>, sizeof...(Args), steps_, capacity);
        detail::refuse<Args...>(plan.verdict);
        call_.count = plan.count;
    }
    basic_format_string(runtime_format format)
        : call_{format.text, ZO_PLAN_TOO_LONG, sizeof...(Args), ZO_PLAN_STAMP,
                detail::g_kinds<Args...>} {}
    constexpr const char *get() const {
        return call_.format;
    }
    // False for zo::runtime() and for a format of more steps than the
    // capacity: the library plans those when they are called.
    constexpr bool planned() const {
        return call_.count != ZO_PLAN_TOO_LONG;
    }
    // What the library takes: the call, and the steps beside it.
    constexpr const t_plan_call &call() const {
        return call_;
    }
    constexpr const t_plan_step *steps() const {
        return steps_;
    }
    constexpr std::uint32_t count() const {
        return call_.count;
    }

  private:
    t_plan_call call_;
    t_plan_step steps_[capacity] = {};
};

// The arguments are not deduced from the format, only checked against it.
template <class... Args> using format_string = basic_format_string<std::type_identity_t<Args>...>;

namespace detail {

// The arguments as the replay takes them, and one more that is never read
// so that a call without any still has an array. The temporaries of hold,
// the copies of views among them, live until the end of the caller's call.
#define ZO_PLAN_ARGS(args)                                                                         \
    {                                                                                              \
        zo::detail::erase(zo::detail::passed_to_c(zo::detail::held_for_c(args)))..., t_fmt_arg {}  \
    }

using t_plan_args = std::initializer_list<t_fmt_arg>;

// What the library takes of a format object, whatever its Args.
struct t_plan_ref {
    const t_plan_call *call;
    const t_plan_step *steps;
};

template <class... Args> constexpr t_plan_ref plan_of(const basic_format_string<Args...> &fmt) {
    return t_plan_ref{&fmt.call(), fmt.steps()};
}

// The helpers below are not templates (but for the iterator), so every call
// shares one copy of each.

// Grows the std::string that a replay writes into (zo_plan_call_grow), the
// piece that did not fit (or the lead of a field) appended rather than
// written over a zero fill.
inline char *grow_string(void *owner, const char *data, std::size_t len, const t_text_piece *piece,
                         std::size_t cap) noexcept {
    std::string *text = static_cast<std::string *>(owner);
    // A 32-bit std::string holds about 1 GiB at most. The block's last byte,
    // which the text never writes, is the string's terminator.
    if (cap > text->max_size())
        return nullptr;
    std::size_t size = cap - 1;
    if (data != text->data()) {
        // From the replay's frame: one block of the room asked for.
        text->reserve(size);
        if (len)
            text->append(data, len);
    } else {
        // The room past the text is not worth moving.
        text->erase(len);
        text->reserve(size);
    }
    // Each part through the member that stores it, none empty: every call
    // is one into the C++ library.
    if (piece->n)
        text->append(piece->s, piece->n);
    if (piece->fill)
        text->append(piece->fill, piece->c);
    if (text->size() < size)
        text->append(size - text->size(), '\0');
    return text->data();
}

// The string of a text of len characters (-1: failed) that is still in the
// frame, made at its length at once (an append to the empty string would
// take the path that grows it), or was grown in text, which it takes.
inline std::string end_string(std::string &text, const char *frame, int len) {
    if (len < 0)
        return std::string();
    if (text.empty())
        return std::string(frame, static_cast<std::size_t>(len));
    text.erase(static_cast<std::size_t>(len));
    return std::move(text);
}

// The text of a call into a std::string of exactly its length, replayed
// once: in the frame, copied into the string when it fits there, or grown in
// the string itself.
[[gnu::noinline]] inline std::string play_string(t_plan_ref p, t_plan_args args) {
    char frame[256];
    std::string text;
    int len =
        zo_plan_call_grow(grow_string, &text, frame, sizeof frame, p.call, p.steps, args.begin());
    return end_string(text, frame, len);
}

// Copies at most limit characters of a text to out.
template <class OutputIt>
OutputIt copy_out(OutputIt out, const char *text, std::size_t len, std::size_t limit) {
    for (std::size_t i = 0; i < len && i < limit; i++)
        *out++ = text[i];
    return out;
}

// At most limit characters of a text into out, and its whole length (0 when
// it fails): straight from the replay into a char pointer, out then past
// every character stored, also on EOVERFLOW; through a string to any other
// iterator.
template <class OutputIt>
std::pair<OutputIt, std::size_t> play_out(OutputIt out, std::size_t limit, t_plan_ref p,
                                          t_plan_args args) {
    if constexpr (std::is_same_v<OutputIt, char *>) {
        std::size_t stored;
        int len = zo_plan_call_store(out, limit, &stored, p.call, p.steps, args.begin());
        return {out + stored, len < 0 ? 0 : static_cast<std::size_t>(len)};
    } else {
        std::string text = play_string(p, args);
        return {copy_out(out, text.data(), text.size(), limit), text.size()};
    }
}

inline int play_dprintf(int fd, t_plan_ref p, t_plan_args args) {
    return zo_plan_call_dprintf(fd, p.call, p.steps, args.begin());
}

inline int play_snprintf(char *buf, std::size_t size, t_plan_ref p, t_plan_args args) {
    return zo_plan_call_snprintf(buf, size, p.call, p.steps, args.begin());
}

inline std::size_t play_size(t_plan_ref p, t_plan_args args) {
    std::size_t stored;
    int len = zo_plan_call_store(nullptr, 0, &stored, p.call, p.steps, args.begin());
    return len < 0 ? 0 : static_cast<std::size_t>(len);
}

} // namespace detail

// The same as the C functions of the same names, results included. A
// zo::runtime() format whose arguments do not match it fails with EINVAL
// before anything is read or written.
template <class... Args>
[[gnu::noinline]] int print(const format_string<Args...> &fmt, Args &&...args) {
    return detail::play_dprintf(1, detail::plan_of(fmt), ZO_PLAN_ARGS(args));
}

template <class... Args>
[[gnu::noinline]] int dprint(int fd, const format_string<Args...> &fmt, Args &&...args) {
    return detail::play_dprintf(fd, detail::plan_of(fmt), ZO_PLAN_ARGS(args));
}

// The text as a std::string; empty, with errno EOVERFLOW, when it would not
// fit an int.
template <class... Args>
[[gnu::noinline]] std::string format(const format_string<Args...> &fmt, Args &&...args) {
    return detail::play_string(detail::plan_of(fmt), ZO_PLAN_ARGS(args));
}

// The whole text into out, as std::format_to: no terminator; returns the
// iterator past the last character written.
template <class OutputIt, class... Args>
[[gnu::noinline]] OutputIt format_to(OutputIt out, const format_string<Args...> &fmt,
                                     Args &&...args) {
    const std::size_t all = static_cast<std::size_t>(-1);
    return detail::play_out(out, all, detail::plan_of(fmt), ZO_PLAN_ARGS(args)).first;
}

template <class OutputIt> struct format_to_n_result {
    OutputIt out;
    std::ptrdiff_t size;
};

// At most n characters of the text into out, as std::format_to_n: out is
// past the last one written, size the whole text's length.
template <class OutputIt, class... Args>
[[gnu::noinline]] format_to_n_result<OutputIt>
format_to_n(OutputIt out, std::ptrdiff_t n, const format_string<Args...> &fmt, Args &&...args) {
    std::size_t limit = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::pair<OutputIt, std::size_t> r =
        detail::play_out(out, limit, detail::plan_of(fmt), ZO_PLAN_ARGS(args));
    return {r.first, static_cast<std::ptrdiff_t>(r.second)};
}

// The text's length, as std::formatted_size; nothing is stored.
template <class... Args>
[[gnu::noinline]] std::size_t formatted_size(const format_string<Args...> &fmt, Args &&...args) {
    return detail::play_size(detail::plan_of(fmt), ZO_PLAN_ARGS(args));
}

// At most size - 1 bytes of the text and a terminator into buf (which may be
// null when size is 0); returns the whole text's length, as zo_snprintf.
template <class... Args>
[[gnu::noinline]] int format_to_buffer(char *buf, std::size_t size,
                                       const format_string<Args...> &fmt, Args &&...args) {
    return detail::play_snprintf(buf, size, detail::plan_of(fmt), ZO_PLAN_ARGS(args));
}

#undef ZO_PLAN_ARGS

// ---- The unrolled plan, opt in: ZO_COMPILE ------------------------------

// A format whose text is in its type (ZO_COMPILE): its plan is made once per
// format and argument types, held in static storage, and run as a straight
// sequence of calls to the replay's own step functions.
struct compiled_format_base {};

template <class F>
concept compiled_format = std::is_base_of_v<compiled_format_base, F>;

namespace detail {

// The steps of a compiled format, and for each the first argument it takes.
template <std::uint32_t N> struct t_compiled_plan {
    t_plan_step steps[N];
    std::uint32_t first[N];
    std::uint32_t count;
};

// What a step reads of the arguments.
constexpr std::uint32_t step_takes(const t_plan_step &step) {
    switch (step.kind) {
    case ZO_STEP_SPEC:
        return 1 + ((step.how & ZO_HOW_WIDTH_ARG) != 0) + ((step.how & ZO_HOW_PRECISION_ARG) != 0);
    case ZO_STEP_RANDOM:
        return 1;
    case ZO_STEP_SKIP:
        return static_cast<std::uint32_t>(step.a);
    default:
        return 0;
    }
}

// Judges the call as the default form does, refusing it by the same names,
// and counts its steps.
template <class F, class... Args> constexpr std::uint32_t compiled_needed() {
    const char *format = F::text();
    if (format != nullptr && longer_than(format, g_checked_max))
        format_is_too_long_to_check_while_compiling_use_zo_runtime();
    t_plan_step none[1] = {};
    t_plan plan = zo_spec_plan(format, g_kinds<Args...>, sizeof...(Args), none, 0);
    refuse<Args...>(plan.verdict);
    return plan.needed;
}

template <class F, class... Args>
inline constexpr std::uint32_t g_compiled_needed = compiled_needed<F, Args...>();

template <class F, class... Args> constexpr auto compile() {
    constexpr std::uint32_t n = g_compiled_needed<F, Args...>;
    t_compiled_plan<n ? n : 1> c = {};
    c.count = zo_spec_plan(F::text(), g_kinds<Args...>, sizeof...(Args), c.steps, n).count;
    std::uint32_t arg = 0;
    for (std::uint32_t i = 0; i < n; i++) {
        c.first[i] = arg;
        arg += step_takes(c.steps[i]);
    }
    return c;
}

template <class F, class... Args> inline constexpr auto g_compiled = compile<F, Args...>();

// The plan of a call, made (and so judged) before its arguments are held for
// the C functions: a refused call stops at its named refusal first.
#define ZO_COMPILED_JUDGED                                                                         \
    [[maybe_unused]] constexpr const auto &plan =                                                  \
        detail::g_compiled<F, std::remove_cvref_t<Args>...>

// An argument as the steps take it.
template <class T> inline std::int32_t int_of(const T &value) {
    return static_cast<std::int32_t>(erase(value).u);
}

// The longest literal run a compiled call copies inline.
inline constexpr std::int32_t g_inline_literal = 64;

// Whether a plan holds a specification with a field: only a field's
// padding makes a text much longer than its format and arguments, so a plan
// without one has no use for the text's look-ahead (which guards a growing
// text against taking a block for a field it will fail on anyway).
template <class Plan> constexpr bool has_field(const Plan &p) {
    for (std::uint32_t i = 0; i < p.count; i++)
        if (p.steps[i].kind == ZO_STEP_SPEC && (p.steps[i].how & ZO_HOW_BARE) == 0)
            return true;
    return false;
}

// Step I of the plan P of format F: a compile-time constant, its arguments
// read straight from the call's.
template <class F, const auto &P, std::uint32_t I, class Vals>
[[gnu::always_inline]] inline void run_step(t_text *t, t_plan_at *at, const Vals &vals) {
    constexpr t_plan_step step = P.steps[I];
    constexpr std::uint32_t k = P.first[I];
    if constexpr (step.kind == ZO_STEP_LITERAL) {
        // A short run is copied inline, by its constant length; a long one
        // by the library's call, whose copy is the C library's.
        if constexpr (step.b <= g_inline_literal)
            zo_fmt_text_append(t, F::text() + step.a, static_cast<std::size_t>(step.b));
        else
            zo_plan_step_literal(t, F::text() + step.a, static_cast<std::size_t>(step.b));
    } else if constexpr (step.kind == ZO_STEP_TAG) {
        // The tag's sequence is known here, so it is copied as a short
        // literal is; whether it shows is the library's to say.
        std::size_t len;
        const char *code = zo_spec_tag_shown(&g_tag_rules[step.row], zo_plan_colors_off(), &len);
        zo_fmt_text_append(t, code, len);
    } else if constexpr (step.kind == ZO_STEP_RANDOM) {
        zo_plan_step_tag(t, &P.steps[I], int_of(std::get<k>(vals)));
    } else if constexpr (step.kind == ZO_STEP_SPEC) {
        if constexpr (has_field(P))
            at->field = &P.steps[I];
        // A bare string or int has a step of its own, without the frame and
        // the dispatch of the step of every kind.
        constexpr std::uint8_t takes = step.how & ZO_HOW_VALUE;
        constexpr bool bare = (step.how & ZO_HOW_BARE) != 0;
        if constexpr (bare && takes == ZO_TAKES_STRING) {
            zo_plan_step_bare_string(t, erase(std::get<k>(vals)).s);
        } else if constexpr (bare && takes == ZO_TAKES_INT) {
            zo_plan_step_bare_int(t, &P.steps[I], erase(std::get<k>(vals)));
        } else if constexpr (bare) {
            zo_plan_step_bare(t, &P.steps[I], erase(std::get<k>(vals)));
        } else {
            constexpr bool width = (step.how & ZO_HOW_WIDTH_ARG) != 0;
            constexpr bool precision = (step.how & ZO_HOW_PRECISION_ARG) != 0;
            std::int32_t w = 0, p = 0;
            if constexpr (width)
                w = int_of(std::get<k>(vals));
            if constexpr (precision)
                p = int_of(std::get<k + width>(vals));
            zo_plan_step_spec(t, &P.steps[I], w, p, erase(std::get<k + width + precision>(vals)));
        }
    } else {
        // A skip reads nothing: the next step's first argument is past it.
        // While compiling, no warning or fault reaches a plan.
        static_assert(step.kind == ZO_STEP_SKIP, "a compiled plan holds no run-time step");
    }
}

template <class F, const auto &P, class Vals, std::uint32_t... I>
inline void run_steps(t_text *t, const Vals &vals, std::integer_sequence<std::uint32_t, I...>) {
    t_plan_at at = {P.steps, P.steps + P.count};
    if constexpr (has_field(P))
        t->ahead = t_text_ahead{t_plan_linked<ZO_PLAN_STAMP>::least, &at};
    (run_step<F, P, I>(t, &at, vals), ...);
    if constexpr (has_field(P))
        t->ahead.least = nullptr;
}

// The steps of one compiled format over its arguments (a tuple of them as
// the C functions take them), the one thing each format has of its own: the
// text around them is set up and finished by the functions below, which
// every compiled call shares.
using t_steps = void (*)(t_text *t, const void *vals);

template <class F, const auto &P, class Vals> void steps_of(t_text *t, const void *vals) {
    run_steps<F, P>(t, *static_cast<const Vals *>(vals),
                    std::make_integer_sequence<std::uint32_t, P.count>{});
}

// The steps and arguments of a call of F: two words, so that they are
// passed in registers (the indirect call through a larger record, which goes
// through memory, waits on its stores: about 10 ns a call).
struct t_compiled_call {
    t_steps steps;
    const void *vals;
};

template <class F, class... Args, class Vals>
inline t_compiled_call compiled_call(const Vals &vals) {
    constexpr const auto &plan = g_compiled<F, std::remove_cvref_t<Args>...>;
    return {&steps_of<F, plan, Vals>, &vals};
}

// When the plan of F is one literal run or none, that run, the whole text,
// known while compiling; else null.
struct t_compiled_text {
    const char *text;
    std::size_t len;
};

template <class F, class... Args> constexpr t_compiled_text compiled_whole() {
    constexpr const auto &plan = g_compiled<F, std::remove_cvref_t<Args>...>;
    if constexpr (plan.count == 0)
        return {F::text(), 0};
    else if constexpr (plan.count == 1 && plan.steps[0].kind == ZO_STEP_LITERAL)
        return {F::text() + plan.steps[0].a, static_cast<std::size_t>(plan.steps[0].b)};
    else
        return {nullptr, 0};
}

// The text into a std::string of exactly its length, as play_string does;
// a text known while compiling straight into it. (GCC does not see the steps
// write the frame through the text.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
[[gnu::noinline]] inline std::string compiled_string(t_compiled_call c, t_compiled_text whole) {
    if (whole.text)
        return std::string(whole.text, whole.len);
    char frame[256];
    std::string text;
    t_text t;
    zo_fmt_text_init_owned(&t, grow_string, &text, frame, sizeof frame);
    c.steps(&t, c.vals);
    return end_string(text, frame, zo_fmt_text_length(&t));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// At most limit characters into a char pointer, as zo_plan_call_store:
// the text's length or -1, and in *stored the bytes stored.
inline int compiled_store(char *out, std::size_t limit, std::size_t *stored, t_compiled_call c) {
    t_text t;
    zo_fmt_text_init_unterminated(&t, out, limit);
    c.steps(&t, c.vals);
    return zo_fmt_text_end_unterminated(&t, limit, stored);
}

template <class OutputIt>
std::pair<OutputIt, std::size_t> compiled_out(OutputIt out, std::size_t limit, t_compiled_call c) {
    if constexpr (std::is_same_v<OutputIt, char *>) {
        std::size_t stored;
        int len = compiled_store(out, limit, &stored, c);
        return {out + stored, len < 0 ? 0 : static_cast<std::size_t>(len)};
    } else {
        std::string text = compiled_string(c, {});
        return {copy_out(out, text.data(), text.size(), limit), text.size()};
    }
}

inline int compiled_dprintf(int fd, t_compiled_call c) {
    t_text t;
    zo_fmt_text_init(&t);
    c.steps(&t, c.vals);
    return zo_fmt_text_send(&t, fd);
}

inline int compiled_snprintf(char *buf, std::size_t size, t_compiled_call c) {
    if (!buf && size > 0) {
        errno = EINVAL;
        return -1;
    }
    t_text t;
    zo_fmt_text_init_fixed(&t, buf, size);
    c.steps(&t, c.vals);
    return zo_fmt_text_end_fixed(&t);
}

} // namespace detail

// The steps of F and the arguments as they take them: held as for the C
// functions, the copies of views living until the end of the caller's call.
#define ZO_COMPILED_CALL(args)                                                                     \
    detail::compiled_call<F, Args...>(                                                             \
        std::tuple(zo::detail::passed_to_c(zo::detail::held_for_c(args))...))

// Each function of the default form, for a compiled format: the same
// results, errno and refusals.
template <compiled_format F, class... Args> [[gnu::noinline]] int print(F, Args &&...args) {
    ZO_COMPILED_JUDGED;
    return detail::compiled_dprintf(1, ZO_COMPILED_CALL(args));
}

template <compiled_format F, class... Args>
[[gnu::noinline]] int dprint(int fd, F, Args &&...args) {
    ZO_COMPILED_JUDGED;
    return detail::compiled_dprintf(fd, ZO_COMPILED_CALL(args));
}

template <compiled_format F, class... Args>
[[gnu::noinline]] std::string format(F, Args &&...args) {
    ZO_COMPILED_JUDGED;
    return detail::compiled_string(ZO_COMPILED_CALL(args), detail::compiled_whole<F, Args...>());
}

template <class OutputIt, compiled_format F, class... Args>
[[gnu::noinline]] OutputIt format_to(OutputIt out, F, Args &&...args) {
    ZO_COMPILED_JUDGED;
    const std::size_t all = static_cast<std::size_t>(-1);
    return detail::compiled_out(out, all, ZO_COMPILED_CALL(args)).first;
}

template <class OutputIt, compiled_format F, class... Args>
[[gnu::noinline]] format_to_n_result<OutputIt> format_to_n(OutputIt out, std::ptrdiff_t n, F,
                                                           Args &&...args) {
    ZO_COMPILED_JUDGED;
    std::size_t limit = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::pair<OutputIt, std::size_t> r = detail::compiled_out(out, limit, ZO_COMPILED_CALL(args));
    return {r.first, static_cast<std::ptrdiff_t>(r.second)};
}

template <compiled_format F, class... Args>
[[gnu::noinline]] std::size_t formatted_size(F, Args &&...args) {
    ZO_COMPILED_JUDGED;
    std::size_t stored;
    int len = detail::compiled_store(nullptr, 0, &stored, ZO_COMPILED_CALL(args));
    return len < 0 ? 0 : static_cast<std::size_t>(len);
}

template <compiled_format F, class... Args>
[[gnu::noinline]] int format_to_buffer(char *buf, std::size_t size, F, Args &&...args) {
    ZO_COMPILED_JUDGED;
    return detail::compiled_snprintf(buf, size, ZO_COMPILED_CALL(args));
}

#undef ZO_COMPILED_CALL
#undef ZO_COMPILED_JUDGED

} // namespace zo

// A format whose text is carried by its type: zo::print(ZO_COMPILE("%d\n"), 1)
// runs its plan unrolled, each step a call written out while compiling.
#define ZO_COMPILE(s)                                                                              \
    ([] {                                                                                          \
        struct t_zo_compiled : zo::compiled_format_base {                                          \
            static constexpr const char *text() {                                                  \
                return s;                                                                          \
            }                                                                                      \
        };                                                                                         \
        return t_zo_compiled{};                                                                    \
    }())

#endif
