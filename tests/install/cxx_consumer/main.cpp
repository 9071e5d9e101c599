// SPDX-License-Identifier: MIT
// A C++ program linked with zo::zo from the installed CMake package.
#include <zo.h>

int main() {
    char *text = nullptr;
    int n = zo_asprintf(&text, "%s %05d %X %.3s", "cxx consumer", 42, 3054, "version");
    zo_printf("%s zo %s (%d bytes)\n", text, ZO_FOUND_VERSION, n);
    zo_strdel(&text);
    return text == nullptr ? 0 : 1;
}
