// The event grid's window, offscreen: editors per cell, the row a typed
// time starts, a refused text keeping its editor open, Tab across rows, the
// system clipboard of the field commands and the check on leaving.
#include "TolkEditMgr/grids/EventGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkEditMgr/testsupport/EventMethod.h"

namespace {

// Drives a real grid window with key presses and signals, then reads the results from the grid's
// cells, the collected message boxes and the clipboard. Show builds a grid over the shared method
// and a view over that grid, and Edit opens a cell's editor and hands it back. The view holds a
// reference to the grid and the grid a pointer to the method, so they are always destroyed in the
// order view, grid, method. Some tests skip the editor and call CellModified and then
// StoreEditedText to enter a value.
class EventGridViewTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        method = MakeEventMethod();
        previousHook =
            tolk::SetMessageBoxHook([this](tolk::MessageBoxRequest& box) { boxes.push_back(box); });
    }
    // The hook's lambda captures this fixture, so the earlier hook goes back before the fixture's
    // members are destroyed.
    void TearDown() override {
        tolk::SetMessageBoxHook(previousHook);
        view.reset();
        grid.reset();
        method.reset();
        QtWidgetTest::TearDown();
    }
    // Can be called twice in one test. The old view goes first, because assigning the new grid
    // destroys the one that view refers to; the method and the collected boxes carry over.
    void Show(int kind, int index = 0) {
        view.reset();
        grid = std::make_unique<EventGrid>(kind, index);
        grid->BindToMethod(nullptr, method.get());
        view = std::make_unique<EventGridView>(*grid);
        view->resize(view->width(), 300);
        ShowActive(view.get());
    }
    // Opens the cell's editor.
    QWidget* Edit(unsigned row, unsigned column) {
        const QModelIndex cell = view->ItemModel()->CellIndex(row, column);
        view->setCurrentIndex(cell);
        view->edit(cell);
        ProcessEvents();
        // Null when no editor opened in the cell, which the callers catch by asserting on the cast
        // result.
        return view->indexWidget(cell);
    }
    std::string Value(unsigned row, unsigned column) { return grid->Cell(row, column)->value; }

    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<EventGrid> grid;
    std::unique_ptr<EventGridView> view;
    std::vector<tolk::MessageBoxRequest> boxes;
    tolk::MessageBoxHook previousHook;
};

TEST_F(EventGridViewTest, TypingATimeStartsTheRowAndTabMovesOn) {
    Show(EventGrid::kIxtal);
    EXPECT_EQ(view->horizontalHeader()->count(), 4);
    auto* time = qobject_cast<QLineEdit*>(Edit(1, 1));
    ASSERT_NE(time, nullptr);
    ASSERT_NE(time->validator(), nullptr);
    // The validator drops the x, so the three keys leave 25.
    QTest::keyClicks(time, "2x5");
    EXPECT_EQ(time->text(), "25");
    // The row fills while the user types.
    EXPECT_EQ(grid->RowCount(), 1u);
    EXPECT_EQ(Value(1, 2), "Switch 1");
    EXPECT_EQ(Value(1, 3), "On");
    QTest::keyClick(time, Qt::Key_Tab);
    ProcessEvents();
    EXPECT_EQ(Value(1, 1), "25");
    unsigned row = 0;
    unsigned column = 0;
    ASSERT_TRUE(grid->GetCurrentCell(row, column));
    EXPECT_EQ(column, 2u);

    // Event and choice actions are edited in combo boxes of their choices.
    auto* event = qobject_cast<QComboBox*>(Edit(1, 2));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->count(), 4);
    EXPECT_EQ(event->currentText(), "Switch 1");
}

TEST_F(EventGridViewTest, ARefusedTextKeepsItsEditor) {
    Show(EventGrid::kIxtal);
    auto* time = qobject_cast<QLineEdit*>(Edit(1, 1));
    ASSERT_NE(time, nullptr);
    QTest::keyClicks(time, "700");
    QTest::keyClick(time, Qt::Key_Return);
    ProcessEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, tolk::MessageBoxIcon::Warning);
    // Comparing pointers shows that the same editor stayed open, not that a new one was made. The
    // cell is still empty, so the refused 700 never reached it.
    EXPECT_EQ(view->indexWidget(view->ItemModel()->CellIndex(1, 1)), time);
    EXPECT_EQ(Value(1, 1), "");
    time->setText("7");
    QTest::keyClick(time, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(Value(1, 1), "7");
}

TEST_F(EventGridViewTest, ActionCellsFollowTheEvent) {
    Show(EventGrid::kRivok);
    grid->CellModified(1, 1, "1", false);
    grid->StoreEditedText(1, 1, "1");
    auto* event = qobject_cast<QComboBox*>(Edit(1, 2));
    ASSERT_NE(event, nullptr);
    event->setCurrentIndex(event->findText("Set Prep Column"));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it itself.
    emit event->activated(event->currentIndex());
    QTest::keyClick(event, Qt::Key_Return);
    ProcessEvents();
    auto* action = qobject_cast<QComboBox*>(Edit(1, 3));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->count(), 2);
    EXPECT_EQ(action->currentText(), "Column 1");

    Show(EventGrid::kTamber, 1);
    grid->CellModified(1, 2, "Sparge Off", false);
    grid->StoreEditedText(1, 2, "Sparge Off");
    // The action cell cannot be edited for this event, so the flags are checked instead of opening
    // an editor.
    const QModelIndex sparge = view->ItemModel()->CellIndex(1, 3);
    EXPECT_FALSE(view->model()->flags(sparge) & Qt::ItemIsEditable);
}

TEST_F(EventGridViewTest, FieldsGoThroughTheSystemClipboard) {
    Show(EventGrid::kIxtal);
    grid->CellModified(1, 1, "3", false);
    grid->StoreEditedText(1, 1, "3");
    // RunCommand is given no cell, so the menu is first prepared for row 1, column 1.
    grid->PrepareContextMenu(1, 1);
    grid->RunCommand(kCopyFieldCommand);
    EXPECT_EQ(QApplication::clipboard()->text(), "3");
}

TEST_F(EventGridViewTest, LeavingWithAnInvalidCellShowsAStopBox) {
    Show(EventGrid::kIxtal);
    grid->CellModified(1, 1, "3", false);
    grid->StoreEditedText(1, 1, "3");
    auto* time = qobject_cast<QLineEdit*>(Edit(1, 1));
    ASSERT_NE(time, nullptr);
    time->setText("abc");
    // setText does not emit textEdited, so the signal that typing would cause is sent by hand.
    emit time->textEdited("abc");
    EXPECT_FALSE(grid->ValidateTable(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Time on row 1 is not a valid number.");
    EXPECT_EQ(boxes[0].icon, tolk::MessageBoxIcon::Stop);
    EXPECT_TRUE(grid->IsRowSelected(1));

    // The same call passes once the view is hidden, and the count staying at 1 shows that no
    // second box appeared.
    view->hide();
    EXPECT_TRUE(grid->ValidateTable(true));
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
