/*
 * Exercises a tab sheet embedded in a dialog, with real Qt widgets and simulated keys and clicks.
 * The fixture builds the dialog, adds two pages to the sheet, puts the sheet in place of a
 * placeholder and shows the result; the test pages record what the sheet asks of them. The tests
 * cover changing pages, keyboard focus, the dialog's default button and the passing on of
 * commands.
 */
#include "TolkCommon/controls/ChildSheet.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/tests/TestPage.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

// An editor-like dialog: a field above, the placeholder the sheet replaces,
// and OK (the default button) and Cancel below. The sheet holds two pages.
class ChildSheetTest : public tolk::testing::QtWidgetTest {
protected:
    // The order matters: the placeholder has to be in the dialog's layout before Create can take
    // over its place, and the dialog is shown last, so that the first page gets its first
    // activation with everything set up.
    void SetUp() override {
        QtWidgetTest::SetUp();
        auto* layout = new QVBoxLayout(&dialog);
        above = new QLineEdit;
        placeholder = new QWidget;
        ok = new QPushButton("OK");
        cancel = new QPushButton("Cancel");
        // The casts give the list one element type, since the pointers are of different classes.
        for (QWidget* w : {static_cast<QWidget*>(above), placeholder, static_cast<QWidget*>(ok),
                           static_cast<QWidget*>(cancel)}) {
            layout->addWidget(w);
        }
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        first = new TestPage(&dialog);
        second = new TestPage(&dialog);
        sheet->AddPage(first, "Mobile Phase");
        sheet->AddPage(second, "Events");
        // A failed ASSERT in SetUp keeps the test body from running on a sheet that has no place.
        ASSERT_TRUE(sheet->Create(placeholder));
        ShowActive(&dialog);
    }

    QDialog dialog;
    QLineEdit* above = nullptr;
    QWidget* placeholder = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    TestPage* first = nullptr;
    TestPage* second = nullptr;
    // Created without a parent; Create puts it under the dialog, which then deletes it. The flag
    // `true` keeps page buttons from becoming the default.
    ChildSheet* sheet = new ChildSheet(true);
};

TEST_F(ChildSheetTest, APageThatRefusesToBeLeftStaysShown) {
    // Showing the dialog has already activated the first page, so the counts start at 1 and 0.
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(second->activations, 0);
    const QPoint secondTab = sheet->tabBar()->tabRect(1).center();
    first->leaveAllowed = false;
    QTest::mouseClick(sheet->tabBar(), Qt::LeftButton, {}, secondTab);
    EXPECT_EQ(sheet->currentIndex(), 0);
    EXPECT_EQ(first->leaveRequests, 1);
    // The refusal holds for a change made by code as well as for a click on the tab, and the
    // caller learns of it from the result.
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(second->activations, 0);

    first->leaveAllowed = true;
    QTest::mouseClick(sheet->tabBar(), Qt::LeftButton, {}, secondTab);
    EXPECT_EQ(sheet->currentIndex(), 1);
    EXPECT_EQ(second->activations, 1);
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(first->activations, 2);
    // Going back asks the second page for leave in its turn.
    EXPECT_EQ(second->leaveRequests, 1);
}

TEST_F(ChildSheetTest, TakesThePlaceholdersPlace) {
    EXPECT_EQ(sheet->parentWidget(), &dialog);
    EXPECT_GE(dialog.layout()->indexOf(sheet), 0);
    // The placeholder has left the layout and is hidden, but it still exists.
    EXPECT_EQ(dialog.layout()->indexOf(placeholder), -1);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->GetActivePage(), first);
    EXPECT_EQ(first->calls, std::vector<std::string>{"init"});  // on its first showing
    // A page is set up when it is first shown, so the second has had no calls yet.
    EXPECT_TRUE(second->calls.empty());

    ChildSheet orphan(true);
    QWidget lone;
    EXPECT_FALSE(orphan.Create(nullptr));
    EXPECT_FALSE(orphan.Create(&lone));  // a placeholder without parent
    EXPECT_EQ(orphan.parentWidget(), nullptr);

    ChildSheet later(false, 1);
    later.AddPage(new QWidget, "A");
    later.AddPage(new QWidget, "B");
    // The second constructor argument is the page to start on. It takes effect although no page
    // existed when it was given: after "A" and "B" the index is 1.
    EXPECT_EQ(later.currentIndex(), 1);
}

TEST_F(ChildSheetTest, DoModalRefuses) {
    std::vector<std::string> shown;
    // The hook catches the message, so no real box waits for an answer. It refers to the local
    // `shown` and so must be taken out before the test ends.
    tolk::MessageBoxHook previous =
        tolk::SetMessageBoxHook([&](tolk::MessageBoxRequest& box) { shown.push_back(box.text); });
    EXPECT_EQ(sheet->DoModal(), QDialog::Rejected);
    tolk::SetMessageBoxHook(previous);
    EXPECT_EQ(shown,
              std::vector<std::string>{"This class should not be invoked as a modal dialog."});
    EXPECT_TRUE(sheet->isVisible());
}

// Tab and Shift+Tab go round the active page's controls (the disabled edit
// left out) and never reach the dialog's own.
TEST_F(ChildSheetTest, TabStaysInTheActivePage) {
    first->flow->setFocus();
    std::vector<QWidget*> visited;
    for (int i = 0; i < 5; ++i) {
        // The key goes to whichever widget has the focus at that moment, so the loop follows the
        // chain. From `flow`, the fourth Tab is back at `flow` and the fifth shows a second round
        // beginning.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{first->count, first->button, first->check,
                                              first->flow, first->count}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Two steps back from `count` lead over `flow` and wrap round to `check`.
    EXPECT_EQ(QApplication::focusWidget(), first->check);

    // After the page change the chain has to be that of the second page.
    sheet->setCurrentWidget(second);
    second->count->setFocus();
    QTest::keyClick(second->count, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second->button);
}

// Page buttons never take the default: Enter in a page, even on a page
// button, presses the dialog's OK; Escape cancels the dialog.
TEST_F(ChildSheetTest, EnterAndEscapeReachTheDialog) {
    int pageButtonClicks = 0;
    QObject::connect(first->button, &QPushButton::clicked, [&] { ++pageButtonClicks; });
    // A push button inside a QDialog is auto-default unless told otherwise, and with the focus it
    // would then take Enter from OK.
    EXPECT_FALSE(first->button->autoDefault());
    first->button->setFocus();
    EXPECT_TRUE(ok->isDefault());
    QTest::keyClick(first->button, Qt::Key_Return);
    EXPECT_EQ(pageButtonClicks, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Accepting closed the dialog, so it is shown again for the Escape part.
    ShowActive(&dialog);
    // The value -1 is neither Accepted nor Rejected, so the check below cannot pass on a leftover
    // result.
    dialog.setResult(-1);
    first->flow->setFocus();
    QTest::keyClick(first->flow, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Buttons a page makes once it is in the sheet, directly or inside a box of
// its own, are held to the same rule.
TEST_F(ChildSheetTest, ButtonsAPageMakesLaterNeverTakeTheDefault) {
    // Three ways for a button to arrive late: as a direct child of the page, as a child of a box
    // in it, and made without a parent and then adopted through the layout.
    auto* direct = new QPushButton("Direct", first);
    auto* box = new QGroupBox("Box", first);
    auto* nested = new QPushButton("Nested", box);
    auto* moved = new QPushButton("Moved");
    first->layout()->addWidget(moved);
    ShowActive(&dialog);
    for (QPushButton* button : {direct, nested, moved}) {
        // Names the button in the failure message, as the checks are the same for all three.
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->autoDefault());
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        dialog.setResult(-1);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Enter closed the dialog through OK; the next button needs it open and active.
        ShowActive(&dialog);
    }
}

TEST_F(ChildSheetTest, WithoutTheSwallowFlagPageButtonsKeepTheirDefault) {
    QDialog other;
    auto* keeping = new ChildSheet(false);
    // The sheet has to stand under a dialog for this check, because a push button is auto-default
    // by itself only below a QDialog. The dialog also takes ownership of the sheet.
    keeping->setParent(&other);
    auto* page = new TestPage(&other);
    keeping->AddPage(page, "Page");
    EXPECT_TRUE(page->button->autoDefault());
}

TEST_F(ChildSheetTest, CommandsReachTheActivePageFirst) {
    first->handledCommand = 33013;
    EXPECT_TRUE(sheet->OnCommand(33013));
    EXPECT_FALSE(sheet->OnCommand(33001));
    // The page was offered both commands; the false result for 33001 tells the caller that the
    // page did not handle it.
    EXPECT_EQ(first->commands, (std::vector<unsigned>{33013, 33001}));
    sheet->setCurrentWidget(second);
    // The first page would handle 33013, but it is no longer active, so the command goes to the
    // second and comes back unhandled.
    EXPECT_FALSE(sheet->OnCommand(33013));
    EXPECT_EQ(second->commands, std::vector<unsigned>{33013});
}

}  // namespace
