// The Ixtal and Pexin pages through their widgets, offscreen: each page
// loads its module when it becomes active, takes what the user enters and
// writes it on completion; the mobile-phase page's schema tooltips, hidden
// first-slot controls, comment and solvent-list editors; the run-events box
// and Alt+E; the Lusk pumps page's disabled pump and its field check.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "TolkCommon/controls/ChannelDescription.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/DialogTextEdit.h"
#include "TolkCommon/controls/EditMruListDlg.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/RegistryList.h"
#include "TolkEditMgr/grids/EventGridView.h"
#include "TolkEditMgr/pages/AnalogPage.h"
#include "TolkEditMgr/pages/IxtalEventPage.h"
#include "TolkEditMgr/pages/IxtalMobilePhasePage.h"
#include "TolkEditMgr/pages/PexinEventPage.h"
#include "TolkEditMgr/pages/PexinPumpsPage.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

// The tests work the module pages as a user would: they find controls by number, type, click and
// move the focus, then complete the page and read the module's parameters. Module values and pump
// keys are set before a page is shown, because it loads them on becoming active; completing it
// writes the entries back. The pages of one test share the fixture's method, but each has an owner
// of its own, and `lastOwner` refers to that of the page shown last. Modal editors are answered by
// a scoped runner, so no test waits for input.
class PagesWidgetTest : public PageWidgetFixture {
protected:
    // The reference leads into the shared method, so a test sees there what a page has written.
    IxtalParameters& Ixtal(int slot = 0) { return *method->GetIxtalModule(slot, true); }
};

TEST_F(PagesWidgetTest, TheIxtalMobilePhasePageLoadsEditsAndConfirms) {
    Ixtal().HighPressureLimit = 6000;
    auto page = Show<IxtalMobilePhasePage>();
    EXPECT_TRUE(page->UsesBaseHelp());
    EXPECT_EQ(page->windowTitle(), "Mobile Phase");
    EXPECT_EQ(Find<QLineEdit>(page.get(), 394)->text(), "6000");
    EXPECT_TRUE(Find<QRadioButton>(page.get(), 414)->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(page.get(), 415)->isChecked());

    Enter(page.get(), 394, "5000");
    Find<QRadioButton>(page.get(), 391)->click();
    Find<QComboBox>(page.get(), 412)->setEditText("Isopropanol");
    EXPECT_TRUE(page->CompleteEdit());
    // Three controls were changed, yet completing the page reports the modification once.
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
    EXPECT_EQ(static_cast<int>(Ixtal().HighPressureLimit), 5000);
    EXPECT_EQ(static_cast<int>(Ixtal().FlowSourceB), 2);
    // The casts make this a comparison of the characters, since EXPECT_STREQ takes C strings.
    EXPECT_STREQ(static_cast<const char*>(Ixtal().SolventNameA), "Isopropanol");
}

TEST_F(PagesWidgetTest, OnlyTheMobilePhasePageShowsSchemaTooltips) {
    auto page = Show<IxtalMobilePhasePage>();
    for (unsigned id : {502u, 392u, 393u, 394u}) {
        SCOPED_TRACE(id);
        QWidget* control = Find(page.get(), id);
        HalvorXmlVariable* variable = HalvorXmlVariable::GetAssociation(page->Control(id));
        // Fatal, because the next lines use the pointer.
        ASSERT_TRUE(variable);
        // An empty label would be found in any text at position 0, and the check of the tooltip
        // below would prove nothing.
        ASSERT_FALSE(variable->Label().empty());
        const tolk::ToolTipAnswer answer = page->ToolTipNotify(control);
        EXPECT_TRUE(answer.handled);
        EXPECT_NE(answer.text.find(variable->Label()), std::string::npos) << answer.text;
    }
    auto events = Show<IxtalEventPage>();
    auto analog = Show<AnalogPage>();
    auto pumps = Show<PexinPumpsPage>();
    EXPECT_FALSE(events->UsesBaseHelp());
    EXPECT_FALSE(analog->UsesBaseHelp());
    EXPECT_FALSE(pumps->UsesBaseHelp());
}

TEST_F(PagesWidgetTest, PumpSlotsAfterTheFirstHideTheCommentAndTheViews) {
    // The slot must be filled before its page is shown. Index 2 is the third pump slot, Vordel3.
    FillSlot("Vordel3", "Drevin_3");
    auto first = Show<IxtalMobilePhasePage>(0);
    auto third = Show<IxtalMobilePhasePage>(2);
    for (unsigned id : {502u, 503u, 495u, 414u, 415u}) {
        SCOPED_TRACE(id);
        // A Qt widget is visible only if its parents are too, so the first page also proves that
        // the pages really are on screen and that the third hides these controls itself.
        EXPECT_TRUE(Find(first.get(), id)->isVisible());
        EXPECT_FALSE(Find(third.get(), id)->isVisible());
    }
}

// The comment's label, grown to its text, keeps clear of its box.
TEST_F(PagesWidgetTest, TheCommentLabelKeepsClearOfItsBox) {
    auto page = Show<IxtalMobilePhasePage>();
    const QRect label = Find(page.get(), 503)->geometry();
    const QRect box = Find(page.get(), 502)->geometry();
    // QRect::right() is the last column inside the rectangle. A label at 10 with a width of 60 has
    // right() 69, column 70 is the first one outside, and the box may begin at 71 at the earliest,
    // which leaves at least one free pixel.
    EXPECT_LT(label.right() + 1, box.left()) << label.right() << " " << box.left();
    // Room for a longer text must not be gained by pushing the label out of the page on the left.
    EXPECT_GE(label.left(), 0);
}

TEST_F(PagesWidgetTest, TheCommentRoundTripsThroughItsEditor) {
    // Line breaks are held as "<cr>" in the method and in the one-line field; the editor turns
    // them into real lines and back.
    method->Comment = "one<cr>two";
    auto page = Show<IxtalMobilePhasePage>();
    EXPECT_EQ(Find<QLineEdit>(page.get(), 502)->text(), "one<cr>two");
    std::string shown;
    // The runner answers the dialog in place of a user and must exist before the click that opens
    // it. The cast inside is unchecked, so this click may open no other kind of dialog.
    tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& editor = static_cast<ChannelDescription&>(dialog);
        shown = editor.Edit()->toPlainText().toStdString();
        editor.Edit()->setPlainText("one\ntwo\nthree");
        editor.accept();
        return editor.result();
    });
    Find<QPushButton>(page.get(), 495)->click();
    // The click returns after the editor has closed, so `shown` is filled by now.
    EXPECT_EQ(shown, "one\ntwo");
    EXPECT_EQ(Find<QLineEdit>(page.get(), 502)->text(), "one<cr>two<cr>three");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_STREQ(static_cast<const char*>(method->Comment), "one<cr>two<cr>three");
}

TEST_F(PagesWidgetTest, TheSolventListEditorKeepsBothChoices) {
    auto page = Show<IxtalMobilePhasePage>();
    auto* solventA = Find<QComboBox>(page.get(), 412);
    auto* solventB = Find<QComboBox>(page.get(), 413);
    tolk::ScopedDialogRunner runner([](QDialog& dialog) {
        auto& editor = static_cast<EditMruListDlg&>(dialog);
        editor.Edit()->setPlainText("Water\nMethanol\nHexane");
        editor.accept();
        return editor.result();
    });
    // Both choices are also in the new list, so they must still be selected after the boxes are
    // filled again.
    solventA->setEditText("Methanol");
    solventB->setEditText("Hexane");
    Find<QPushButton>(page.get(), 493)->click();
    EXPECT_EQ(solventA->count(), 3);
    EXPECT_EQ(solventA->currentText(), "Methanol");
    EXPECT_EQ(solventB->currentText(), "Hexane");
    // Read afresh from the registry, which shows that the list was stored and not just put into
    // the boxes.
    RegistryList stored;
    stored.Load("Zolan", "Solvents");
    EXPECT_EQ(stored.Entries(), (std::vector<std::string>{"Water", "Methanol", "Hexane"}));
}

TEST_F(PagesWidgetTest, TheIxtalEventAndAnalogPagesTakeTheUsersChoices) {
    auto events = Show<IxtalEventPage>();
    // Both pages edit the same Ixtal module at the same time. The values checked at the end show
    // that completing the second page does not undo what the first one wrote.
    auto analog = Show<AnalogPage>();
    auto* vent = Find<QComboBox>(events.get(), 400);
    // With four entries, index 1 used below is a valid choice.
    ASSERT_EQ(vent->count(), 4);
    EXPECT_EQ(vent->currentText(), "No Change");
    vent->setCurrentIndex(1);
    Find<QComboBox>(events.get(), 395)->setCurrentIndex(1);
    Find<QComboBox>(analog.get(), 402)->setCurrentIndex(0);
    // Leaving the page comes before completing it, and both steps must agree.
    EXPECT_TRUE(events->OnKillActive());
    EXPECT_TRUE(events->CompleteEdit());
    EXPECT_TRUE(analog->OnKillActive());
    EXPECT_TRUE(analog->CompleteEdit());
    EXPECT_STREQ(static_cast<const char*>(Ixtal().VentValve), "Closed");
    EXPECT_STREQ(static_cast<const char*>(Ixtal().InitialSwitch[0]), "On");
    EXPECT_STREQ(static_cast<const char*>(Ixtal().Analog2), "None");
}

// Alt+E changes the box's mark alone; a click on the box takes it in and
// the grid follows; a click on the label gives the box the focus.
TEST_F(PagesWidgetTest, AltEToggleslOnlyTheRunEventsMark) {
    Ixtal().RunEvents = false;
    auto page = Show<IxtalEventPage>();
    EventGrid& grid = page->Model().Grid();
    auto* box = Find<QCheckBox>(page.get(), 396);
    EXPECT_FALSE(box->isChecked());
    // The focus is put on another control, so that the key has to reach the box through the page
    // and not directly.
    Find<QComboBox>(page.get(), 395)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(box->isChecked());
    // The mark is set, but the grid still goes by the old value, because Alt+E does not take the
    // box in.
    EXPECT_FALSE(grid.Cell(1, EventGrid::kTimeColumn)->enabled);
    box->click();
    // The first click clears the mark set by Alt+E and the second sets it again. The box looks as
    // before, but now the value has been taken in and the grid's row is enabled.
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(grid.Cell(1, EventGrid::kTimeColumn)->enabled);

    QTest::mouseClick(Find(page.get(), 403), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(PagesWidgetTest, TheLuskPumpsPageShowsItsPumpsAndChecksALeftField) {
    PexinParameters& pexin = AddPexin();
    // Pump A gets a contributor, B is switched off and C runs without a contributor. The keys must
    // be in place before the page is shown.
    PutPexinPump('A', 1, "%B");
    PutPexinPump('B', 0, "None");
    PutPexinPump('C', 1, "None");
    pexin.FlowB = 1.5f;
    auto page = Show<PexinPumpsPage>();
    EXPECT_EQ(page->windowTitle(), "Lusk Pumps");
    EXPECT_EQ(Find<QLabel>(page.get(), 499)->text(), "Flow Contribution: %B");
    EXPECT_EQ(Find<QLabel>(page.get(), 500)->text(), "");
    // The flow of the disabled pump is still displayed, with two decimals; its controls just
    // cannot be changed.
    EXPECT_EQ(Find<QLineEdit>(page.get(), 394)->text(), "1.50");
    for (unsigned id : {394u, 413u, 396u, 397u}) EXPECT_FALSE(Find(page.get(), id)->isEnabled());
    EXPECT_TRUE(Find(page.get(), 417)->isEnabled());

    // A flow beyond the schema's limit is explained when its edit is left.
    auto* flowA = Find<QLineEdit>(page.get(), 417);
    flowA->setFocus();
    flowA->setText("500");
    // Moving the focus to another field triggers the check, and the events are processed before
    // the boxes are counted.
    Find<QLineEdit>(page.get(), 419)->setFocus();
    ProcessEvents();
    EXPECT_EQ(boxes.size(), 1u);
    // Not while the check-on-leaving flag is clear (a press on Cancel).
    boxes.clear();
    lastOwner->checkOnLeaving = false;
    // The field still holds 500, so the cleared flag alone accounts for the missing message.
    flowA->setFocus();
    Find<QLineEdit>(page.get(), 419)->setFocus();
    ProcessEvents();
    EXPECT_TRUE(boxes.empty());

    // A value within the limit has to replace the 500 before the page is completed.
    flowA->setText("2.25");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_FLOAT_EQ(static_cast<float>(pexin.FlowA), 2.25f);
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
}

TEST_F(PagesWidgetTest, ThePexinEventPageOffersTheFlowEventsAndConfirms) {
    PexinParameters& pexin = AddPexin();
    PutPexinPump('A', 1, "None");
    // B has no contributor and so gets a flow event of its own. C is tied to "%A", and its event
    // must be missing from the choices.
    PutPexinPump('B', 1, "None");
    PutPexinPump('C', 1, "%A");
    auto page = Show<PexinEventPage>();
    const std::string choices = page->Model().Grid().EventChoices();
    EXPECT_NE(choices.find("Set Flow B"), std::string::npos);
    EXPECT_EQ(choices.find("Set Flow C"), std::string::npos);
    Find<QComboBox>(page.get(), 399)->setCurrentIndex(0);
    EXPECT_TRUE(page->CompleteEdit());
    // Index 0 of the box stands for "Off", and this box writes the fourth switch.
    EXPECT_STREQ(static_cast<const char*>(pexin.InitialSwitch[3]), "Off");
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
}

}  // namespace
}  // namespace editor_testing
