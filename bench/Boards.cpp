// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boards.h"

#include <stdexcept>

// Walks from (5,5) along each of the eight directions until the next step would leave the 12-cell
// board. The cell at the edge becomes '1', which closes the ray; every third step is '3' and the
// rest are '2'. For example, the up-left ray gets 2,2,3,2 at (4,4) to (1,1), then 1 at (0,0). The
// rays hold 43 cells, and 43 minus 8 closers gives 35.
std::vector<std::string> ThirtyFiveStoneRows() {
    std::vector<std::string> rows(BoardSize, std::string(BoardSize, '.'));
    const int dirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    const int cx = ThirtyFiveStoneCell.x, cy = ThirtyFiveStoneCell.y;
    for (const auto& d : dirs)
        for (int n = 1;; ++n) {
            const int x = cx + n * d[0], y = cy + n * d[1];
            const bool last = x + d[0] < 0 || x + d[0] >= BoardSize || y + d[1] < 0 || y + d[1] >= BoardSize;
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = last ? '1' : (n % 3 == 0 ? '3' : '2');
            if (last) break;
        }
    // Rows are indexed [y][x], so these stones sit at (11,0), (0,11) and (11,1), which lie on no
    // ray.
    rows[0][11] = '2';
    rows[11][0] = '3';
    rows[1][11] = '4';
    return rows;
}

// Every cell is written, empty ones as 0, in row order. A digit character maps to its value minus
// '0'. A wrong number of rows or cells throws std::invalid_argument.
void LayBoard(TSuzuboshi& state, const std::vector<std::string>& rows) {
    if (rows.size() != static_cast<size_t>(BoardSize)) throw std::invalid_argument("a board has 12 rows");
    for (int y = 0; y < BoardSize; ++y) {
        const std::string& row = rows[static_cast<size_t>(y)];
        if (row.size() != static_cast<size_t>(BoardSize)) throw std::invalid_argument("a row has 12 cells");
        for (int x = 0; x < BoardSize; ++x) state.SetCell(x, y, row[static_cast<size_t>(x)] == '.' ? 0 : row[static_cast<size_t>(x)] - '0');
    }
}
