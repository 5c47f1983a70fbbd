// The event grid over the event tables of a method of every module kind:
// columns and row limits, the Action cell by event, the checks and their
// messages, choices added by a page, a row started by typing, loading and
// saving, sorting, keys, the field commands and the check on leaving.
#include "TolkEditMgr/grids/EventGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Utf.h"
#include "Platform/ui/MessageBox.h"
#include "TolkEditMgr/testsupport/EventMethod.h"
#include "TolkXML/MethodTables.h"

namespace {

using Lines = std::vector<std::string>;

// Drives event grids through edits, menu commands and keys without a real window. Grid builds one
// over the fixture's method, Type plays a user's edit, and Value and Row read the cells back.
// Edits stay in the grid until SaveRow copies them to the event table, which belongs to the shared
// method, so a second grid can load what the first one saved. Split cuts newline-separated choices
// into a list for comparison, and message boxes are caught by a hook where a test expects them.
Lines Split(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    // Allowing start to equal the size keeps an empty last line: "a\n" gives "a" and "". The
    // second condition makes an empty text give no lines at all.
    while (start <= text.size() && !text.empty()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The fixture owns the method and hands grids a plain pointer. Grids are locals of the test body,
// so they are gone before TearDown releases the method.
class EventGridTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        method = MakeEventMethod();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the method was made after the base was set up, so it goes
        // before the base is torn down.
        method.reset();
        TolkTest::TearDown();
    }

    // The method is bound before the initial update, because that update lays out columns, rows
    // and choices from it. The index selects the module's slot, counted from 0.
    std::unique_ptr<EventGrid> Grid(int kind, int index = 0) {
        auto grid = std::make_unique<EventGrid>(kind, index);
        grid->BindToMethod(nullptr, method.get());
        grid->OnInitialGridUpdate();
        return grid;
    }
    // Row 0 holds the headings and data start at row 1, column 1. The cell must exist, as its
    // pointer is dereferenced directly.
    static std::string Value(EventGrid& grid, unsigned row, unsigned column) {
        return grid.Cell(row, column)->value;
    }
    // The user types or chooses `text` in the cell and leaves it.
    static bool Type(EventGrid& grid, unsigned row, unsigned column, const std::string& text,
                     bool throughControl = true) {
        grid.CellModified(row, column, text, throughControl);
        // The result tells whether the text was accepted; a refused one, such as "n" for an
        // action, gives false.
        return grid.StoreEditedText(row, column, text);
    }
    // Stops at the last data column, so expected lists have four values for Ixtal and Rivok grids
    // and three for the other kinds.
    static Lines Row(EventGrid& grid, unsigned row) {
        Lines values;
        for (unsigned c = 1; c <= grid.LastDataColumn(); ++c) values.push_back(Value(grid, row, c));
        return values;
    }

    std::unique_ptr<ZolanMethod> method;
};

TEST_F(EventGridTest, ColumnsAndRowLimitsFollowTheModuleKind) {
    const struct {
        int kind;
        int index;
        unsigned columns;
        unsigned rows;
    } cases[] = {{EventGrid::kIxtal, 0, 4, 25},
                 {EventGrid::kTamber, 1, 3, 15},
                 {EventGrid::kRivok, 0, 4, 25},
                 {EventGrid::kFennick, 2, 3, 25},
                 {EventGrid::kPexin, 0, 3, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto grid = Grid(c.kind, c.index);
        ASSERT_NE(grid->EventTable(), nullptr);
        EXPECT_EQ(grid->EventTable()->GetRowCount(true, nullptr), 0);
        EXPECT_EQ(grid->LastDataColumn(), c.columns);
        EXPECT_EQ(grid->MaxRows(), c.rows);
        // The rows are all laid out at once although the table is still empty: an Ixtal grid has
        // 25 rows over 0 table rows.
        EXPECT_EQ(grid->RowTotal(), c.rows);
        EXPECT_EQ(Value(*grid, 0, 1), "Time\n(min)");
        EXPECT_EQ(Value(*grid, 0, 3), "Action");
        EXPECT_EQ(grid->ColumnWidth(2), 120);
        EXPECT_EQ(grid->Cell(1, 1)->format.decimals, 2);
        // Only the first empty row takes input.
        EXPECT_TRUE(grid->Cell(1, 2)->enabled);
        EXPECT_FALSE(grid->Cell(2, 1)->enabled);
    }
    EXPECT_EQ(Value(*Grid(EventGrid::kIxtal), 0, 4), "Parameter");

    // With no method there is no table to follow: the grid falls back to a single row, the choice
    // "None" and one decimal instead of two.
    EventGrid unbound(EventGrid::kIxtal, 0);
    unbound.BindToMethod(nullptr, nullptr);
    unbound.OnInitialGridUpdate();
    EXPECT_EQ(unbound.MaxRows(), 1u);
    EXPECT_EQ(unbound.Cell(1, 2)->format.choices, "None");
    EXPECT_EQ(unbound.Cell(1, 1)->format.decimals, 1);
    EXPECT_EQ(unbound.Cell(1, 4)->format.decimals, 1);
}

TEST_F(EventGridTest, TheEventDecidesTheActionCell) {
    auto tamber = Grid(EventGrid::kTamber, 1);
    EXPECT_EQ(Split(tamber->EventChoices()),
              (Lines{"Switch 1", "Switch 2", "Switch 3", "Switch 4", "Sparge Off"}));
    ASSERT_TRUE(Type(*tamber, 1, 1, "2"));
    // Typing a time alone completes the row with the first event of the choices and that event's
    // default action.
    EXPECT_EQ(Row(*tamber, 1), (Lines{"2", "Switch 1", "On"}));
    ASSERT_TRUE(Type(*tamber, 1, 2, "Sparge Off"));
    // This event takes no action, so its cell is emptied and locked; the "On" from before would
    // not be valid for it.
    EXPECT_EQ(tamber->Cell(1, 3)->format.kind, CellKind::ReadOnly);
    EXPECT_EQ(Value(*tamber, 1, 3), "");

    auto rivok = Grid(EventGrid::kRivok);
    ASSERT_TRUE(Type(*rivok, 1, 1, "1"));
    ASSERT_TRUE(Type(*rivok, 1, 2, "Set Prep Column"));
    // The new event replaces both the list of the Action cell and its value, since "On" is not
    // among the columns.
    EXPECT_EQ(rivok->Cell(1, 3)->format.kind, CellKind::DropDown);
    EXPECT_EQ(Split(rivok->Cell(1, 3)->format.choices), (Lines{"Column 1", "Column 2"}));
    EXPECT_EQ(Value(*rivok, 1, 3), "Column 1");

    // A Pulse row loses its pulse width when its event changes, even though
    // Pulse stays a valid action.
    auto ixtal = Grid(EventGrid::kIxtal);
    ASSERT_TRUE(Type(*ixtal, 1, 1, "1"));
    ASSERT_TRUE(Type(*ixtal, 1, 3, "Pulse"));
    // Pulse is the action that opens the Parameter cell, which then starts at "0".
    EXPECT_TRUE(ixtal->Cell(1, 4)->enabled);
    EXPECT_EQ(Value(*ixtal, 1, 4), "0");
    ASSERT_TRUE(Type(*ixtal, 1, 4, "1.5"));
    ASSERT_TRUE(Type(*ixtal, 1, 2, "Switch 3"));
    EXPECT_EQ(Value(*ixtal, 1, 3), "Pulse");
    EXPECT_EQ(Value(*ixtal, 1, 4), "");
    EXPECT_FALSE(ixtal->Cell(1, 4)->enabled);
}

TEST_F(EventGridTest, ActionsAreCheckedAgainstTheirEvent) {
    auto ixtal = Grid(EventGrid::kIxtal);
    std::string message;
    EXPECT_TRUE(ixtal->IsValidAction("Switch 1", "On", &message, 1));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(ixtal->IsValidAction("Switch 1", "n", &message, 2));
    EXPECT_EQ(message, "Invalid parameter for Switch 1 on row 2.");
    // The message pointer may be null when the caller wants the verdict alone.
    EXPECT_FALSE(ixtal->IsValidAction("Switch 1", "", nullptr, 2));
    // A choice that belongs to another event is refused, even though it is valid there.
    EXPECT_FALSE(ixtal->IsValidAction("Switch 1", "Column 1", nullptr, 2));

    // Set Temperature is checked in whole degrees against the Tamber pump of
    // the grid's slot.
    auto tamber = Grid(EventGrid::kTamber, 1);
    // The range is set on slot 1, the slot this grid was made for.
    method->GetTamberModule(1, false)->ColumnTemperature.SetRange(5, 12);
    // The fraction is dropped before the comparison: 12.5 counts as 12 and passes the upper limit
    // of 12, while 13 fails.
    EXPECT_TRUE(tamber->IsValidAction("Set Temperature", "12.5", &message, 3));
    EXPECT_FALSE(tamber->IsValidAction("Set Temperature", "13", &message, 3));
    EXPECT_EQ(message, "Invalid parameter for Set Temperature on row 3:\nAllowed range is 5 - 12.");
    // Text that is not a number gets the message without a range, unlike a number outside the
    // limits.
    EXPECT_FALSE(tamber->IsValidAction("Set Temperature", "warm", &message, 3));
    EXPECT_EQ(message, "Invalid parameter for Set Temperature on row 3.");
    // An event without an action accepts nothing but the empty text.
    EXPECT_FALSE(tamber->IsValidAction("Sparge Off", "On", &message, 1));
    EXPECT_TRUE(tamber->IsValidAction("Sparge Off", "", &message, 1));

    auto pexin = Grid(EventGrid::kPexin);
    // Limits and precision are set on FlowA, yet the event asked about is "Set Flow B": the flow
    // events share FlowA's settings. The precision of 2 also shapes the limits in the message.
    HalvorXmlFloat& flow = method->GetPexinModule(false)->FlowA;
    flow.SetRange(0, 50);
    flow.SetPrecision(2);
    EXPECT_TRUE(pexin->IsValidAction("Set Flow B", "12.25", &message, 1));
    EXPECT_FALSE(pexin->IsValidAction("Set Flow B", "60", &message, 1));
    EXPECT_EQ(message,
              "Invalid parameter for Set Flow B on row 1:\nAllowed range is 0.00 - 50.00.");

    // A refused cell keeps its value and leaves the warning.
    ASSERT_TRUE(Type(*ixtal, 1, 1, "1"));
    EXPECT_FALSE(Type(*ixtal, 1, 3, "n"));
    EXPECT_EQ(Value(*ixtal, 1, 3), "On");
    EXPECT_EQ(ixtal->LastWarning(), "Invalid parameter for Switch 1 on row 1.");
    // Stored directly, without the modification step; the limit on times still applies and the old
    // value stays.
    EXPECT_FALSE(ixtal->StoreEditedText(1, 1, "700"));
    EXPECT_EQ(Value(*ixtal, 1, 1), "1");
    EXPECT_FALSE(ixtal->LastWarning().empty());
}

TEST_F(EventGridTest, PageChoicesComeOnTopOfTheSchemasOnce) {
    auto pexin = Grid(EventGrid::kPexin);
    // Taken before anything is added, so the expected lists build on what the schema itself
    // offers.
    const Lines schema = Split(pexin->EventChoices());
    // The second round proves that the reset drops the added choices; otherwise the pair would be
    // listed twice.
    for (int round = 0; round < 2; ++round) {
        pexin->ResetEventChoices();
        pexin->AddEventChoice(u"Set Flow A", 7);
        pexin->AddEventChoice(u"Set Flow B", 8);
        Lines expected = schema;
        expected.push_back("Set Flow A");
        expected.push_back("Set Flow B");
        EXPECT_EQ(Split(pexin->EventChoices()), expected);
        // Row 3 lies below the first empty row and takes no input yet, but its list must be up to
        // date too.
        EXPECT_EQ(Split(pexin->Cell(3, 2)->format.choices), expected);
    }
}

TEST_F(EventGridTest, TypingIntoTheFirstEmptyRowStartsARow) {
    auto grid = Grid(EventGrid::kIxtal);
    ASSERT_TRUE(Type(*grid, 1, 1, "2.5"));
    EXPECT_EQ(grid->RowCount(), 1u);
    EXPECT_EQ(Row(*grid, 1), (Lines{"2.5", "Switch 1", "On", ""}));
    EXPECT_TRUE(grid->Cell(2, 1)->enabled);

    // Row 1 is moved away from the defaults so that copying it can be told from filling in "On"
    // and an empty parameter.
    ASSERT_TRUE(Type(*grid, 1, 3, "Pulse"));
    ASSERT_TRUE(Type(*grid, 1, 4, "0.5"));
    ASSERT_TRUE(Type(*grid, 2, 1, "4"));
    // A row started by its time takes event, action and parameter from the row above.
    EXPECT_EQ(Row(*grid, 2), (Lines{"4", "Switch 1", "Pulse", "0.5"}));

    // A choice in the row's own control stays; the time comes from above.
    ASSERT_TRUE(Type(*grid, 3, 2, "Switch 2"));
    // A row started by its event takes just the time from above. The action is the default for the
    // chosen event, not the "Pulse" of row 2.
    EXPECT_EQ(Row(*grid, 3), (Lines{"4", "Switch 2", "On", ""}));
    EXPECT_EQ(grid->RowCount(), 3u);

    // Starting a row fills several cells but counts as one step, so a single undo clears it and
    // leaves row 2 as it was.
    ASSERT_TRUE(grid->Undo());
    EXPECT_EQ(grid->RowCount(), 2u);
    EXPECT_EQ(Row(*grid, 3), (Lines{"", "", "", ""}));
    EXPECT_EQ(Row(*grid, 2), (Lines{"4", "Switch 1", "Pulse", "0.5"}));
}

TEST_F(EventGridTest, LoadAndSaveRoundTrip) {
    auto grid = Grid(EventGrid::kRivok);
    ZolanEvents& table = *grid->EventTable();
    ASSERT_TRUE(Type(*grid, 1, 1, "1.5"));
    ASSERT_TRUE(Type(*grid, 1, 3, "Pulse"));
    ASSERT_TRUE(Type(*grid, 1, 4, "2.25"));
    ASSERT_TRUE(Type(*grid, 2, 1, "3"));
    ASSERT_TRUE(Type(*grid, 2, 2, "Set Prep Column"));
    ASSERT_TRUE(Type(*grid, 2, 3, "Column 2"));
    ASSERT_TRUE(Type(*grid, 3, 1, "4"));
    ASSERT_TRUE(Type(*grid, 3, 2, "Switch 6"));
    ASSERT_EQ(grid->CountFilledRows(), 3u);
    // Table rows count from 0 and grid rows from 1, so index 0 saves grid row 1. With false as the
    // last argument the row is written.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(grid->SaveRow(row, table, false));
    EXPECT_EQ(table.GetRowCount(true, nullptr), 3);
    // Parameter1 holds the Action column and Parameter2 the Parameter column. The cast yields the
    // C string that the comparison needs.
    EXPECT_STREQ(static_cast<const char*>(table.Parameter1[1]), "Column 2");
    // An empty Parameter cell is saved as 0.
    EXPECT_FLOAT_EQ(float(table.Parameter2[2]), 0.0f);
    EXPECT_FLOAT_EQ(float(table.Parameter2[0]), 2.25f);

    auto loaded = Grid(EventGrid::kRivok);
    loaded->ClearValues();
    // LoadRow does the work in the loop's condition and returns false past the last table row,
    // which ends the loop.
    for (int row = 0; loaded->LoadRow(row, table); ++row) {
    }
    EXPECT_EQ(loaded->RowCount(), 3u);
    EXPECT_EQ(Row(*loaded, 1), (Lines{"1.5", "Switch 1", "Pulse", "2.25"}));
    // A row that is no Pulse shows an empty Parameter cell after loading, not the 0 kept in the
    // table.
    EXPECT_EQ(Row(*loaded, 2), (Lines{"3", "Set Prep Column", "Column 2", ""}));
    EXPECT_EQ(Split(loaded->Cell(2, 3)->format.choices), (Lines{"Column 1", "Column 2"}));
    // Loading moves the input row along as well: after three loaded rows the fourth is open and
    // the fifth still closed.
    EXPECT_TRUE(loaded->Cell(4, 1)->enabled);
    EXPECT_FALSE(loaded->Cell(5, 1)->enabled);
    // With true the call compares without writing, and false means the row equals its table row.
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(loaded->SaveRow(row, table, true));
    ASSERT_TRUE(Type(*loaded, 3, 3, "Toggle"));
    EXPECT_TRUE(loaded->SaveRow(2, table, true));
    // The change to "Toggle" was reported, but the table keeps "On" because nothing was written.
    EXPECT_STREQ(static_cast<const char*>(table.Parameter1[2]), "On");

    // A reload does not count the rows twice.
    loaded->ClearValues();
    for (int row = 0; loaded->LoadRow(row, table); ++row) {
    }
    EXPECT_EQ(loaded->RowCount(), 3u);
}

TEST_F(EventGridTest, NumericActionsAreStoredWithAPoint) {
    auto tamber = Grid(EventGrid::kTamber, 1);
    method->GetTamberModule(1, false)->ColumnTemperature.SetRange(5, 60);
    // The schema does not offer this event for a Tamber pump, so it is added the way a page does
    // it.
    tamber->AddEventChoice(u"Set Temperature", 5);
    ASSERT_TRUE(Type(*tamber, 1, 1, "1"));
    ASSERT_TRUE(Type(*tamber, 1, 2, "Set Temperature"));
    // The default is filled in without a range check: "0" is below the lower limit of 5.
    EXPECT_EQ(Value(*tamber, 1, 3), "0");
    ASSERT_TRUE(Type(*tamber, 1, 3, "12.5"));
    ZolanEvents& table = *tamber->EventTable();
    EXPECT_TRUE(tamber->SaveRow(0, table, false));
    // The temperature is saved in whole degrees, so the typed "12.5" reaches the table as "12".
    EXPECT_STREQ(static_cast<const char*>(table.Parameter1[0]), "12");
    EXPECT_STREQ(static_cast<const char*>(table.Event[0]), "Set Temperature");
}

TEST_F(EventGridTest, AFullTableTakesNoMoreRows) {
    auto tamber = Grid(EventGrid::kTamber, 1);
    // Fifteen is the row limit of a Tamber grid, so this loop fills the last row.
    for (unsigned r = 1; r <= 15; ++r) ASSERT_TRUE(Type(*tamber, r, 1, std::to_string(r)));
    EXPECT_EQ(tamber->RowCount(), 15u);
    for (unsigned command : {kInsertRowCommand, kPasteRowsCommand}) {
        // Whether a command is enabled depends on the place of the menu, so the menu is prepared
        // first; column 0 is the row's heading.
        tamber->PrepareContextMenu(5, 0);
        EXPECT_FALSE(tamber->IsCommandEnabled(command)) << command;
    }
    // Running the command past its disabled state must change nothing either, or the last row
    // would be pushed out.
    tamber->RunCommand(kInsertRowCommand);
    EXPECT_EQ(tamber->RowCount(), 15u);
    EXPECT_EQ(Value(*tamber, 15, 1), "15");
}

TEST_F(EventGridTest, SortingPutsRowsWithoutATimeLast) {
    auto grid = Grid(EventGrid::kFennick, 2);
    ASSERT_TRUE(Type(*grid, 1, 1, "5"));
    ASSERT_TRUE(Type(*grid, 2, 1, "2"));
    ASSERT_TRUE(Type(*grid, 3, 1, "3"));
    // Set directly instead of typed, to leave a row that has an event but no time.
    grid->SetCellValue(2, 1, "");
    grid->PrepareContextMenu(0, 1);
    grid->RunCommand(kSortByTimeCommand);
    // Times 5, empty and 3 become 3, 5 and empty. The rows move as a whole, so the one without a
    // time still has its event.
    EXPECT_EQ(Value(*grid, 1, 1), "3");
    EXPECT_EQ(Value(*grid, 2, 1), "5");
    EXPECT_EQ(Value(*grid, 3, 1), "");
    EXPECT_EQ(Value(*grid, 3, 2), "Switch 1");
    // Sorting clears the undo list, whose steps refer to rows in their former order.
    EXPECT_TRUE(grid->UndoList().IsEmpty());
}

TEST_F(EventGridTest, TabAndLeftCrossRows) {
    auto grid = Grid(EventGrid::kIxtal);
    ASSERT_TRUE(Type(*grid, 1, 1, "1"));
    ASSERT_TRUE(Type(*grid, 2, 1, "2"));
    unsigned row = 0;
    unsigned column = 0;
    grid->SetCurrentCell(1, 4);
    ASSERT_TRUE(grid->HandleKey(GridKey::Tab));
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ((CellPosition{row, column}), (CellPosition{2, 1}));
    ASSERT_TRUE(grid->HandleKey(GridKey::Left));
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ((CellPosition{row, column}), (CellPosition{1, 4}));
    // The first empty row is the last the keys reach.
    grid->SetCurrentCell(3, 4);
    ASSERT_TRUE(grid->HandleKey(GridKey::Right));
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ((CellPosition{row, column}), (CellPosition{3, 4}));
}

TEST_F(EventGridTest, FieldsArePastedOnlyIntoTheirColumnAndWhenValid) {
    auto grid = Grid(EventGrid::kIxtal);
    ASSERT_TRUE(Type(*grid, 1, 1, "1"));
    ASSERT_TRUE(Type(*grid, 2, 1, "2"));
    // The menu's position is what the command acts on: this copies the Action cell of row 1.
    grid->PrepareContextMenu(1, 3);
    grid->RunCommand(kCopyFieldCommand);
    EXPECT_EQ(grid->CopiedFieldColumn(), 3u);
    for (unsigned c = 1; c <= 4; ++c) {
        GridMenu menu = grid->PrepareContextMenu(2, c);
        ASSERT_EQ(menu.id, unsigned(kCellMenu));
        // The copied column is remembered, so pasting is offered in column 3 and refused in the
        // other three.
        EXPECT_EQ(menu.Find(kPasteFieldCommand)->enabled, c == 3) << c;
    }
    // The loop left the menu at column 4; it has to point at the Action cell again before pasting.
    grid->PrepareContextMenu(2, 3);
    grid->RunCommand(kPasteFieldCommand);
    EXPECT_EQ(Value(*grid, 2, 3), "On");

    // The clipboard's text changed meanwhile: "n" is no action.
    struct Clipboard : FieldClipboard {
        void SetText(const std::string& value) override { text = value; }
        std::string Text() const override { return text; }
        std::string text;
    } clipboard;
    // From here the grid pastes this object's text, while the remembered column is still 3.
    grid->SetFieldClipboard(&clipboard);
    clipboard.text = "n";
    std::vector<tolk::MessageBoxRequest> boxes;
    auto previous =
        tolk::SetMessageBoxHook([&](tolk::MessageBoxRequest& box) { boxes.push_back(box); });
    grid->PrepareContextMenu(2, 3);
    grid->RunCommand(kPasteFieldCommand);
    // Restored because the hook refers to the local list of boxes, which does not outlive the
    // test.
    tolk::SetMessageBoxHook(previous);
    EXPECT_EQ(Value(*grid, 2, 3), "On");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid parameter for Switch 1 on row 2.");
    clipboard.text = "Off";
    // The menu is not prepared again: the target is still row 2, column 3, also after the refused
    // paste.
    grid->RunCommand(kPasteFieldCommand);
    EXPECT_EQ(Value(*grid, 2, 3), "Off");
}

TEST_F(EventGridTest, ValidateTableActsOnlyOnAShownGrid) {
    auto grid = Grid(EventGrid::kIxtal);
    ASSERT_TRUE(Type(*grid, 1, 1, "5"));
    ASSERT_TRUE(Type(*grid, 2, 1, "2"));
    grid->SetCurrentCell(1, 1);
    // The grid is not shown yet, so the check succeeds without acting: the times stay 5 and 2 and
    // both undo steps remain.
    EXPECT_TRUE(grid->ValidateTable(true));
    EXPECT_EQ(Value(*grid, 1, 1), "5");
    EXPECT_EQ(grid->UndoList().Size(), 2u);

    grid->SetWindowShown(true);
    std::vector<tolk::MessageBoxRequest> boxes;
    auto previous =
        tolk::SetMessageBoxHook([&](tolk::MessageBoxRequest& box) { boxes.push_back(box); });
    grid->SetCurrentCell(2, 1);
    // Sets text in an open editor that has not reached the cell. The check must include it, as the
    // stored "2" alone would pass.
    grid->SetEditingText("x");
    EXPECT_FALSE(grid->ValidateTable(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Time on row 2 is not a valid number.");
    EXPECT_EQ(boxes[0].icon, tolk::MessageBoxIcon::Stop);
    // The failing row is selected to lead the user to it. Nothing is sorted, so the undo steps
    // survive.
    EXPECT_TRUE(grid->IsRowSelected(2));
    EXPECT_EQ(grid->UndoList().Size(), 2u);

    // Closes the editor without storing "x", leaving valid times in both rows.
    grid->SetEditingText(std::nullopt);
    EXPECT_TRUE(grid->ValidateTable(true));
    tolk::SetMessageBoxHook(previous);
    EXPECT_EQ(boxes.size(), 1u);
    // The successful check on a shown grid also sorts by time, so 2 moves above 5 and the undo
    // list is emptied.
    EXPECT_EQ(Value(*grid, 1, 1), "2");
    EXPECT_TRUE(grid->UndoList().IsEmpty());
}

}  // namespace
