// The gradient grid's window, offscreen: a refused typed value keeps its
// editor open, Paste Field checks what the system clipboard holds, and the
// arrow keys step over the initial row's "Initial" cells.
#include "TolkEditMgr/grids/GradientGridView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "TolkEditMgr/tests/GradientGridFixture.h"

namespace tolk::testing {
namespace {

// Drives a real view over a real grid: the helpers type and click as a user would, and the tests
// then read the result from the grid, from the editor and from the message boxes the base fixture
// records.
class GradientGridViewTest : public GradientGridFixture {
protected:
    void SetUp() override {
        GradientGridFixture::SetUp();
        grid = MakeGrid(GradientGrid::kIxtal);
        PutRows(GradientGrid::kIxtal, *grid->TwoSolventTable(),
                {{"Initial", "1.00", "0.0", "Initial"},
                 {"5.00", "20.00", "60.0", "6"},
                 {"10.00", "2.50", "100.0", "3"}});
        LoadGrid(*grid);
        view = std::make_unique<GradientGridView>(*grid);
        view->resize(view->FittedWidth(), 240);
        // The window has to be shown and active, because the tests send key presses and look at
        // the visibility of the editor.
        ShowActive(view.get());
    }
    void TearDown() override {
        // The view was built on a reference to the grid and goes first; both go before the base
        // fixture clears what MakeGrid relied on.
        view.reset();
        grid.reset();
        GradientGridFixture::TearDown();
    }

    QPoint CellPoint(unsigned row, unsigned column) const {
        // visualRect gives viewport coordinates, which is why the menu position is mapped to the
        // screen from the viewport and not from the view.
        return view->visualRect(view->ItemModel()->CellIndex(row, column)).center();
    }
    // Finds the item by the command number in its data, so the wording of the menu does not
    // matter. A failed ASSERT or FAIL ends only this helper; the calling test runs on.
    void ChooseFromMenu(unsigned row, unsigned column, unsigned command) {
        view->RightClick(row, column, view->viewport()->mapToGlobal(CellPoint(row, column)));
        for (QAction* action : view->ContextMenu()->actions()) {
            if (!action->isSeparator() && action->data().toUInt() == command) {
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                view->ContextMenu()->close();
                return;
            }
        }
        FAIL() << "no item " << command;
    }
    // Item views create their editors as children of the viewport. The result is null when no line
    // edit exists there.
    QLineEdit* Editor() const { return view->viewport()->findChild<QLineEdit*>(); }
    void TypeInto(unsigned row, unsigned column, const QString& text) {
        grid->SetCurrentCell(row, column);
        view->edit(view->ItemModel()->CellIndex(row, column));
        ProcessEvents();
        ASSERT_NE(Editor(), nullptr);
        // Selecting everything lets the typed text replace the old value instead of being added to
        // it. Return then commits it.
        Editor()->selectAll();
        QTest::keyClicks(Editor(), text);
        QTest::keyClick(Editor(), Qt::Key_Return);
        ProcessEvents();
    }

    std::unique_ptr<GradientGrid> grid;
    std::unique_ptr<GradientGridView> view;
};

TEST_F(GradientGridViewTest, RefusedTypedValueKeepsTheEditorOpen) {
    // 999 exceeds the flow limit of 150. The cell keeps 20 and stays current, so the user can
    // correct the text in the editor that is still open.
    TypeInto(2, 2, "999");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_icons[0], MessageBoxIcon::Warning);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(grid->Cell(2, 2)->value, "20");
    unsigned row = 0;
    unsigned column = 0;
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(2u, 2u));

    // A value within the limits closes it.
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "30");
    QTest::keyClick(Editor(), Qt::Key_Return);
    ProcessEvents();
    // A closed editor may be hidden first and deleted later by the event loop, so either state
    // counts as closed.
    EXPECT_TRUE(!Editor() || !Editor()->isVisible());
    EXPECT_EQ(grid->Cell(2, 2)->value, "30");
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(GradientGridViewTest, TypedCompositionBalancesTheRow) {
    TypeInto(3, 4, "25");
    EXPECT_EQ(grid->Cell(3, 4)->value, "25");
    EXPECT_EQ(grid->Cell(3, 3)->value, "75");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(GradientGridViewTest, PastedFieldIsCheckedForItsColumn) {
    ChooseFromMenu(2, 2, kCopyFieldCommand);
    // Copy Field puts the displayed text with its two decimals on the clipboard, while pasting
    // stores the short form "20".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "20.00");
    ChooseFromMenu(3, 2, kPasteFieldCommand);
    EXPECT_EQ(grid->Cell(3, 2)->value, "20");

    // The grid still remembers flow as the copied column, so Paste Field stays enabled and the
    // foreign text is caught only by the cell check.
    QGuiApplication::clipboard()->setText("abc");
    ChooseFromMenu(3, 2, kPasteFieldCommand);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Flow on row 3 is not a valid number.");
    EXPECT_EQ(grid->Cell(3, 2)->value, "20");
}

TEST_F(GradientGridViewTest, ArrowKeysStepOverTheInitialCells) {
    grid->SetCurrentCell(2, 1);
    QTest::keyClick(view.get(), Qt::Key_Up);
    unsigned row = 0;
    unsigned column = 0;
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(1u, 2u));
    // The key moves the grid's current cell, and the view's own index has to follow it, or the
    // next key would start from another cell.
    EXPECT_EQ(view->currentIndex(), view->ItemModel()->CellIndex(1, 2));
    grid->SetCurrentCell(1, 4);
    QTest::keyClick(view.get(), Qt::Key_Right);
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(2u, 1u));
}

TEST_F(GradientGridViewTest, HiddenWindowLeavesTheTableAlone) {
    // Row 2 already has the time 5, so this makes a duplicate. With the window hidden the check
    // passes and changes nothing, which lets the same pair be refused, with row 3 selected, once
    // it is shown.
    grid->SetCellValue(3, 1, "5");
    view->hide();
    EXPECT_TRUE(grid->ValidateTable(true));
    view->show();
    ProcessEvents();
    EXPECT_FALSE(grid->ValidateTable(true));
    EXPECT_EQ(grid->FirstSelectedRow(), 3u);
}

}  // namespace
}  // namespace tolk::testing
