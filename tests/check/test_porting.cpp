// SPDX-License-Identifier: MIT
// The rows of the differences from printf(3) and the table docs/format.md
// shows of them: the same rows, in the same order, with the same words.
#include "zo_porting.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The cells of each row between the table's markers, the header rows left out.
std::vector<std::vector<std::string>> documented_rows() {
    std::ifstream doc(ZO_SOURCE_DIR "/docs/format.md");
    std::vector<std::vector<std::string>> rows;
    bool inside = false;
    for (std::string line; std::getline(doc, line);) {
        if (line.find("<!-- porting rows: ") == 0) {
            inside = line.find("begin") != std::string::npos;
            continue;
        }
        if (!inside || line.compare(0, 3, "| `") != 0)
            continue;
        std::vector<std::string> cells;
        for (size_t at = 1; at < line.size();) {
            size_t end = line.find(" |", at);
            if (end == std::string::npos)
                break;
            std::string cell = line.substr(at, end - at);
            size_t first = cell.find_first_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first));
            at = end + 2;
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(PortingRows, DocsShowEveryRowAsWritten) {
    std::vector<std::vector<std::string>> rows = documented_rows();
    ASSERT_EQ(rows.size(), ZO_PORT_RULE_COUNT) << "docs/format.md's table of differences";
    for (size_t i = 0; i < rows.size(); i++) {
        const t_port_rule &rule = g_port_rules[i];
        ASSERT_EQ(rows[i].size(), 3u) << "row " << i;
        EXPECT_EQ(rows[i][0], std::string("`") + rule.name + "`");
        EXPECT_EQ(rows[i][1], rule.what) << rule.name;
        EXPECT_EQ(rows[i][2], rule.fix) << rule.name;
    }
}

} // namespace
