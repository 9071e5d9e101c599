// SPDX-License-Identifier: MIT
/* The one walk over a whole format: literal runs, tags and specifications
 * handed in order to a handler. */
#ifndef ZO_WALK_HPP
#define ZO_WALK_HPP

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "zo_reader.hpp"

/* ---- The walk ---------------------------------------------------------- */

/*
 * zo_spec_walk(format, h) reads a whole format once, left to right, and
 * hands what it meets, in order, to the handler h, a record whose member
 * functions are the events (offsets are bytes from the start of format):
 *
 *   void literal(size_t offset, size_t length)
 *                           a run of ordinary characters, which a '{' that
 *                           begins no tag may start or stand in.
 *   void tag(size_t offset, const t_fmt_tag &tag)
 *                           a colour tag of tag.length characters; with
 *                           tag.takes_int it takes one int argument.
 *   int32_t star(size_t offset, const t_fmt_spec &s)
 *                           a '*' of the specification at offset (read, not
 *                           yet checked): returns the int it takes, width
 *                           first, then precision.
 *   void spec(size_t offset, const t_fmt_spec &s, const t_fmt_warnings &w)
 *                           a specification, '%' at offset and s.length
 *                           characters after it, read, given its '*' values
 *                           and checked; w: the warnings the checks found,
 *                           in the order they are printed. Cut short by the
 *                           end of the format: s.letter is 0, and the end
 *                           comes next.
 *   void fault(size_t offset, const t_fmt_spec &s)
 *                           a written width or precision passes INT_MAX;
 *                           the walk ends here, with no end event.
 *   void end(size_t offset) the terminator, at offset.
 *   bool stopped()          asked before each step: true ends the walk
 *                           there, with no end event.
 *
 * The walk writes nothing and allocates nothing; it runs at compile time
 * as well.
 */

/* The characters that can end a run of ordinary ones, and the same by
 * direct index. */
namespace zo::tables {
inline constexpr char g_spec_stop_chars[] = {'%', '{', '\0'};
} // namespace zo::tables
using zo::tables::g_spec_stop_chars;

typedef struct s_spec_stops {
    uint8_t at[256];
} t_spec_stops;

constexpr t_spec_stops zo_spec_index_stops() {
    t_spec_stops stops = {};
    for (char c : g_spec_stop_chars)
        stops.at[(unsigned char)c] = 1;
    return stops;
}

namespace zo::tables {
inline constexpr t_spec_stops g_spec_stops = zo_spec_index_stops();
} // namespace zo::tables
using zo::tables::g_spec_stops;

constexpr bool zo_spec_ends_literal(char c) {
    return g_spec_stops.at[(unsigned char)c] != 0;
}

/* at stands on a '{': a tag can begin there only when the character after
 * it begins one of the tags' names. Any other '{' is ordinary, passed over
 * without reading a tag. */
constexpr bool zo_spec_may_begin_tag(const char *at) {
    return g_tag_index.first[(unsigned char)at[1]] >= 0;
}

/* Whether the run of ordinary characters stops at at. */
constexpr bool zo_spec_stops_run(const char *at) {
    return zo_spec_ends_literal(*at) && (*at != '{' || zo_spec_may_begin_tag(at));
}

/* Where a handler takes the bytes of a run while the search passes over
 * them, so a long run is read once, not once to search and once to copy:
 * to: where the byte at the search's start goes (the run's into-th byte),
 * room: how many bytes fit there. The search stores there what it can of
 * the run, its bytes [from, upto) counted from its start, and never a byte
 * past room or past the run; it leaves upto 0 when it stores none. The
 * handler writes the rest. */
typedef struct s_spec_copy {
    char *to;
    size_t room;
    size_t into;
    size_t from;
    size_t upto;
} t_spec_copy;

/* What the walk's searches keep from one run to the next. The portable one
 * keeps the format's terminator and its next '%' (or the terminator when
 * none is left), as last found: the terminator once per walk, the '%' again
 * only once the walk has passed it, so no byte is searched for either
 * twice, however many '{' stand before it. The vector search keeps whether
 * the processor has it, asked once per walk. */
typedef struct s_spec_scan {
    const char *percent; /* null until a long run needs it */
    const char *end;     /* null until a long run needs it */
    int8_t vector;       /* 0 until asked; 1: the vector search runs here, -1: not */
    t_spec_copy *copy;   /* the search's room in the handler's memory, or null */
} t_spec_scan;

/* The next '%' at or after rest, or the terminator. glibc's strchrnul finds
 * either in one pass; elsewhere the terminator is found once per walk and
 * the '%' searched for up to it, one pass more over a format's last run. */
inline const char *zo_spec_next_percent(const char *rest, t_spec_scan *scan) {
#ifdef __GLIBC__
    (void)scan;
    return strchrnul(rest, '%');
#else
    if (!scan->end)
        scan->end = rest + strlen(rest);
    const char *percent = (const char *)memchr(rest, '%', (size_t)(scan->end - rest));
    return percent ? percent : scan->end;
#endif
}

/* The end of the run at s, at run time, in portable C: the C library's
 * vector searches, each '{' looked for only up to the next '%'. Not inline:
 * kept apart, the compiler does not mistake the run of a short constant
 * format for one that goes past its end. */
__attribute__((noinline)) inline const char *zo_spec_run_end_portable(const char *s,
                                                                      t_spec_scan *scan) {
    if (!scan->percent || scan->percent < s)
        scan->percent = zo_spec_next_percent(s, scan);
    for (const char *at = s;; at++) {
        at = (const char *)memchr(at, '{', (size_t)(scan->percent - at));
        if (!at)
            return scan->percent;
        if (zo_spec_may_begin_tag(at))
            return at;
    }
}

/* A byte is a stop character when its high four bits are what this table
 * holds for its low four; 1, which no high four bits are, where none is.
 * This asks one table look-up and one comparison of a vector search, for
 * any number of stop characters, as long as no two share their low four
 * bits. */
typedef struct s_spec_nibbles {
    alignas(32) char high[32]; /* twice over: once for each half of a vector */
} t_spec_nibbles;

constexpr t_spec_nibbles zo_spec_index_nibbles() {
    t_spec_nibbles nibbles = {};
    for (char &high : nibbles.high)
        high = 1;
    for (char c : g_spec_stop_chars)
        for (int half = 0; half < 32; half += 16)
            nibbles.high[half + ((unsigned char)c & 15)] = (char)((unsigned char)c & 0xf0);
    return nibbles;
}

namespace zo::tables {
inline constexpr t_spec_nibbles g_spec_nibbles = zo_spec_index_nibbles();
} // namespace zo::tables
using zo::tables::g_spec_nibbles;

/* The table tells the stops from every other byte: a byte past 127 looks
 * up 0 (as the vector look-up gives), never its high bits. */
constexpr bool zo_spec_nibbles_tell_stops() {
    for (int c = 0; c < 256; c++) {
        char looked_up = c > 127 ? 0 : g_spec_nibbles.high[c & 15];
        if ((looked_up == (char)(c & 0xf0)) != zo_spec_ends_literal((char)c))
            return false;
    }
    return true;
}

static_assert(zo_spec_nibbles_tell_stops(), "two stop characters share their low four bits");

/* On x86-64 with glibc the run's end is found in one pass, 32 bytes at a
 * time, by AVX2 when the processor has it and the system lets it be used
 * (glibc's record of the processor, asked once per walk). A block is read from its aligned start,
 * so a read never crosses into a page the format does not reach; the bytes before s and after the
 * terminator play no part. ZO_PORTABLE_SEARCH leaves the portable search alone. */
#if defined(__x86_64__) && defined(__GNUC__) && defined(__GLIBC__) &&                              \
    !defined(ZO_PORTABLE_SEARCH) && __has_include(<sys/platform/x86.h>)
#define ZO_SPEC_VECTOR_SEARCH 1

// glibc's header spells bool as C does, which strict C++ under Clang lacks.
#if defined(__cplusplus) && !defined(_Bool)
#define _Bool bool
#define ZO_SPEC_BOOL_SPELLED
#endif
#include <sys/platform/x86.h>
#ifdef ZO_SPEC_BOOL_SPELLED
#undef _Bool
#undef ZO_SPEC_BOOL_SPELLED
#endif

typedef char t_spec_half __attribute__((vector_size(32), aligned(32), may_alias));

/* -1 in each byte of bytes that is a stop character, 0 elsewhere. */
__attribute__((target("avx2"), always_inline)) inline t_spec_half
zo_spec_half_hits(t_spec_half bytes) {
    t_spec_half table = *(const t_spec_half *)g_spec_nibbles.high;
    return (t_spec_half)((bytes & (char)0xf0) == __builtin_ia32_pshufb256(table, bytes));
}

/* One bit per stop character of the aligned 32 bytes at half. */
__attribute__((target("avx2"), no_sanitize("address"), always_inline)) inline uint32_t
zo_spec_half_stops(const char *half) {
    return (uint32_t)__builtin_ia32_pmovmskb256(zo_spec_half_hits(*(const t_spec_half *)half));
}

/* The first stop of the run among the stops of the aligned 32 bytes at
 * half, or null: a '{' that begins no tag is none. */
__attribute__((always_inline)) inline const char *zo_spec_half_run_end(const char *half,
                                                                       uint32_t stops) {
    for (; stops; stops &= stops - 1) {
        const char *at = half + __builtin_ctz(stops);
        if (*at != '{' || zo_spec_may_begin_tag(at))
            return at;
    }
    return nullptr;
}

/* Each half is read only once the one before it held no end of the run, as
 * the format may end there: memory checkers see no read of bytes that
 * belong to nothing. Each half after the first that lies wholly in the run
 * is stored to copy's room, as long as it fits, while it is in a register:
 * the bytes before it (at most 32) and those of the half that ends the run
 * are left to the handler. */
__attribute__((noinline, target("avx2"), no_sanitize("address"))) inline const char *
zo_spec_run_end_vector(const char *s, t_spec_copy *copy) {
    enum { ZO_HALF = 32 };
    uintptr_t skip = (uintptr_t)s % ZO_HALF;
    const char *half = s - skip;
    const char *end = zo_spec_half_run_end(half, zo_spec_half_stops(half) >> skip << skip);
    if (end)
        return end;
    const char *first = half + ZO_HALF;
    size_t head = (size_t)(first - s);
    // The halves before fitted fit the room; to is where first goes.
    size_t halves = copy && copy->room > head ? (copy->room - head) / ZO_HALF : 0;
    const char *fitted = first + halves * ZO_HALF;
    char *to = halves ? copy->to + head : nullptr;
    for (half = first; half < fitted; half += ZO_HALF, to += ZO_HALF) {
        t_spec_half bytes = *(const t_spec_half *)half;
        uint32_t stops = (uint32_t)__builtin_ia32_pmovmskb256(zo_spec_half_hits(bytes));
        if (stops && (end = zo_spec_half_run_end(half, stops)))
            break;
        __builtin_memcpy(to, &bytes, ZO_HALF);
    }
    if (half > first) {
        copy->from = head;
        copy->upto = (size_t)(half - s);
    }
    // Past the room, or with none, the search alone.
    for (; !end; half += ZO_HALF) {
        uint32_t stops = zo_spec_half_stops(half);
        if (stops)
            end = zo_spec_half_run_end(half, stops);
    }
    return end;
}

inline bool zo_spec_has_vector_search() {
    return CPU_FEATURE_ACTIVE(AVX2);
}
#endif

/* The end of the run at s at run time: the vector search where there is
 * one, the portable one otherwise. */
__attribute__((noinline)) inline const char *zo_spec_run_end(const char *s, t_spec_scan *scan) {
#ifdef ZO_SPEC_VECTOR_SEARCH
    if (!scan->vector)
        scan->vector = zo_spec_has_vector_search() ? 1 : -1;
    if (scan->vector > 0)
        return zo_spec_run_end_vector(s, scan->copy);
#endif
    return zo_spec_run_end_portable(s, scan);
}

/* Length of the run of ordinary characters at s (0 when s stops it), with
 * no short scan first: at compile time a byte at a time, at run time a
 * search that takes many bytes at a time, so the cost of a long format is
 * linear. */
constexpr size_t zo_spec_long_run_len(const char *s, t_spec_scan *scan) {
    if (__builtin_is_constant_evaluated()) {
        size_t n = 0;
        while (!zo_spec_stops_run(s + n))
            n++;
        return n;
    }
    return (size_t)(zo_spec_run_end(s, scan) - s);
}

/* Runs between conversions are mostly short and cheaper to walk a byte at
 * a time, to the first '%', '{' or terminator; one of ZO_SHORT_RUN bytes
 * or more goes on to the long search, which passes over every '{' that
 * cannot begin a tag. */
enum { ZO_SHORT_RUN = 16 };

/* Length of the run of ordinary characters at s (0 when s stops it), or
 * ZO_SHORT_RUN when it is at least that long. */
constexpr size_t zo_spec_short_run_len(const char *s) {
    for (size_t n = 0; n < ZO_SHORT_RUN; n++)
        if (zo_spec_ends_literal(s[n]))
            return n;
    return ZO_SHORT_RUN;
}

/* A handler that takes runs into memory of its own offers the long search
 * room there with run_room(into, copy), into being how many bytes of the
 * run are already read, and takes the run with literal(offset, length,
 * copy), copy saying what the search stored (t_spec_copy). Any other
 * handler offers none and takes literal(offset, length). */
template <class H>
constexpr auto zo_spec_offer_room(H *h, size_t into, t_spec_copy *copy, int)
    -> decltype(h->run_room(into, copy)) {
    return h->run_room(into, copy);
}
template <class H> constexpr void zo_spec_offer_room(H *, size_t, t_spec_copy *, long) {}

template <class H>
constexpr auto zo_spec_long_literal(H *h, size_t offset, size_t length, const t_spec_copy *copy,
                                    int) -> decltype(h->literal(offset, length, copy)) {
    return h->literal(offset, length, copy);
}
template <class H>
constexpr void zo_spec_long_literal(H *h, size_t offset, size_t length, const t_spec_copy *, long) {
    h->literal(offset, length);
}

/* The warnings of a plain specification: none. */
namespace zo::tables {
inline constexpr t_fmt_warnings g_spec_no_warnings = {};
} // namespace zo::tables
using zo::tables::g_spec_no_warnings;

/* "%%", read and checked once: the commonest specification with nothing to
 * read or check, whose record the walk hands on as it is (a format of
 * thousands of them is read while compiling, in few steps of constant
 * evaluation). */
constexpr t_fmt_spec zo_spec_percent() {
    t_fmt_warnings w = {};
    return zo_spec_parse("%", &w);
}

namespace zo::tables {
inline constexpr t_fmt_spec g_spec_percent = zo_spec_percent();
} // namespace zo::tables
using zo::tables::g_spec_percent;

static_assert(g_spec_percent.conv == '%' && !g_spec_percent.valid && g_spec_percent.length == 1,
              "'%%' reads one character and is its conv");

/* What zo_spec_walk_spec returns after a fault. */
constexpr uint32_t ZO_SPEC_FAULT = 0xffffffff;

/* The specification whose '%' is at offset; after: the characters after
 * it. Returns how many of them it reads (s.length of its event), or
 * ZO_SPEC_FAULT. The step of the walk at a '%', also for a reader of one
 * specification. */
template <class H> constexpr uint32_t zo_spec_walk_spec(const char *after, size_t offset, H *h) {
    if (after[0] == '%') {
        h->spec(offset, g_spec_percent, g_spec_no_warnings);
        return 1;
    }
    t_fmt_spec s = {};
    zo_spec_read_into(&s, after);
    if (s.overflow) {
        h->fault(offset, s);
        return ZO_SPEC_FAULT;
    }
    if (s.width_from == ZO_COUNT_ARG)
        s.width = h->star(offset, s);
    if (s.precision_from == ZO_COUNT_ARG)
        s.precision = h->star(offset, s);
    // Read before the event, so the walk's next step need not wait for what
    // the handler does with the specification.
    uint32_t length = s.length;
    if (zo_spec_is_plain(&s)) {
        zo_spec_accept_plain(&s);
        h->spec(offset, s, g_spec_no_warnings);
    } else {
        t_fmt_warnings w = {};
        zo_spec_check_all(&s, &w);
        h->spec(offset, s, w);
    }
    return length;
}

template <class H> constexpr void zo_spec_walk(const char *format, H *h) {
    const char *at = format;
    t_spec_scan scan = {nullptr, nullptr, 0, nullptr};
    while (!h->stopped()) {
        char c = *at;
        if (c == '\0') {
            h->end((size_t)(at - format));
            return;
        }
        if (c == '%') {
            uint32_t length = zo_spec_walk_spec(at + 1, (size_t)(at - format), h);
            if (length == ZO_SPEC_FAULT)
                return;
            at += 1 + length;
            continue;
        }
        // A '{' that begins no tag starts a run; the long search goes on
        // over the text and any more of them, as a template has.
        size_t length = 1;
        if (c == '{') {
            t_fmt_tag tag = zo_spec_read_tag(at);
            if (tag.row >= 0) {
                h->tag((size_t)(at - format), tag);
                at += tag.length;
                continue;
            }
        } else {
            length = zo_spec_short_run_len(at);
            if (length < ZO_SHORT_RUN) {
                h->literal((size_t)(at - format), length);
                at += length;
                continue;
            }
        }
        t_spec_copy copy = {nullptr, 0, 0, 0, 0};
        zo_spec_offer_room(h, length, &copy, 0);
        scan.copy = copy.room ? &copy : nullptr;
        length += zo_spec_long_run_len(at + length, &scan);
        zo_spec_long_literal(h, (size_t)(at - format), length, &copy, 0);
        at += length;
    }
}

#endif
