// The stb_sprintf peer: its implementation lives in this one file, wrapped to
// return an owned string (asprintf's contract) or to write to a descriptor.
#define STB_SPRINTF_IMPLEMENTATION
// stb writes digit pairs through unaligned pointers, which UBSan reports; the
// sanitized build (ZO_SANITIZE, ASan with UBSan) takes stb's aligned road.
#if defined(__SANITIZE_ADDRESS__)
#define STB_SPRINTF_NOUNALIGNED
#endif
#include <stb/stb_sprintf.h>

#include "bench.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Texts shorter than this are formatted once on the stack; longer ones twice.
enum { STB_LOCAL = 512 };

// The text in local when it fits, otherwise in a new heap block.
static char *stb_vformat(char *local, int *len, const char *format, va_list ap) {
    va_list again;
    va_copy(again, ap);
    *len = stbsp_vsnprintf(local, STB_LOCAL, format, ap);
    char *s = local;
    if (*len >= STB_LOCAL) {
        s = (char *)malloc((size_t)*len + 1);
        stbsp_vsnprintf(s, *len + 1, format, again);
    }
    va_end(again);
    return s;
}

int stb_asprintf(char **out, const char *format, ...) {
    char local[STB_LOCAL];
    int len;
    va_list ap;
    va_start(ap, format);
    char *s = stb_vformat(local, &len, format, ap);
    va_end(ap);
    if (s == local) {
        s = (char *)malloc((size_t)len + 1);
        memcpy(s, local, (size_t)len + 1);
    }
    *out = s;
    return len;
}

int stb_dprintf(int fd, const char *format, ...) {
    char local[STB_LOCAL];
    int len;
    va_list ap;
    va_start(ap, format);
    char *s = stb_vformat(local, &len, format, ap);
    va_end(ap);
    if (write(fd, s, (size_t)len) < 0)
        len = -1;
    if (s != local)
        free(s);
    return len;
}
