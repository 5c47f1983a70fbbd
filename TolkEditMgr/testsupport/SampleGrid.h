// A table grid in the manner of the gradient grid, for the tests and the
// screenshot: Time, Flow, %A, %B (numbers with 2, 2, 1 and 1 decimals) and
// Curve (a whole number). A new cell takes the value of the cell above it.
// Its menu items are enabled by a plain table (the real grids have their
// own): row steps on the filled rows and the first empty row, pasting while
// rows fit, sorting with two rows or more; the field commands only on
// filled rows, Paste Field never.
#pragma once

#include <string>
#include <vector>

#include "TolkEditMgr/grids/TableGridModel.h"

class SampleGrid : public TableGridModel {
public:
    enum : unsigned { kTime = 1, kFlow, kA, kB, kCurve };

    explicit SampleGrid(unsigned maxRows = 8);

    // Fills rows 1, 2, ... with these times (flow 1.5, %A 60, %B 40,
    // curve 6) and recounts the rows.
    void Load(const std::vector<std::string>& times);
    // The time texts of the filled rows, in order.
    std::vector<std::string> Times() const;

    void SetupRowStyles(unsigned first, unsigned last) override;
    std::string DefaultCellValue(unsigned row, unsigned column) override;
    bool ValidateTable(bool forgetUndo) override;
    bool IsCommandEnabled(unsigned command) override;
    // As the grids: an empty cell sorts after every number.
    std::string GetCellSortKey(unsigned row, unsigned column) override;
};
