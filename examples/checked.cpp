// SPDX-License-Identifier: MIT
// C++20: the format is read while compiling and compared with the arguments'
// types. A call that would warn, or whose argument the conversion would read
// wrongly, does not compile; each line below does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <zo.hpp>

int main() {
    std::vector<int> items{3, 1, 4, 1, 5};
    // %zu would read 32 bits of the size_t and is refused; %lu reads all 64.
    zo::print("{gre}%lu items{eoc}\n", items.size());
    std::string_view name = std::string_view("zo library").substr(0, 2);
    std::string line = zo::format("%s has %d letters, %#x in hex", name, 2, 255);
    zo::print("%s (%lu bytes)\n", line, line.size());
    char small[16];
    int n = zo::format_to_buffer(small, sizeof small, "%s", line);
    zo::print("cut to [%s], %d wanted\n", small, n);
    // %ld would read an int of the 64-bit value and is refused: %lu takes it.
    uint64_t big = 5000000000;
    zo::print("%lu\n", big);
    // A format made at run time is checked at run time, as the C functions do.
    std::string made = std::string("%s") + "!\n";
    zo::print(zo::runtime(made), "runtime");
    return 0;
}
