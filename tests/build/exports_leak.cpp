// SPDX-License-Identifier: MIT
// An archive that exports what libzo.a once did: an inline variable (a
// unique global) and a plain one, each a name a caller may also define.
struct t_leaked_index {
    int at[4];
};

inline constexpr t_leaked_index g_tag_index = {{1, 2, 3, 4}};
int g_leaked_count;

int zo_exports_leak_use(int i) {
    g_leaked_count++;
    return g_tag_index.at[i];
}
