// SPDX-License-Identifier: MIT
// The digit writer's bit scans: the loops of a compiler without builtins
// give what the builtins give, at every single bit and with bits around it.
#include "zo_digits.h"

#include <gtest/gtest.h>

TEST(DigitBits, LoopsAgreeWithTheBuiltins) {
    for (uint32_t bit = 0; bit < 64; bit++) {
        uint64_t one = (uint64_t)1 << bit;
        const uint64_t values[] = {one, one | 1, one | (one >> 1), one | (one - 1), ~(one - 1)};
        for (uint64_t v : values) {
            EXPECT_EQ(zo_bits_high_zeros_loop(v), (uint32_t)__builtin_clzll(v)) << v;
            uint32_t low = (uint32_t)v;
            if (low != 0) {
                EXPECT_EQ(zo_bits_low_zeros_loop(low), (uint32_t)__builtin_ctz(low)) << v;
            }
        }
    }
    EXPECT_EQ(zo_bits_high_zeros(1), 63u);
    EXPECT_EQ(zo_bits_low_zeros(16), 4u);
}
