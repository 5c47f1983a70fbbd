// The arrow keys of the gradient grid. Row 1's time and curve hold
// "Initial"; moving between row 1 and row 2 steps over them.
#include "TolkEditMgr/grids/GradientGrid.h"

// An empty result means this function has no move of its own for the key. With 5 columns, Right
// from row 1, column 4 goes to row 2, column 1, and Left from there comes back.
std::optional<std::pair<unsigned, unsigned>> GradientArrowMove(ArrowKey key, unsigned row,
                                                               unsigned column, unsigned lastRow,
                                                               unsigned lastColumn) {
    using Cell = std::pair<unsigned, unsigned>;
    switch (key) {
        case ArrowKey::Up:
            if (row == 2 && column == 1) return Cell{1, 2};
            // Going up from the last column shifts one column left, since the cell straight above
            // holds "Initial".
            if (row == 2 && column == lastColumn) return Cell{1, lastColumn - 1};
            return std::nullopt;
        case ArrowKey::Right:
            if (row == 1 && column == lastColumn - 1) return Cell{2, 1};
            if (column < lastColumn) return Cell{row, column + 1};
            if (row < lastRow) return Cell{row + 1, 1};
            // Past the last cell, Right wraps round to the first.
            return Cell{1, 1};
        case ArrowKey::Left:
            if (column > 1) return Cell{row, column - 1};
            if (row == 2) return Cell{1, lastColumn - 1};
            if (row > 2) return Cell{row - 1, lastColumn};
            // Only row 1 gets this far, and Left wraps to the last cell.
            return Cell{lastRow, lastColumn};
    }
    return std::nullopt;
}
