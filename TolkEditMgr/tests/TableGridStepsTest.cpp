// The row steps of the table grid and their undo, on a small grid of the
// editor's kind; rows are named by their time texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/testsupport/TolkTest.h"
#include "TolkEditMgr/grids/TableGridModel.h"
#include "TolkEditMgr/testsupport/SampleGrid.h"

namespace {

using Rows = std::vector<std::string>;
using TableGridStepsTest = tolk::testing::TolkTest;

// Runs row commands on the grid model without a window: insert, copy, cut, paste, delete, clear
// and sort, each followed by a look at the time texts that name the rows. A command takes its rows
// from the clicked cell or the selected block, so every test sets one of these first. Steps that
// change the table go on the grid's undo list and are taken back newest first. Case tables build a
// new grid per case, so no rows or undo steps carry over.
const Rows kFive = {"1", "2", "3", "4", "5"};

void Click(SampleGrid& grid, unsigned row) {
    grid.SetClickedCell(row, SampleGrid::kFlow);
}

// Copies without selecting a block, so the clicked row alone is the range. The click stays on the
// copied row afterwards, and callers click again to choose where to paste. A failed ASSERT_TRUE
// leaves only this helper and not the calling test.
void CopyRow(SampleGrid& grid, unsigned row) {
    Click(grid, row);
    unsigned first = 0;
    unsigned last = 0;
    ASSERT_TRUE(grid.CopyRows(first, last));
}

TEST_F(TableGridStepsTest, NoRowGoesInBeyondTheMaximum) {
    struct Case {
        const char* name;
        Rows rows;
        std::function<void(SampleGrid&)> step;
    };
    const Case cases[] = {
        {"insert into a full grid",
         {"1", "2", "3", "4"},
         [](SampleGrid& grid) {
             Click(grid, 2);
             grid.InsertRow();
         }},
        {"paste into a full grid",
         {"1", "2", "3", "4"},
         [](SampleGrid& grid) {
             CopyRow(grid, 3);
             Click(grid, 2);
             grid.PasteRows();
         }},
        {"paste of two rows with room for one",
         {"1", "2", "3"},
         [](SampleGrid& grid) {
             // Three rows are loaded and the grid holds four, so pasting two would need five. The
             // paste is refused as a whole; it does not fill the one free row.
             grid.SelectRows(1, 2);
             unsigned first = 0;
             unsigned last = 0;
             ASSERT_TRUE(grid.CopyRows(first, last));
             Click(grid, 2);
             grid.PasteRows();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleGrid grid(4);
        grid.Load(c.rows);
        c.step(grid);
        EXPECT_EQ(grid.Times(), c.rows);
        // A refused step must not be recorded, or the next Undo would try to take back something
        // that never happened.
        EXPECT_TRUE(grid.UndoList().IsEmpty());
    }
}

// With the first row fixed, row 1 is never removed; each step undoes to the
// table it started from.
TEST_F(TableGridStepsTest, FixedFirstRowStays) {
    struct Case {
        const char* name;
        std::function<void(SampleGrid&)> step;
        Rows after;
    };
    const Case cases[] = {
        {"delete rows 1-3",
         [](SampleGrid& grid) {
             // Row 1 is in the block but stays, while rows 2 and 3 go. A delete skips the fixed
             // row and still removes the rest.
             grid.SelectRows(1, 3);
             grid.DeleteSelectedRows();
         },
         {"1", "4", "5"}},
        {"delete row 1 alone",
         [](SampleGrid& grid) {
             Click(grid, 1);
             grid.DeleteSelectedRows();
         },
         kFive},
        {"clear the table", [](SampleGrid& grid) { grid.ClearTable(); }, {"1"}},
        {"cut rows 1-2",
         [](SampleGrid& grid) {
             // Cutting behaves differently from deleting: with row 1 in the block nothing is
             // removed at all, not even row 2.
             grid.SelectRows(1, 2);
             grid.CutRows();
         },
         kFive},
        {"insert before row 1",
         [](SampleGrid& grid) {
             Click(grid, 1);
             grid.InsertRow();
         },
         kFive},
        {"paste before row 1",
         [](SampleGrid& grid) {
             CopyRow(grid, 3);
             Click(grid, 1);
             grid.PasteRows();
         },
         kFive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleGrid grid;
        grid.SetFirstRowFixed(true);
        grid.Load(kFive);
        c.step(grid);
        EXPECT_EQ(grid.Times(), c.after);
        // The result is not checked because some cases change nothing. Either way the table has to
        // be back at its five rows.
        grid.Undo();
        EXPECT_EQ(grid.Times(), kFive);
        EXPECT_EQ(grid.RowCount(), 5u);
    }
}

TEST_F(TableGridStepsTest, CutRowsPasteAgainAndUndoInTurn) {
    SampleGrid grid;
    grid.Load(kFive);
    grid.SelectRows(3, 4);
    grid.CutRows();
    EXPECT_EQ(grid.Times(), Rows({"1", "2", "5"}));
    EXPECT_EQ(grid.ClipboardRowCount(), 2u);

    // Pasted rows go in before the clicked row: 3 and 4 become rows 2 and 3, and the old row 2
    // moves down to row 4. The selection then starts at the first pasted row.
    Click(grid, 2);
    grid.PasteRows();
    EXPECT_EQ(grid.Times(), Rows({"1", "3", "4", "2", "5"}));
    EXPECT_EQ(grid.FirstSelectedRow(), 2u);
    EXPECT_EQ(grid.ClipboardRowCount(), 2u);
    // The table has five rows now, so row 6 is the first empty one, and pasting there appends. The
    // clipboard kept its two rows after the first paste, which is why no new copy is needed.
    Click(grid, 6);
    grid.PasteRows();
    EXPECT_EQ(grid.Times(), Rows({"1", "3", "4", "2", "5", "3", "4"}));
    // Every cell of the pasted rows came along.
    EXPECT_EQ(grid.Cell(6, SampleGrid::kB)->value, "40");

    grid.Undo();
    EXPECT_EQ(grid.Times(), Rows({"1", "3", "4", "2", "5"}));
    grid.Undo();
    EXPECT_EQ(grid.Times(), Rows({"1", "2", "5"}));
    grid.Undo();
    EXPECT_EQ(grid.Times(), kFive);
    // One cut and two pastes make three undo steps, so a fourth Undo finds nothing and returns
    // false.
    EXPECT_FALSE(grid.Undo());
}

TEST_F(TableGridStepsTest, UndoReversesTheNewestStep) {
    struct Case {
        const char* name;
        std::function<void(SampleGrid&)> step;
        Rows after;
    };
    const Case cases[] = {
        {"delete of rows 2-3",
         [](SampleGrid& grid) {
             grid.SelectRows(2, 3);
             grid.DeleteSelectedRows();
         },
         {"1", "4", "5"}},
        {"delete of the clicked last row",
         [](SampleGrid& grid) {
             Click(grid, 5);
             grid.DeleteSelectedRows();
         },
         {"1", "2", "3", "4"}},
        {"insert at row 3 (a copy of row 2)",
         [](SampleGrid& grid) {
             Click(grid, 3);
             grid.InsertRow();
         },
         {"1", "2", "2", "3", "4", "5"}},
        {"append of a typed row",
         [](SampleGrid& grid) {
             // Row 6 is the first empty row below the five loaded ones. It is typed and counted
             // before AppendRow is called, and the three calls together must leave a single undo
             // step.
             grid.SetCellValue(6, SampleGrid::kTime, "9");
             grid.SetRowCount(6);
             grid.AppendRow();
         },
         {"1", "2", "3", "4", "5", "9"}},
        {"clear", [](SampleGrid& grid) { grid.ClearTable(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleGrid grid;
        grid.Load(kFive);
        c.step(grid);
        EXPECT_EQ(grid.Times(), c.after);
        // A step is one entry however many rows it touches, so deleting rows 2 and 3 comes back
        // with a single Undo.
        EXPECT_EQ(grid.UndoList().Size(), 1u);
        EXPECT_TRUE(grid.Undo());
        EXPECT_EQ(grid.Times(), kFive);
        EXPECT_TRUE(grid.UndoList().IsEmpty());
        // The first empty row takes input again, the one after it does not.
        EXPECT_TRUE(grid.Cell(6, SampleGrid::kTime)->enabled);
        EXPECT_FALSE(grid.Cell(7, SampleGrid::kTime)->enabled);
    }
}

// The steps undo by position: a delete whose rows no longer fit is dropped.
TEST_F(TableGridStepsTest, StaleDeleteRestoresNothing) {
    SampleGrid grid;
    grid.Load(kFive);
    grid.SelectRows(4, 5);
    grid.DeleteSelectedRows();
    // Takes the step out of the list so that the test can run it later, after another delete has
    // changed the table under it.
    auto older = grid.UndoList().TakeNewest();
    grid.SelectRows(1, 2);
    grid.DeleteSelectedRows();
    ASSERT_EQ(grid.Times(), Rows({"3"}));
    // The step recorded rows 4 and 5, but only one row is left, so those positions no longer join
    // on to the table. Execute still returns true: the result does not tell whether rows were
    // restored.
    ASSERT_TRUE(older->Execute(&grid, kGridUndo));
    // Execute was called directly instead of through the grid's Undo, so the rows are counted
    // again before the table is compared.
    grid.RecountRows();
    EXPECT_EQ(grid.Times(), Rows({"3"}));
    EXPECT_FALSE(older->Execute(nullptr, kGridUndo));
}

// Sorting moves rows under the recorded positions: it empties the undo list.
TEST_F(TableGridStepsTest, SortForgetsUndo) {
    SampleGrid grid;
    grid.Load({"4", "1.5", "10", "2"});
    Click(grid, 2);
    // Puts a copy of row 1 at row 2, giving 4, 4, 1.5, 10, 2. It also gives the undo list an entry
    // for the sort to drop.
    grid.InsertRow();
    grid.SetCurrentCell(4, SampleGrid::kFlow);
    // Times are compared as numbers, since as text "10" would come before "2". The current cell
    // was in row 4; sorting moves it to row 1 and keeps its column.
    grid.RunCommand(kSortByTimeCommand);
    EXPECT_EQ(grid.Times(), Rows({"1.5", "2", "4", "4", "10"}));
    EXPECT_TRUE(grid.UndoList().IsEmpty());
    unsigned row = 0;
    unsigned column = 0;
    ASSERT_TRUE(grid.GetCurrentCell(row, column));
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(column, unsigned(SampleGrid::kFlow));
}

// A step that does nothing and has no usable name; the undo item has to pass over it.
class UnnamedStep : public GridCommand {
public:
    bool Execute(TableGridModel*, int) override { return false; }
    const std::string& GetName() const override {
        // GetName returns a reference, so the string has to outlive the call.
        static std::string name;
        return CachedName(name, 1u << 30);
    }
};

TEST_F(TableGridStepsTest, UndoItemNamesTheNewestKnownStep) {
    SampleGrid grid;
    grid.Load(kFive);
    GridMenu menu = LoadGridMenu(kTableMenu);
    EXPECT_FALSE(grid.UpdateUndoItem(menu));
    EXPECT_EQ(menu.Find(kUndoCommand)->text, "Can't Undo");

    Click(grid, 2);
    grid.InsertRow();
    grid.UndoList().Add(std::make_unique<UnnamedStep>());
    EXPECT_EQ(grid.UndoList().Newest()->GetName(), " ");
    // Updating the item also removes newest steps without a name: two steps were on the list, one
    // is left, and the menu names the insert.
    EXPECT_TRUE(grid.UpdateUndoItem(menu));
    EXPECT_EQ(menu.Find(kUndoCommand)->text, "&Undo Insert Row");
    EXPECT_EQ(grid.UndoList().Size(), 1u);

    grid.ForgetUndo();
    EXPECT_FALSE(grid.UpdateUndoItem(menu));
    EXPECT_EQ(menu.Find(kUndoCommand)->text, "Can't Undo");
}

TEST_F(TableGridStepsTest, FilledRowsEndAtTheFirstEmptyTime) {
    SampleGrid grid;
    grid.Load(kFive);
    // Rows 4 and 5 still have their times, but counting stops at the gap in row 3, so two rows are
    // left.
    grid.SetCellValue(3, SampleGrid::kTime, "");
    EXPECT_EQ(grid.CountFilledRows(), 2u);
    grid.RecountRows();
    EXPECT_EQ(grid.RowCount(), 2u);
    EXPECT_TRUE(grid.Cell(3, SampleGrid::kTime)->enabled);
    // A row beyond the first empty row takes no insert.
    grid.SetClickedCell(4, SampleGrid::kTime);
    grid.InsertRow();
    EXPECT_EQ(grid.RowCount(), 2u);
}

TEST_F(TableGridStepsTest, DisabledTableHasTheFaceBackground) {
    SampleGrid grid;
    grid.Load({"1", "2"});
    grid.EnableTable(false);
    EXPECT_EQ(grid.Cell(1, SampleGrid::kTime)->background, CellBackground::Face);
    EXPECT_FALSE(grid.Cell(1, SampleGrid::kTime)->enabled);
    grid.EnableTable(true);
    EXPECT_EQ(grid.Cell(1, SampleGrid::kTime)->background, CellBackground::Window);
    // Enabling the table again does not open every cell. With two rows loaded, row 3 is the first
    // empty one and takes input, while row 4 stays disabled.
    EXPECT_TRUE(grid.Cell(3, SampleGrid::kTime)->enabled);
    EXPECT_FALSE(grid.Cell(4, SampleGrid::kTime)->enabled);
}

}  // namespace
