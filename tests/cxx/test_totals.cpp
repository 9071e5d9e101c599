// SPDX-License-Identifier: MIT
// Checked calls of zo.hpp whose text would pass INT_MAX: the replay of the
// plan fails with EOVERFLOW before it takes a block for a field, as the
// va_list road does; a text that fits an int still gets its block.
#include "malloc_shim.h"
#include "zo.hpp"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

struct t_total_call {
    const char *name;
    int (*run)(); // the call: 0 when it failed with EOVERFLOW and stored nothing
    bool fits;    // the whole text fits an int, so its block is asked for
};

// The descriptor a printing row writes to, were it ever to write.
int null_fd() {
    static int fd = open("/dev/null", O_WRONLY);
    return fd;
}

int failed_empty(const std::string &got) {
    return got.empty() && errno == EOVERFLOW ? 0 : 1;
}

int failed_printed(int len) {
    return len == -1 && errno == EOVERFLOW ? 0 : 1;
}

// Checked calls whose text passes INT_MAX while their first field alone
// would fit: the replay measures the rest before a block for that field, as
// the va_list road does. Those that fit an int still ask for their block.
// clang-format off
const t_total_call k_replay_totals[] = {
    {"format, two fields",
     [] { return failed_empty(zo::format("%2000000000d%2000000000d", 1, 2)); }, false},
    {"format, a string and a number",
     [] { return failed_empty(zo::format("%-1500000000s|%700000000x", "s", 2u)); }, false},
    {"print, two fields",
     [] { return failed_printed(zo::dprint(null_fd(), "%2000000000d%2000000000d", 1, 2)); }, false},
    {"print, a '*' width first",
     [] { return failed_printed(zo::dprint(null_fd(), "%*d%1073741824d", 1073741824, 1, 2)); }, false},
    {"print, a '#' field after a tag",
     [] { return failed_printed(zo::dprint(null_fd(), "%#2000000000x{red}%#147483648o", 1u, 2u)); }, false},
    {"print, INT_MAX in two fields",
     [] { return failed_printed(zo::dprint(null_fd(), "%1073741824d%1073741823d", 1, 2)); }, true},
};
// clang-format on

// In a child whose every malloc fails: a call that asks for a block ends the
// child with ENOMEM, one that fails first exits with its verdict.
void replay_total(const t_total_call &c) {
    malloc_fail_all(ENOMEM);
    errno = 0;
    _exit(c.run());
}

TEST(PlanReplay, TotalPastIntMaxFailsWithoutABlockForItsFields) {
    for (const t_total_call &c : k_replay_totals)
        EXPECT_EXIT(replay_total(c), testing::ExitedWithCode(c.fits ? ENOMEM : 0), "") << c.name;
}

} // namespace
