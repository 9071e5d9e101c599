// zo-check itself: loads the checker and Clang's libraries with it, so that
// a missing or broken library is told in one line (status 2) instead of by
// the dynamic loader. The checker lives at ZO_CHECK_CORE, relative to this
// program's own folder.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef int (*t_check_main)(int argc, char **argv);

// This program's folder, from /proc; "." when it cannot be read.
static void own_folder(char *out, size_t size) {
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) {
        snprintf(out, size, ".");
        return;
    }
    out[n] = '\0';
    char *slash = strrchr(out, '/');
    if (slash)
        *slash = '\0';
}

int main(int argc, char **argv) {
    char folder[PATH_MAX];
    own_folder(folder, sizeof folder);
    char core[PATH_MAX + sizeof ZO_CHECK_CORE + 1];
    snprintf(core, sizeof core, "%s/%s", folder, ZO_CHECK_CORE);
    void *lib = dlopen(core, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "zo-check: cannot load the checker: %s\n", dlerror());
        return 2;
    }
    t_check_main check_main = reinterpret_cast<t_check_main>(dlsym(lib, "zo_check_main"));
    if (!check_main) {
        fprintf(stderr, "zo-check: %s holds no checker: %s\n", core, dlerror());
        return 2;
    }
    return check_main(argc, argv);
}
