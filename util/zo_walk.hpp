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
 *                           a run of ordinary characters; a '{' that begins
 *                           no tag is a run of its own.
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

/* The characters that end a run of ordinary ones, by direct index. */
typedef struct s_spec_stops {
    uint8_t at[256];
} t_spec_stops;

constexpr t_spec_stops zo_spec_index_stops() {
    t_spec_stops stops = {};
    stops.at[(unsigned char)'%'] = 1;
    stops.at[(unsigned char)'{'] = 1;
    stops.at[0] = 1;
    return stops;
}

namespace zo::tables {
inline constexpr t_spec_stops g_spec_stops = zo_spec_index_stops();
} // namespace zo::tables
using zo::tables::g_spec_stops;

constexpr bool zo_spec_ends_literal(char c) {
    return g_spec_stops.at[(unsigned char)c] != 0;
}

/* The format's terminator and its next '%' (or the terminator when none is
 * left), as last found: the terminator once per walk, the '%' again only
 * once the walk has passed it, so no byte is searched for either twice,
 * however many '{' stand before it. */
typedef struct s_spec_scan {
    const char *percent;
    const char *end; /* null until a long run needs it */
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

/* The end of a long run that starts at rest, at run time: the C library's
 * vector searches, each '{' looked for only up to the next '%'. Not inline:
 * it is the rare case, and kept apart the compiler does not mistake the run
 * of a short constant format for one that goes past its end. */
__attribute__((noinline)) inline const char *zo_spec_long_run_end(const char *rest,
                                                                  t_spec_scan *scan) {
    if (scan->percent < rest)
        scan->percent = zo_spec_next_percent(rest, scan);
    const char *brace = (const char *)memchr(rest, '{', (size_t)(scan->percent - rest));
    return brace ? brace : scan->percent;
}

/* Length of the run of ordinary characters at s. Runs between conversions
 * are mostly short and cheaper to walk here; at run time a long one goes to
 * the C library's vector searches, so the cost of a long format is linear. */
constexpr size_t zo_spec_literal_len(const char *s, t_spec_scan *scan) {
    enum { ZO_SHORT_RUN = 16 };
    for (size_t n = 0; n < ZO_SHORT_RUN; n++)
        if (zo_spec_ends_literal(s[n]))
            return n;
    if (__builtin_is_constant_evaluated()) {
        size_t n = ZO_SHORT_RUN;
        while (!zo_spec_ends_literal(s[n]))
            n++;
        return n;
    }
    return (size_t)(zo_spec_long_run_end(s + ZO_SHORT_RUN, scan) - s);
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
    t_spec_scan scan = {format, nullptr};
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
        size_t length = 1;
        if (c == '{') {
            t_fmt_tag tag = zo_spec_read_tag(at);
            if (tag.row >= 0) {
                h->tag((size_t)(at - format), tag);
                at += tag.length;
                continue;
            }
        } else {
            length = zo_spec_literal_len(at, &scan);
        }
        h->literal((size_t)(at - format), length);
        at += length;
    }
}

#endif
