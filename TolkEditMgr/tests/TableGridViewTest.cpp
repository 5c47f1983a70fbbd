// The table grid's window, offscreen: its context menus by the place of the
// right click, the whole-row selection by mouse, and Undo from the menu.
#include "TolkEditMgr/grids/TableGridView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkEditMgr/testsupport/SampleGrid.h"

namespace {

using Rows = std::vector<std::string>;

// Drives a real grid window with synthetic mouse events and compares the state of the grid model
// with what the view shows. Row numbers, cells and column headers are clicked at computed points;
// a right click opens a context menu, which is flattened into a string for comparison or has one
// of its actions triggered. The grid is loaded before the view is made on it, and the view is
// destroyed first, both in TearDown and by the order of the members. Grid rows and columns count
// from 1, Qt's sections from 0.
class TableGridViewTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        grid.Load({"1", "2", "3", "4", "5"});
        view = std::make_unique<TableGridView>(grid);
        view->resize(420, 260);
        ShowActive(view.get());
    }
    void TearDown() override {
        // The window goes before the base fixture cleans up, and while the grid it was built on
        // still exists.
        view.reset();
        QtWidgetTest::TearDown();
    }

    QPoint RowNumberPoint(unsigned row) const {
        // Row 2 is section 1 of the header, hence the minus one. The 5 pixels move the point off
        // the section's edge and into the row, which is 18 high.
        return {view->verticalHeader()->width() / 2,
                view->verticalHeader()->sectionViewportPosition(int(row) - 1) + 5};
    }
    QPoint CellPoint(unsigned row, unsigned column) const {
        return view->visualRect(view->ItemModel()->CellIndex(row, column)).center();
    }
    void ClickRowNumber(unsigned row, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers keys = {}) {
        // Headers and tables are scroll areas, and these receive their mouse events through the
        // viewport, so clicks are sent there and not to the widget itself.
        QTest::mouseClick(view->verticalHeader()->viewport(), button, keys, RowNumberPoint(row));
    }
    void ClickCell(unsigned row, unsigned column, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(view->viewport(), button, keys, CellPoint(row, column));
    }
    void ClickHeader(unsigned column) {
        const int x = view->horizontalHeader()->sectionViewportPosition(int(column) - 1) + 5;
        QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::RightButton, {}, {x, 5});
    }

    // The open menu: its id, then each item as its command and '+' when
    // enabled or '-' when grayed, "|" for a separator.
    std::string OpenMenu() const {
        QMenu* menu = view->ContextMenu();
        if (!menu) return "none";
        std::string items = std::to_string(menu->property("menuId").toUInt()) + ":";
        for (QAction* action : menu->actions()) {
            items += action->isSeparator() ? std::string(" |")
                                           : " " + std::to_string(action->data().toUInt()) +
                                                 (action->isEnabled() ? "+" : "-");
        }
        return items;
    }
    // A menu must be open when this is called. The result is null when the menu has no such
    // command.
    QAction* MenuAction(unsigned command) const {
        for (QAction* action : view->ContextMenu()->actions()) {
            if (!action->isSeparator() && action->data().toUInt() == command) return action;
        }
        return nullptr;
    }
    // The rows the view shows as selected.
    std::vector<int> ShownRows() const {
        // Reads the view's own selection model and not the grid, so a test can tell when the two
        // disagree. The rows are sorted because selectedRows promises no order.
        std::vector<int> rows;
        for (const auto& index : view->selectionModel()->selectedRows()) {
            rows.push_back(index.row() + 1);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    SampleGrid grid;
    std::unique_ptr<TableGridView> view;
};

TEST_F(TableGridViewTest, RightClickOpensTheMenuOfThePlace) {
    struct Case {
        const char* name;
        std::function<void()> click;
        const char* menu;
    };
    const Case cases[] = {
        {"header row", [this] { ClickHeader(SampleGrid::kFlow); }, "107: 33013- 33012+ | 33001+"},
        {"row number", [this] { ClickRowNumber(2, Qt::RightButton); },
         "105: 33008+ 33007+ | 33006+ 33004+ 33011-"},
        {"first empty row's number", [this] { ClickRowNumber(6, Qt::RightButton); },
         "105: 33008+ 33007- | 33006- 33004- 33011-"},
        {"data cell", [this] { ClickCell(2, SampleGrid::kFlow, Qt::RightButton); },
         "104: 33003+ | 33002+ 33009-"},
        {"row beyond the first empty row",
         [this] { ClickCell(7, SampleGrid::kFlow, Qt::RightButton); },
         "107: 33013- 33012+ | 33001+"},
        {"cell of a selected block",
         [this] {
             // Selects rows 2 and 3 as a block. The right click then lands inside it, so the block
             // is kept and the menu is 106 instead of the 104 a lone data cell gets.
             ClickRowNumber(2);
             ClickRowNumber(3, Qt::LeftButton, Qt::ShiftModifier);
             ClickCell(3, SampleGrid::kB, Qt::RightButton);
         },
         "106: 33008- 33007+ | 33006+ 33004+ 33011-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the block of an earlier case, which could otherwise decide which menu opens. The
        // case that makes a block comes last, and its block and open menu are used by the checks
        // after the loop.
        grid.ClearSelection();
        c.click();
        EXPECT_EQ(OpenMenu(), c.menu);
    }
    EXPECT_EQ(MenuAction(kDeleteRowsCommand)->text(), "Delete Rows");
    // A right click outside the block drops it.
    ClickCell(5, SampleGrid::kB, Qt::RightButton);
    EXPECT_EQ(OpenMenu(), "104: 33003- | 33002+ 33009-");
    EXPECT_EQ(grid.SelectedRowCount(), 0u);
    EXPECT_TRUE(ShownRows().empty());
}

TEST_F(TableGridViewTest, ShiftClickExtendsOneBlockOfRows) {
    ClickRowNumber(2);
    // The clicked row number is the fixed end of the block, and a shift click on a cell extends it
    // just as one on a row number does: 2 to 4 makes three rows.
    ClickCell(4, SampleGrid::kFlow, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid.FirstSelectedRow(), 2u);
    EXPECT_EQ(grid.SelectedRowCount(), 3u);
    EXPECT_EQ(ShownRows(), std::vector<int>({2, 3, 4}));

    // A second selection elsewhere replaces the first.
    ClickRowNumber(5);
    // Extending upwards works too: from row 5 to row 1 gives all five rows, with nothing left over
    // from the earlier block 2 to 4.
    ClickRowNumber(1, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(ShownRows(), std::vector<int>({1, 2, 3, 4, 5}));
    ClickRowNumber(4);
    EXPECT_EQ(ShownRows(), std::vector<int>({4}));

    // A plain click on a cell makes it current and drops the block.
    ClickCell(2, SampleGrid::kA);
    EXPECT_TRUE(ShownRows().empty());
    unsigned row = 0;
    unsigned column = 0;
    ASSERT_TRUE(grid.GetCurrentCell(row, column));
    EXPECT_EQ(row, 2u);
    EXPECT_EQ(column, unsigned(SampleGrid::kA));
    // The grid and the view each hold a current cell, and a click has to move both.
    EXPECT_EQ(view->currentIndex(), view->ItemModel()->CellIndex(2, SampleGrid::kA));
}

TEST_F(TableGridViewTest, DraggingOverRowNumbersSelectsTheRowsBetween) {
    QWidget* numbers = view->verticalHeader()->viewport();
    QTest::mousePress(numbers, Qt::LeftButton, {}, RowNumberPoint(4));
    // The move is built by hand so that it carries the left button as held down, which makes it a
    // drag. The button that caused the event is NoButton, as Qt expects for moves.
    QMouseEvent move(QEvent::MouseMove, RowNumberPoint(2), numbers->mapToGlobal(RowNumberPoint(2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(numbers, &move);
    QTest::mouseRelease(numbers, Qt::LeftButton, {}, RowNumberPoint(2));
    // The drag went upwards from row 4 to row 2, and both end rows belong to the block.
    EXPECT_EQ(ShownRows(), std::vector<int>({2, 3, 4}));
}

TEST_F(TableGridViewTest, DropDownCellIsEditedInAComboBoxOfItsChoices) {
    CellFormat format;
    format.kind = CellKind::DropDown;
    // Choices are separated by line breaks, so this makes three entries.
    format.choices = "On\nOff\nPulse";
    grid.SetCellFormat(2, SampleGrid::kCurve, format);
    grid.SetCellEnabled(2, SampleGrid::kCurve, true, kBlackText);
    grid.SetCellValue(2, SampleGrid::kCurve, "Off");
    const QModelIndex cell = view->ItemModel()->CellIndex(2, SampleGrid::kCurve);
    view->setCurrentIndex(cell);
    // Opens the delegate's editor, which Qt creates as a child of the viewport; that is where the
    // combo box is looked up next.
    view->edit(cell);
    auto* box = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), "Off");
    box->setCurrentIndex(2);
    // Called directly, so the test does not depend on when the delegate would commit the choice by
    // itself. Index 2 is "Pulse", the third choice.
    view->itemDelegate()->setModelData(box, view->model(), cell);
    EXPECT_EQ(grid.Cell(2, SampleGrid::kCurve)->value, "Pulse");

    format.kind = CellKind::ReadOnly;
    grid.SetCellFormat(2, SampleGrid::kCurve, format);
    // The cell is still enabled here; its kind alone takes the editing away.
    EXPECT_FALSE(view->model()->flags(cell) & Qt::ItemIsEditable);
}

// A drop-down list is as wide as its longest choice needs, whatever the
// cell's width.
TEST_F(TableGridViewTest, DropDownListIsAsWideAsItsChoices) {
    const QModelIndex cell = view->ItemModel()->CellIndex(2, SampleGrid::kCurve);
    CellFormat format;
    format.kind = CellKind::DropDown;
    format.choices = "Set Prep Column\nOff";
    grid.SetCellFormat(2, SampleGrid::kCurve, format);
    grid.SetCellEnabled(2, SampleGrid::kCurve, true, kBlackText);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* box = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    // Makes sure the box really is narrower than the longest choice. Without this the next check
    // could pass merely because the column was wide enough.
    EXPECT_LT(box->width(), box->fontMetrics().horizontalAdvance("Set Prep Column"));
    EXPECT_GT(box->view()->minimumWidth(), box->fontMetrics().horizontalAdvance("Set Prep Column"));
}

// The grid's column widths are the least the columns take: a column grows
// to a wider title or cell text (and back, never below the grid's width);
// WholeRowsHeight cuts a height to whole rows.
TEST_F(TableGridViewTest, ColumnsGrowToTheirTextsAndRowsShowWhole) {
    EXPECT_EQ(view->columnWidth(SampleGrid::kTime - 1), 60);
    const int curve = SampleGrid::kCurve - 1;
    EXPECT_EQ(view->columnWidth(curve), 40);

    grid.SetCellValue(1, SampleGrid::kCurve, "Initial and more");
    const QFontMetrics metrics(view->font());
    EXPECT_GT(view->columnWidth(curve), metrics.horizontalAdvance("Initial and more"));
    // With the long text gone the column returns to 40, the width the grid gives it, and no
    // further.
    grid.SetCellValue(1, SampleGrid::kCurve, "6");
    EXPECT_EQ(view->columnWidth(curve), 40);

    // Row 0 holds the column titles, so this changes the heading and not a data row.
    grid.SetCellValue(0, SampleGrid::kCurve, "Curve number");
    EXPECT_GT(view->columnWidth(curve), metrics.horizontalAdvance("Curve number"));

    // The part of the height that is not rows: the frame above and below, and the header of 30.
    const int around = 2 * view->frameWidth() + 30;
    // 17 pixels are one short of another row of 18, so they are cut off and four rows remain.
    EXPECT_EQ(view->WholeRowsHeight(around + 4 * 18 + 17), around + 4 * 18);
    EXPECT_EQ(view->WholeRowsHeight(around + 5 * 18), around + 5 * 18);
    // At least one row is always shown: 5 pixels are less than a row, yet the height is raised to
    // a full one.
    EXPECT_EQ(view->WholeRowsHeight(around + 5), around + 18);
}

TEST_F(TableGridViewTest, UndoFromTheTableMenuNamesTheStep) {
    ClickRowNumber(2);
    ClickRowNumber(3, Qt::LeftButton, Qt::ShiftModifier);
    // A right click on a row number inside the block keeps the block, so the delete takes rows 2
    // and 3 and not just row 3.
    ClickRowNumber(3, Qt::RightButton);
    MenuAction(kDeleteRowsCommand)->trigger();
    EXPECT_EQ(grid.Times(), Rows({"1", "4", "5"}));
    // Model index (1, 0) is the time in grid row 2. It has to show the row that moved up, so the
    // view must follow the grid after the command.
    EXPECT_EQ(view->ItemModel()->index(1, 0).data().toString(), "4.00");

    ClickHeader(SampleGrid::kTime);
    QAction* undo = MenuAction(kUndoCommand);
    EXPECT_EQ(undo->text(), "&Undo Delete Rows");
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(grid.Times(), Rows({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(view->ItemModel()->index(1, 0).data().toString(), "2.00");

    // Opens the menu again: the only step has been undone, so the item must now be grayed and say
    // so.
    ClickHeader(SampleGrid::kTime);
    EXPECT_EQ(MenuAction(kUndoCommand)->text(), "Can't Undo");
    EXPECT_FALSE(MenuAction(kUndoCommand)->isEnabled());
}

TEST_F(TableGridViewTest, CellsShowTheirFormatAndState) {
    TableGridItemModel& model = *view->ItemModel();
    const QModelIndex flow = model.CellIndex(1, SampleGrid::kFlow);
    EXPECT_EQ(flow.data().toString(), "1.50");
    EXPECT_TRUE(model.flags(flow) & Qt::ItemIsEditable);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Flow\n(mL/min)");
    EXPECT_EQ(model.headerData(6, Qt::Vertical).toInt(), 7);
    // Five rows are loaded, so row 6 is the first empty one and takes input, and row 7 is the
    // first that is disabled.
    const QModelIndex disabled = model.CellIndex(7, SampleGrid::kFlow);
    EXPECT_FALSE(model.flags(disabled) & Qt::ItemIsEnabled);
    EXPECT_EQ(view->horizontalHeader()->height(), 30);
    EXPECT_EQ(view->rowHeight(0), 18);

    // Typed text reaches the grid.
    EXPECT_TRUE(model.setData(model.CellIndex(6, SampleGrid::kTime), "7,5"));
    // The text is stored as it was typed; its comma is neither converted nor refused on the way
    // in.
    EXPECT_EQ(grid.Cell(6, SampleGrid::kTime)->value, "7,5");

    grid.EnableTable(false);
    // The grid's face background is drawn in the palette's button colour, so the expected value is
    // taken from the palette and not written as a fixed colour.
    EXPECT_EQ(flow.data(Qt::BackgroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Button));
    EXPECT_FALSE(model.flags(flow) & Qt::ItemIsEnabled);
}

}  // namespace
