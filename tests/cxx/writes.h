/* SPDX-License-Identifier: MIT */
// The writes a call made, as text that a failed comparison shows in full.
#ifndef ZO_TEST_CXX_WRITES_H
#define ZO_TEST_CXX_WRITES_H

#include "capture.h"

#include <string>
#include <vector>

// One "fd:bytes" line per write, in order.
inline std::string listed(const std::vector<t_write> &writes) {
    std::string all;
    for (const t_write &w : writes)
        all += std::to_string(w.fd) + ":" + w.bytes + "\n";
    return all;
}

#endif
