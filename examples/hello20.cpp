// SPDX-License-Identifier: MIT
// The README's C++20 quick start.
#include <string>
#include <vector>
#include <zo.hpp>

int main() {
    std::vector<int> v{1, 2, 3};
    std::string s = zo::format("%lu items, first %d", v.size(), v[0]);
    zo::print("{bol}%s{eoc}\n", s);
    // zo::print("%lu\n", v[0]);  // refused while compiling, on every target:
    //                            // argument_is_32_bit_but_this_conversion_reads_64_bits
}
