// The gradient grid without a window: its columns per pump kind, loading
// and saving the method's gradient rows, the cell check with the balancing
// of the composition, the row typed into the first empty row, the table
// check, the menu enabling and the arrow keys.
#include <gtest/gtest.h>

#include <optional>

#include "TolkEditMgr/tests/GradientGridFixture.h"

namespace tolk::testing {
namespace {

using GradientGridTest = GradientGridFixture;
using Cell = std::pair<unsigned, unsigned>;

// Each row is what the method's two-solvent table holds: time, flow, %B, curve. %A is not stored,
// so the grid has five columns for these four values, and 60.0 here loads as %A 40, %B 60.
const CellRows kIxtalRows = {{"Initial", "1.00", "0.0", "Initial"},
                             {"5.00", "20.00", "60.0", "6"},
                             {"10.50", "2.50", "100.0", "3"}};
// Here a row is time, flow, %B, %C, %D, curve, again without %A. Row 2 holds 20 + 30 + 10 = 60,
// which leaves 40 for %A once it is loaded.
const CellRows kTamberRows = {{"Initial", "1.00", "0", "0", "0", "Initial"},
                              {"8.00", "5.00", "20", "30", "10", "6"},
                              {"12.00", "0.50", "30", "20", "0", "11"}};

// Row 0 of the grid holds the headings and column 0 the row buttons, so real columns start at 1
// and the expected vectors are read at col - 1.
TEST_F(GradientGridTest, ColumnsFollowThePumpKindAndTheSchema) {
    struct Case {
        int kind;
        std::vector<std::string> headers;
        std::vector<int> widths;
        std::vector<int> decimals;
        unsigned maxRows;
    } cases[] = {
        {GradientGrid::kIxtal,
         {"Time\n(min)", "Flow\n(mL/min)", "%A", "%B", "Curve"},
         {60, 60, 60, 60, 40},
         {2, 2, 1, 1, 0},
         25},
        {GradientGrid::kTamber,
         {"Time\n(min)", "Flow\n(mL/min)", "%A", "%B", "%C", "%D", "Curve"},
         {60, 60, 54, 54, 54, 54, 40},
         {2, 2, 0, 0, 0, 0, 0},
         15},
        {GradientGrid::kFennick,
         {"Time\n(min)", "Flow\n(mL/min)", "%A", "%B", "Curve"},
         {60, 60, 60, 60, 40},
         {2, 2, 1, 1, 0},
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto grid = MakeGrid(c.kind);
        EXPECT_EQ(grid->MaxRows(), c.maxRows);
        // No rows have been loaded yet, so the grid creates its full number of rows up front.
        // Filling it later changes RowCount, while RowTotal stands for filled and empty rows
        // together.
        EXPECT_EQ(grid->RowTotal(), c.maxRows);
        ASSERT_EQ(grid->ColumnCount(), c.headers.size());
        for (unsigned col = 1; col <= grid->ColumnCount(); ++col) {
            EXPECT_EQ(grid->Cell(0, col)->value, c.headers[col - 1]);
            EXPECT_EQ(grid->ColumnWidth(col), c.widths[col - 1]);
            // The format is read from row 1, which is still empty: decimals belong to the column
            // and are set before there is a value to show.
            EXPECT_EQ(grid->Cell(1, col)->format.decimals, c.decimals[col - 1]);
        }
        EXPECT_TRUE(grid->FirstRowFixed());
    }
    // Without a method: 16 rows, one decimal but for the curve.
    GradientGrid bare(GradientGrid::kIxtal, 0);
    EXPECT_EQ(bare.MaxRows(), 16u);
    EXPECT_EQ(bare.Cell(1, 1)->format.decimals, 1);
    EXPECT_EQ(bare.Cell(1, 5)->format.decimals, 0);
}

TEST_F(GradientGridTest, LoadAndSaveReproduceTheRows) {
    for (int kind : {GradientGrid::kIxtal, GradientGrid::kTamber}) {
        SCOPED_TRACE(kind);
        auto grid = MakeGrid(kind);
        // The cast gives both branches the base table type, so that one reference can stand for
        // either kind of method table in PutRows and SaveGrid.
        HalvorXmlTable& table = kind == GradientGrid::kTamber
                                    ? static_cast<HalvorXmlTable&>(*grid->TamberTable())
                                    : *grid->TwoSolventTable();
        const CellRows& rows = kind == GradientGrid::kTamber ? kTamberRows : kIxtalRows;
        PutRows(kind, table, rows);
        LoadGrid(*grid);
        ASSERT_EQ(grid->RowCount(), 3u);
        std::string text;
        // GetCellText returns the text with the column's decimals, "40.0" for a two-solvent grid,
        // where the cell's own value elsewhere in these tests is the short form such as "20" or
        // "2.5".
        grid->GetCellText(2, 3, text);
        // %A is what the other solvents leave.
        EXPECT_EQ(text, kind == GradientGrid::kTamber ? "40" : "40.0");
        // Loading alone must not count as an edit. If the shortened numbers or the computed %A
        // were compared as plain text with the table, an untouched grid would already differ here.
        EXPECT_FALSE(GridDiffers(*grid));
        SaveGrid(*grid, table);
        // The rows are compared as strings, so the round trip has to bring back "20.00" and "60.0"
        // with their decimals, and the two "Initial" cells as words.
        EXPECT_EQ(ReadRows(kind), rows);
        // A changed cell is a difference.
        grid->SetCellValue(3, 2, "3");
        // Only the flow of row 3 has moved, from 2.5 to 3, and that is enough to make the grid
        // differ from what was just saved.
        EXPECT_TRUE(GridDiffers(*grid));
    }
}

TEST_F(GradientGridTest, TinyFlowShowsAsZeroInATwoSolventGrid) {
    for (int kind : {GradientGrid::kIxtal, GradientGrid::kFennick, GradientGrid::kTamber}) {
        SCOPED_TRACE(kind);
        auto grid = MakeGrid(kind);
        HalvorXmlTable& table = kind == GradientGrid::kTamber
                                    ? static_cast<HalvorXmlTable&>(*grid->TamberTable())
                                    : *grid->TwoSolventTable();
        CellRows rows = kind == GradientGrid::kTamber ? kTamberRows : kIxtalRows;
        // rows counts from 0 and the grid from 1, so this is the flow of grid row 2, read back
        // below as cell (2, 2).
        rows[1][1] = "0.00001";
        PutRows(kind, table, rows);
        LoadGrid(*grid);
        // The start value of -1 keeps a read that stores nothing from passing as the expected zero
        // flow.
        float flow = -1;
        grid->GetCellFloat(2, 2, flow);
        // The two-solvent kinds turn 0.00001 into 0 while loading. The Tamber grid keeps the
        // number, even though its two flow decimals could not show it.
        EXPECT_FLOAT_EQ(flow, kind == GradientGrid::kTamber ? 0.00001f : 0.0f);
    }
}

TEST_F(GradientGridTest, CompositionEditsBalanceTheRow) {
    auto ixtal = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *ixtal->TwoSolventTable(), kIxtalRows);
    LoadGrid(*ixtal);
    // With two solvents the partner takes the rest of 100: %B 30 gives %A 70, and then %A 45 gives
    // %B 55. The second edit starts from the result of the first.
    ASSERT_TRUE(ixtal->StoreEditedText(2, 4, "30"));
    EXPECT_EQ(ixtal->Cell(2, 3)->value, "70");
    ASSERT_TRUE(ixtal->StoreEditedText(2, 3, "45"));
    EXPECT_EQ(ixtal->Cell(2, 4)->value, "55");

    // Every case starts from %A 50, %B 30, %C 20, %D 0 and must end at a sum of 100. %C 60 clears
    // %B and leaves 40 to %A; %D 10 clears %B and %C and leaves 90 to %A; %D 0 is the value
    // already there and moves nothing. %B 20 keeps %A and raises %C to 30; %A 70 keeps %B and
    // clears %C.
    struct Case {
        unsigned column;
        const char* text;
        std::vector<std::string> expected;  // %A..%D afterwards
    } cases[] = {
        {5, "60", {"40", "0", "60", "0"}}, {6, "10", {"90", "0", "0", "10"}},
        {6, "0", {"50", "30", "20", "0"}}, {4, "20", {"50", "20", "30", "0"}},
        {3, "70", {"70", "30", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new grid for each case, since an edit rebalances the whole row and the next case would
        // otherwise start from shifted parts.
        auto tamber = MakeGrid(GradientGrid::kTamber);
        PutRows(GradientGrid::kTamber, *tamber->TamberTable(),
                {kTamberRows[0], {"8.00", "5.00", "30", "20", "0", "6"}});
        LoadGrid(*tamber);
        ASSERT_TRUE(tamber->StoreEditedText(2, c.column, c.text));
        std::vector<std::string> parts;
        for (unsigned col = 3; col <= 6; ++col) parts.push_back(tamber->Cell(2, col)->value);
        EXPECT_EQ(parts, c.expected);
    }
}

// CheckCell returns true when the text is refused, the reverse of StoreEditedText, which returns
// true when the text was taken. The word "Initial" is accepted in any letter case, but only in the
// time and curve cells of row 1. The upper limits are inclusive: time 600, flow 150 and curve 11
// pass, while 600.5, 150.01 and 12 do not.
TEST_F(GradientGridTest, CellCheckUsesTheSchemaLimitsAndInitial) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(), kIxtalRows);
    LoadGrid(*grid);
    struct Case {
        unsigned row;
        unsigned column;
        const char* text;
        bool refused;
        const char* message;  // null: the variable's own
    } cases[] = {
        {1, 1, "initial", false, ""},
        {1, 5, "INITIAL", false, ""},
        {2, 1, "initial", true, "Time on row 2 is not a valid number."},
        {1, 2, "Initial", true, "Flow on row 1 is not a valid number."},
        {2, 2, "abc", true, "Flow on row 2 is not a valid number."},
        {2, 1, "600", false, ""},
        {2, 1, "600.5", true, nullptr},
        {2, 2, "150", false, ""},
        {2, 2, "150.01", true, nullptr},
        {2, 4, "100.5", true, nullptr},
        {2, 5, "11", false, ""},
        {2, 5, "12", true, nullptr},
        {5, 2, "abc", false, ""},  // beyond the filled rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " row " + std::to_string(c.row));
        // The message starts empty for each case, so an accepted text is also shown to leave it
        // empty.
        std::string message;
        EXPECT_EQ(grid->CheckCell(c.row, c.column, c.text, message), c.refused);
        if (c.message) {
            EXPECT_EQ(message, c.message);
        } else {
            EXPECT_FALSE(message.empty());
        }
    }
    // "initial" is stored as the initial row's text.
    ASSERT_TRUE(grid->StoreEditedText(1, 1, "initial"));
    EXPECT_EQ(grid->Cell(1, 1)->value, "Initial");
}

TEST_F(GradientGridTest, FlowLimitFollowsTheHeadSize) {
    auto grid = MakeGrid(GradientGrid::kFennick);
    PutRows(GradientGrid::kFennick, *grid->TwoSolventTable(), kIxtalRows);
    LoadGrid(*grid);
    // The loaded flow of 20 stays in the cell although typing 12 is refused: the limit is applied
    // to typed values, not to what the method already contains.
    EXPECT_FALSE(grid->StoreEditedText(2, 2, "12"));
    EXPECT_EQ(grid->Cell(2, 2)->value, "20");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_icons.back(), MessageBoxIcon::Warning);

    // The larger head size raises the limit once the method has read the registry again. The same
    // grid then takes 12 without being loaded anew, so it must ask the method for the limit at
    // each check.
    PutRegistry(ZolanModuleKey("Fennick_3"), "HeadSize", RegistryValue::FromDword(100));
    method->AdaptToRegistry("Vordel_1");
    EXPECT_TRUE(grid->StoreEditedText(2, 2, "12"));
    EXPECT_EQ(grid->Cell(2, 2)->value, "12");
}

TEST_F(GradientGridTest, TypingIntoTheFirstEmptyRowAppendsAnUndoableRow) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(), kIxtalRows);
    LoadGrid(*grid);
    // Three rows are filled, so row 4 is the first empty one. The new row is completed from row 3
    // (time 10.5, %A 0, %B 100, curve 3) and the typed 7.5 replaces only the flow.
    ASSERT_TRUE(grid->StoreEditedText(4, 2, "7.5"));
    EXPECT_EQ(grid->RowCount(), 4u);
    const CellRows rows = GridRows(*grid);
    EXPECT_EQ(rows[3], (std::vector<std::string>{"10.5", "7.5", "0", "100", "3"}));
    // Filling row 4 makes row 5 the next first empty row, which has to be enabled so that typing
    // can go on there.
    EXPECT_TRUE(grid->Cell(5, 1)->enabled);
    // Adding the row and storing the typed value form a single undo step, so one Undo removes both
    // and the row is empty again.
    ASSERT_EQ(grid->UndoList().Size(), 1u);
    EXPECT_TRUE(grid->Undo());
    EXPECT_EQ(grid->RowCount(), 3u);
    EXPECT_EQ(grid->Cell(4, 2)->value, "");

    // A refused first value leaves no row behind.
    EXPECT_FALSE(grid->StoreEditedText(4, 2, "999"));
    // 999 is above the flow limit of 150. The row begun for it has to be taken back together with
    // its undo step, or the user would find a copied row that was never confirmed.
    EXPECT_EQ(grid->RowCount(), 3u);
    EXPECT_EQ(grid->Cell(4, 1)->value, "");
    EXPECT_TRUE(grid->UndoList().IsEmpty());
}

TEST_F(GradientGridTest, DefaultValuesCopyTheRowAbove) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(), kIxtalRows);
    LoadGrid(*grid);
    // Below the initial row: time and curve get usable values.
    EXPECT_EQ(grid->DefaultCellValue(2, 1), "1.0");
    // The row above holds the word "Initial" for time and curve, which is valid in row 1 only, so
    // row 2 cannot copy it. The flow is an ordinary number there and is copied as 1.
    EXPECT_EQ(grid->DefaultCellValue(2, 5), "6");
    EXPECT_EQ(grid->DefaultCellValue(2, 2), "1");
    EXPECT_EQ(grid->DefaultCellValue(3, 1), "5");
    EXPECT_EQ(grid->DefaultCellValue(3, 5), "6");
    // RunCommand works on the cell clicked last; column 0 means the row as a whole. The new row
    // goes in above the clicked one, so the old row 2 becomes row 3.
    grid->SetClickedCell(2, 0);
    grid->RunCommand(kInsertRowCommand);
    EXPECT_EQ(grid->RowCount(), 4u);
    // GridRows counts from 0, so index 1 is grid row 2. The default "1.0" is stored in its short
    // form "1", and the parts come from the initial row: %A 100, %B 0.
    EXPECT_EQ(GridRows(*grid)[1], (std::vector<std::string>{"1", "1", "100", "0", "6"}));
}

// A refusal selects the later row of an equal pair, in the order the rows stand: 2, 4, 2 marks row
// 4, so nothing was sorted before. A time of 0 collides with the initial row, which counts as time
// zero. Only a table that passes is sorted, 4, 2, 3 becoming 2, 3, 4.
TEST_F(GradientGridTest, TableCheckFindsDuplicateTimes) {
    struct Case {
        std::vector<std::string> times;  // rows 2 on
        unsigned selected;               // 0: passes
    } cases[] = {
        {{"5.0", "5.0"}, 3},
        {{"2.0", "4.0", "2.0"}, 4},
        {{"0"}, 2},
        {{"4.0", "2.0", "3.0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times.front());
        m_boxes.clear();
        auto grid = MakeGrid(GradientGrid::kIxtal);
        CellRows rows = {kIxtalRows[0]};
        for (const auto& time : c.times) rows.push_back({time, "1.00", "50.0", "6"});
        PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(), rows);
        LoadGrid(*grid);
        // One step left to forget.
        grid->AppendRow();
        if (c.selected) {
            EXPECT_FALSE(grid->ValidateTable(true));
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0], "Duplicate time points are not allowed.");
            EXPECT_EQ(m_icons[0], MessageBoxIcon::Stop);
            EXPECT_EQ(grid->FirstSelectedRow(), c.selected);
            EXPECT_EQ(grid->SelectedRowCount(), 1u);
            // After a refusal the undo steps stay, so the user can still take back the edit that
            // led to it. A passed check empties the list, as its steps would refer to rows in
            // their order before sorting.
            EXPECT_FALSE(grid->UndoList().IsEmpty());
        } else {
            EXPECT_TRUE(grid->ValidateTable(true));
            EXPECT_TRUE(m_boxes.empty());
            std::vector<std::string> times;
            for (const auto& row : GridRows(*grid)) times.push_back(row[0]);
            EXPECT_EQ(times, (std::vector<std::string>{"Initial", "2", "3", "4"}));
            EXPECT_TRUE(grid->UndoList().IsEmpty());
        }
    }
}

TEST_F(GradientGridTest, HiddenGridPassesTheTableCheck) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(),
            {kIxtalRows[0], {"5.00", "1.00", "0.0", "6"}, {"5.00", "1.00", "0.0", "6"}});
    LoadGrid(*grid);
    // Rows 2 and 3 share the time 5 and would be refused in a visible grid. Hidden, the check
    // returns true at once, shows no box and leaves both rows in place.
    grid->SetShown(false);
    EXPECT_TRUE(grid->ValidateTable(true));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(grid->Cell(3, 1)->value, "5");
}

TEST_F(GradientGridTest, SortByTimeKeepsTheInitialRowFirst) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(),
            {kIxtalRows[0], {"9.00", "1.00", "0.0", "6"}, {"0.50", "1.00", "0.0", "6"}});
    LoadGrid(*grid);
    // Row 0 is the heading, and a click there addresses the table as a whole, which is where Sort
    // by Time belongs.
    grid->SetClickedCell(0, 1);
    grid->RunCommand(kSortByTimeCommand);
    std::vector<std::string> times;
    for (const auto& row : GridRows(*grid)) times.push_back(row[0]);
    EXPECT_EQ(times, (std::vector<std::string>{"Initial", "0.5", "9"}));
}

// The menu of a right click: '+' enabled, '-' grayed, in item order.
std::string Enabled(GradientGrid& grid, unsigned row, unsigned column) {
    // Items without a command number add no sign, so a position in the result counts commands
    // only. Preparing a menu also makes its cell the clicked one, so a test has to choose its cell
    // again before the next RunCommand.
    std::string items;
    for (const auto& item : grid.PrepareContextMenu(row, column).items) {
        if (item.command) items += item.enabled ? '+' : '-';
    }
    return items;
}

TEST_F(GradientGridTest, MenuItemsFollowTheClickedCell) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(), kIxtalRows);
    LoadGrid(*grid);
    grid->SetClickedCell(3, 0);
    unsigned first = 0;
    unsigned last = 0;
    // Copying row 3 first gives Paste something to insert. Without it the last sign would be gray
    // for rows 2 and 4 as well.
    ASSERT_TRUE(grid->CopyRows(first, last));
    // Row menu: Insert, Delete, Cut, Copy, Paste.
    EXPECT_EQ(Enabled(*grid, 1, 0), "---+-");
    EXPECT_EQ(Enabled(*grid, 2, 0), "+++++");
    EXPECT_EQ(Enabled(*grid, 4, 0), "+---+");
    // Table menu: Undo, Sort by Time, Clear Table.
    EXPECT_EQ(Enabled(*grid, 0, 1), "-++");
    // The clicked cell is set again because the Enabled calls above moved it. Deleting row 3 makes
    // Undo available and leaves a single timed row, which gives nothing to sort.
    grid->SetClickedCell(3, 0);
    grid->RunCommand(kDeleteRowsCommand);
    EXPECT_EQ(Enabled(*grid, 0, 1), "+-+");
    // Cell menu: Repeat, Copy Field, Paste Field.
    EXPECT_EQ(Enabled(*grid, 1, 1), "---");
    EXPECT_EQ(Enabled(*grid, 1, 2), "++-");
    EXPECT_EQ(Enabled(*grid, 2, 1), "-+-");
}

TEST_F(GradientGridTest, FieldCommandsCheckWhatTheyWrite) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(),
            {kIxtalRows[0], kIxtalRows[1], kIxtalRows[2], {"12.00", "3.00", "10.0", "6"}});
    LoadGrid(*grid);
    // Repeat Field of %B balances every following row.
    grid->PrepareContextMenu(2, 4);
    grid->RunCommand(kRepeatFieldCommand);
    // Rows 3 and 4 held %B 100 and 10. Both take 60 from row 2, and %A has to follow to 40 in
    // each, not just in the row clicked.
    for (unsigned r = 3; r <= 4; ++r) {
        EXPECT_EQ(grid->Cell(r, 4)->value, "60");
        EXPECT_EQ(grid->Cell(r, 3)->value, "40");
    }
    // Copy Field, then Paste Field into the partner column.
    grid->PrepareContextMenu(2, 4);
    grid->RunCommand(kCopyFieldCommand);
    EXPECT_EQ(grid->CopiedFieldColumn(), 4);
    // A copied %B may go into %A, its partner, but not into the flow column, so the copied column
    // is remembered along with the text.
    EXPECT_EQ(Enabled(*grid, 3, 3), "+++");
    EXPECT_EQ(Enabled(*grid, 3, 2), "++-");
    grid->PrepareContextMenu(3, 3);
    grid->RunCommand(kPasteFieldCommand);
    // Row 3 stood at %A 40, %B 60. Pasting 60 into %A leaves 40 for %B, so the two change places.
    EXPECT_EQ(grid->Cell(3, 3)->value, "60");
    EXPECT_EQ(grid->Cell(3, 4)->value, "40");

    // Whatever the clipboard holds is checked for the column.
    class Clipboard : public FieldClipboard {
    public:
        // Whatever is copied, this clipboard reads as "abc", as if another program had replaced
        // its content after Copy Field.
        std::string Text() const override { return "abc"; }
        void SetText(const std::string&) override {}
    } clipboard;
    // The copy from the flow column comes before the clipboard is exchanged: the grid then takes
    // flow as the copied column and allows the paste, and only the text is wrong.
    grid->PrepareContextMenu(2, 2);
    grid->RunCommand(kCopyFieldCommand);
    grid->SetFieldClipboard(&clipboard);
    grid->PrepareContextMenu(3, 2);
    grid->RunCommand(kPasteFieldCommand);
    EXPECT_EQ(grid->Cell(3, 2)->value, "2.5");
    EXPECT_EQ(grid->LastMessage(), "Flow on row 3 is not a valid number.");
    // The clipboard object is declared after the grid and destroyed before it, so the grid must
    // let go of the pointer here.
    grid->SetFieldClipboard(nullptr);
}

TEST_F(GradientGridTest, TamberPasteFieldOnlyIntoTheCopiedColumnOrItsPartner) {
    auto grid = MakeGrid(GradientGrid::kTamber);
    PutRows(GradientGrid::kTamber, *grid->TamberTable(), kTamberRows);
    LoadGrid(*grid);
    grid->PrepareContextMenu(2, 3);
    grid->RunCommand(kCopyFieldCommand);
    // Paste Field is the third item: %A, %B, %C, %D.
    std::string pasteIn;
    // Enabled returns three signs for a cell menu, and back() takes the last, Paste Field. With %A
    // copied it is open in %A and %B and closed in %C and %D.
    for (unsigned col = 3; col <= 6; ++col) pasteIn += Enabled(*grid, 3, col).back();
    EXPECT_EQ(pasteIn, "++--");
}

TEST_F(GradientGridTest, GreyedRowKeepsTheInitialCells) {
    auto grid = MakeGrid(GradientGrid::kIxtal);
    // The first argument counts from 0 and has to be the next free position; the fourth is %B, so
    // 20 gives %A 80. With two rows present, index 3 would leave a gap and is refused.
    ASSERT_TRUE(grid->AppendRowValues(0, 0, 1.0f, 20.0f, 0, true));
    ASSERT_TRUE(grid->AppendRowValues(1, 4.0f, 1.0f, 50.0f, 6, true));
    EXPECT_FALSE(grid->AppendRowValues(3, 4.0f, 1.0f, 50.0f, 6, true));
    std::string row1;
    std::string row2;
    for (unsigned c = 1; c <= 5; ++c) {
        row1 += grid->Cell(1, c)->enabled ? '+' : '-';
        row2 += grid->Cell(2, c)->enabled ? '+' : '-';
    }
    // Graying turns off flow and composition of the initial row but leaves its two "Initial" cells
    // enabled. Row 2 has no such cells and is off throughout.
    EXPECT_EQ(row1, "+---+");
    EXPECT_EQ(row2, "-----");
    EXPECT_EQ(grid->Cell(2, 2)->textColour, kGreyText);
    EXPECT_EQ(grid->Cell(1, 1)->value, "Initial");
    EXPECT_EQ(grid->Cell(1, 3)->value, "80");
    // SetRowGreyed counts rows from 1, unlike AppendRowValues: this is the initial row, and its
    // flow cell is enabled and black again.
    grid->SetRowGreyed(1, false);
    EXPECT_TRUE(grid->Cell(1, 2)->enabled);
    EXPECT_EQ(grid->Cell(1, 2)->textColour, kBlackText);
}

// The grid here has 4 rows and 5 columns, with "Initial" in (1, 1) and (1, 5). Up from (2, 1) goes
// to (1, 2), Right from (1, 4) to (2, 1). Left and Right run on into the neighbouring row and wrap
// at the ends, where (4, 5) does lead to (1, 1) and back.
TEST(GradientArrowMoveTest, MovesStepOverTheInitialCells) {
    struct Case {
        ArrowKey key;
        unsigned row;
        unsigned column;
        // Empty means the function names no target, as for Up from (3, 2), a plain step that
        // touches no "Initial" cell.
        std::optional<Cell> to;
    } cases[] = {
        {ArrowKey::Up, 2, 1, Cell{1, 2}},    {ArrowKey::Up, 2, 5, Cell{1, 4}},
        {ArrowKey::Up, 3, 2, std::nullopt},  {ArrowKey::Right, 1, 4, Cell{2, 1}},
        {ArrowKey::Right, 2, 3, Cell{2, 4}}, {ArrowKey::Right, 2, 5, Cell{3, 1}},
        {ArrowKey::Right, 4, 5, Cell{1, 1}}, {ArrowKey::Left, 2, 3, Cell{2, 2}},
        {ArrowKey::Left, 2, 1, Cell{1, 4}},  {ArrowKey::Left, 3, 1, Cell{2, 5}},
        {ArrowKey::Left, 1, 1, Cell{4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.key)) + " from " + std::to_string(c.row) + "," +
                     std::to_string(c.column));
        EXPECT_EQ(GradientArrowMove(c.key, c.row, c.column, 4, 5), c.to);
    }
}

}  // namespace
}  // namespace tolk::testing
