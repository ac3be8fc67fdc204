// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boards.h"

#include <stdexcept>

// Rows are checked one at a time while writing, so a wrong-length row throws std::invalid_argument
// with the rows above it already set.
void SetBoard(TSuzuboshi& state, const std::vector<std::string>& rows) {
    if (rows.size() != 12) throw std::invalid_argument("a board has 12 rows");
    for (int y = 0; y < 12; ++y) {
        if (rows[static_cast<size_t>(y)].size() != 12) throw std::invalid_argument("a row has 12 cells");
        for (int x = 0; x < 12; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // A '.' gives owner 0 and a digit its own value, so '3' sets owner 3.
            state.SetCell(x, y, c == '.' ? 0 : c - '0');
        }
    }
}

std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> lines) {
    std::vector<std::string> rows(12, std::string(12, '.'));
    // A given row replaces the whole empty default; if a y is given twice, the later line wins.
    for (const auto& [y, line] : lines) rows[static_cast<size_t>(y)] = line;
    return rows;
}

// Stops at the first cell and player whose stored count differs from CountFlips.
bool TableMatchesFullScan(const TSuzuboshi& state) {
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y)
            for (int p = 1; p <= 4; ++p)
                if (state.Evaluation[x][y][p] != CountFlips(state, x, y, p)) return false;
    return true;
}
