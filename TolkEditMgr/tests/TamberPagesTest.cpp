// The Tamber pump's pages: the mobile phase (limits in the locale's unit
// both ways, one changed name rewriting the module and its gradient, a
// different row count alone a change, the four names at the head of the
// solvent list on completing) and the events (the stored -1 set point, Alt+E,
// the field check on leaving a temperature edit and, in the editor dialog,
// its silence on a press on Cancel); on both an entry that is no whole
// number keeps the page and the edit open.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TolkCommon/controls/ChildSheet.h"
#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/RegistryList.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/pages/TamberEventPage.h"
#include "TolkEditMgr/pages/TamberMobilePhasePage.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

class TamberPagesTest : public PageWidgetFixture {
protected:
    void SetUp() override {
        PageWidgetFixture::SetUp();
        FillSlot("Vordel1", "Tamber_1");
        RemakeMethod();
    }
    TamberParameters& Module() { return *method->GetTamberModule(0, true); }
    static std::vector<std::string> StoredSolvents() {
        RegistryList stored;
        stored.Load("Zolan", "Solvents");
        return stored.Entries();
    }
    // The Tamber table's rows as the method stores them.
    int TableRows() { return Module().Gradient.GetRowCount(true, nullptr); }
};

// A locale of factor 2: the stored 6000 shows as 12000 and stays unwritten;
// 10000 typed is stored as 5000; both unit texts name the locale's unit.
TEST_F(TamberPagesTest, LimitsAreShownAndStoredInTheLocaleUnit) {
    PutPressureLocale("bar", "2");
    Module().HighPressureLimit = 6000;
    auto page = Show<TamberMobilePhasePage>();
    EXPECT_EQ(page->Model().Grid().Kind(), GradientGrid::kTamber);
    EXPECT_EQ(Find<QLineEdit>(page.get(), 394)->text(), "12000");
    EXPECT_EQ(Find<QLabel>(page.get(), 450)->text(), "bar");
    EXPECT_EQ(Find<QLabel>(page.get(), 451)->text(), "bar");
    const std::string before = Xml();
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 0);
    EXPECT_EQ(Xml(), before);

    Enter(page.get(), 394, "10000");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
    EXPECT_NE(Xml().find("<HighPressureLimit>5000</HighPressureLimit>"), std::string::npos);
}

// One changed name writes the module again with its whole gradient; a
// different number of rows alone is a change too.
TEST_F(TamberPagesTest, OneChangeRewritesTheModuleAndARowCountAloneIsAChange) {
    auto page = Show<TamberMobilePhasePage>();
    ASSERT_EQ(TableRows(), 1);
    Find<QComboBox>(page.get(), 414)->setEditText("Hexane");
    Find<QCheckBox>(page.get(), 485)->click();
    Enter(page.get(), 470, "40");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
    EXPECT_STREQ(static_cast<const char*>(Module().SolventNameC), "Hexane");
    EXPECT_TRUE(static_cast<bool>(Module().SpargeC));
    EXPECT_EQ(static_cast<int>(Module().SpargeRate), 40);
    EXPECT_EQ(TableRows(), 1);

    // The table gains a row behind the page's back: the grid's single row
    // now differs by count alone and is written back whole.
    ASSERT_TRUE(Module().Gradient.AppendRow(false, nullptr));
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 2);
    EXPECT_EQ(TableRows(), 1);
}

// Completing puts the four names at the head of the list, D first; an
// empty name and a bare channel name are not entered.
TEST_F(TamberPagesTest, ConfirmingPutsTheFourNamesAtTheHeadWithDFirst) {
    const struct {
        const char* names[4];  // A to D
        std::vector<std::string> head;
    } cases[] = {
        {{"Water", "Ethanol", "Methanol", "Hexane"}, {"Hexane", "Methanol", "Ethanol", "Water"}},
        {{"Water", "A", "Methanol", ""}, {"Methanol", "Water"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.front());
        auto page = Show<TamberMobilePhasePage>();
        for (unsigned i = 0; i < 4; ++i) {
            Find<QComboBox>(page.get(), 412 + i)->setEditText(c.names[i]);
        }
        EXPECT_TRUE(page->CompleteEdit());
        const std::vector<std::string> stored = StoredSolvents();
        ASSERT_GE(stored.size(), c.head.size());
        EXPECT_EQ(std::vector<std::string>(stored.begin(), stored.begin() + c.head.size()), c.head);
        for (const std::string& name : stored) {
            EXPECT_NE(name, "");
            EXPECT_NE(name, "A");
        }
    }
}

// An entry that is no whole number (the sparge rate, a temperature) fails
// the reading: the page stays and the edit stays open with nothing written.
TEST_F(TamberPagesTest, AnEntryThatIsNoIntegerKeepsThePageAndTheEditOpen) {
    const struct {
        bool events;
        unsigned id;
        const char* text;
    } cases[] = {{false, 470, "2.5"}, {true, 481, "abc"}, {true, 482, "1.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        boxes.clear();
        std::unique_ptr<ModelPage> page;
        if (c.events) {
            page = Show<TamberEventPage>();
        } else {
            page = Show<TamberMobilePhasePage>();
        }
        const std::string before = Xml();
        Enter(page.get(), c.id, c.text);
        EXPECT_FALSE(page->OnKillActive());
        EXPECT_FALSE(page->CompleteEdit());
        EXPECT_TRUE(Shown("Please enter an integer.", ""));
        EXPECT_EQ(lastOwner->modifiedCalls, 0);
        EXPECT_EQ(Xml(), before);
        EXPECT_EQ(tolk::ControlId(QApplication::focusWidget()), c.id);
    }
}

// The schema's -1 (leave the controller's setting) shows as an empty
// field, no value set, and, untouched, is written back unchanged; a typed
// value is stored, and a field emptied again stores -1.
TEST_F(TamberPagesTest, TheEventPageKeepsAStoredMinusOneAndTakesTypedValues) {
    auto page = Show<TamberEventPage>();
    EXPECT_EQ(page->Model().Grid().ModuleKindOf(), EventGrid::kTamber);
    EXPECT_EQ(Find<QLineEdit>(page.get(), 481)->text(), "");
    EXPECT_EQ(Find<QLineEdit>(page.get(), 482)->text(), "");
    ASSERT_GT(Find<QComboBox>(page.get(), 465)->count(), 0);
    const std::string before = Xml();
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 0);
    EXPECT_EQ(Xml(), before);

    Enter(page.get(), 481, "45");
    Enter(page.get(), 482, "60");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
    EXPECT_EQ(static_cast<int>(Module().ColumnTemperature), 45);
    EXPECT_EQ(static_cast<int>(Module().ColumnTemperatureLimit), 60);

    Enter(page.get(), 481, "");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(static_cast<int>(Module().ColumnTemperature), -1);
    EXPECT_EQ(static_cast<int>(Module().ColumnTemperatureLimit), 60);
}

TEST_F(TamberPagesTest, AltEToggleslOnlyTheRunEventsBox) {
    Module().RunEvents = false;
    auto page = Show<TamberEventPage>();
    auto* box = Find<QCheckBox>(page.get(), 396);
    EventGrid& grid = page->Model().Grid();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(grid.Cell(1, EventGrid::kTimeColumn)->enabled);
}

// Through the editor dialog: leaving a temperature edit checks it against
// the schema (maximum 80); a click on Cancel while the set-point edit has
// the focus leaves it without a message and ends the edit.
TEST_F(TamberPagesTest, ALeftTemperatureIsCheckedButNotOnAPressOnCancel) {
    MethodEditorDialog dialog("Method1", *method, 7, 0, nullptr, nullptr);
    ShowActive(&dialog);
    ASSERT_TRUE(dialog.Sheet());
    dialog.Sheet()->setCurrentIndex(1);
    ProcessEvents();
    EditorPage* page = dialog.PagesOf(0).at(1);
    ASSERT_EQ(page->windowTitle(), "Events");
    auto* setPoint = Find<QLineEdit>(page, 481);
    auto* highLimit = Find<QLineEdit>(page, 482);
    setPoint->setFocus(Qt::MouseFocusReason);
    setPoint->setText("95");
    highLimit->setFocus(Qt::TabFocusReason);
    ProcessEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("80"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(QApplication::focusWidget(), setPoint);

    boxes.clear();
    QTest::mouseClick(dialog.Button(MethodEditorDialog::kCancel), Qt::LeftButton);
    ProcessEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace editor_testing
