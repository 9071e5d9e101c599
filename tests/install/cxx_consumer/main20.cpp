// SPDX-License-Identifier: MIT
// A C++20 program that uses zo.hpp from the installed tree: formats checked
// while compiling, a std::string result and a string view argument.
#include <string>
#include <string_view>
#include <zo.hpp>

int main() {
    std::string text = zo::format("%s %05d %lx", "cxx20 consumer", 42, 48879UL);
    std::string_view word = std::string_view("[view]xyz").substr(0, 6);
    int n = zo::print("%s %s {gre}ok{eoc} (%lu bytes)\n", text, word, text.size());
    return n > 0 ? 0 : 1;
}
