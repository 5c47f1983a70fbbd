// The editor dialog offscreen: its buttons and pages for a configuration,
// its owner window, OK and Cancel through the buttons, the check of the
// run-time field on leaving and on a press on Cancel, Config and command
// 420 through the configuration hook.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "TolkCommon/controls/ChildSheet.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/Label.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

// Drives the real editor dialog through its widgets. A test fills slots in the configuration,
// calls Open, then finds controls by id and sends them clicks, text or focus changes. Results are
// read back from three places: the widgets themselves, the message boxes the fixture collects, and
// the ends kept by the recording owner. Slots are filled before Open, because the dialog lays out
// its buttons from the configuration it finds then; a later change shows only after a rebuild,
// which the Config tests cause on purpose.
struct EndSeen {
    bool ok;
    int modified;
};

class RecordingOwner : public MethodEditorOwner {
public:
    void EditEnded(MethodEditorDialog& dialog, bool ok) override {
        // The modified value is read inside the callback, so the record holds what the owner would
        // see at the moment the edit ends, not a later state.
        ends.push_back({ok, dialog.IsModified()});
    }
    std::vector<EndSeen> ends;
};

class MethodEditorDialogTest : public EditorFixture {
protected:
    void TearDown() override {
        // The dialog was built on a reference to the method, so it has to go before the method
        // does.
        dialog.reset();
        method.reset();
        EditorFixture::TearDown();
    }
    void Open(QWidget* ownerWindow = nullptr) {
        method = MakeMethod();
        dialog =
            std::make_unique<MethodEditorDialog>("Method1", *method, 7, 0, &owner, ownerWindow);
        ShowActive(dialog.get());
    }
    // Gives null when the widget with this id is not of the requested class; the default QWidget
    // accepts any widget.
    template <class Widget = QWidget>
    Widget* Control(unsigned int id) {
        return qobject_cast<Widget*>(tolk::FindControl(dialog.get(), id));
    }
    void Click(unsigned int id) { QTest::mouseClick(Control(id), Qt::LeftButton); }

    RecordingOwner owner;
    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<MethodEditorDialog> dialog;
};

TEST_F(MethodEditorDialogTest, ADrevinPumpAloneShowsOneButtonWithTheIxtalPagesInOrder) {
    FillSlot("Vordel1", "Drevin_1");
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Modify Instrument Method (Method1)");
    // Only the first pump slot is filled, so of the seven button ids only 510 may be visible.
    for (unsigned int id = 510; id <= 516; ++id) {
        EXPECT_EQ(Control(id)->isVisible(), id == 510) << id;
    }
    ChildSheet* sheet = dialog->Sheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->count(), 3);
    const char* classes[] = {"CGeneralPage", "CEventPage", "CAnalogPage"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sheet->widget(i)->objectName(), classes[i]);
    EXPECT_EQ(dialog->TitleLabel().Text(), "Chromatographic Pump");
    EXPECT_EQ(Control<QLineEdit>(MethodEditorDialog::kRunTime)->text(), "10.00");
}

TEST_F(MethodEditorDialogTest, ATamberPumpShowsTwoPagesUnderItsButtonWithItsTooltip) {
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Rivok", "Rivok_1");
    Open();
    EXPECT_TRUE(Control(511)->isVisible());
    EXPECT_EQ(Control(514)->toolTip(), "Rivok_1");
    // Buttons stand in one column without gaps.
    EXPECT_EQ(Control(511)->y(), Control(510)->y() + Control(510)->height());
    // The click selects the second slot, which puts its own sheet and title in place.
    Click(511);
    ASSERT_TRUE(dialog->Sheet());
    EXPECT_EQ(dialog->Sheet()->count(), 2);
    EXPECT_EQ(dialog->Sheet()->widget(0)->objectName(), "CGeneralTamberPage");
    EXPECT_EQ(dialog->TitleLabel().Text(), "Regeneration Pump");
}

TEST_F(MethodEditorDialogTest, TheOwnerStaysDisabledUntilOkOrCancelWhichEnableItFirst) {
    QWidget ownerWindow;
    ownerWindow.show();
    Open(&ownerWindow);
    EXPECT_FALSE(ownerWindow.isEnabled());
    EXPECT_TRUE(dialog->isEnabled());

    // Zero is below the run-time range, so OK must be refused: one message, no end, and the dialog
    // stays usable.
    Control<QLineEdit>(MethodEditorDialog::kRunTime)->setText("0");
    Click(MethodEditorDialog::kOk);
    EXPECT_TRUE(Shown(kRunTimeRangeMessage, "Error"));
    // The owner is enabled even though OK was refused, which shows that enabling comes before
    // validation.
    EXPECT_TRUE(ownerWindow.isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(owner.ends.empty());

    // The field still holds the bad 0. Cancel does not validate it and ends the edit with a
    // modified value of 0.
    Click(MethodEditorDialog::kCancel);
    ASSERT_EQ(owner.ends.size(), 1u);
    EXPECT_FALSE(owner.ends[0].ok);
    EXPECT_EQ(owner.ends[0].modified, 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MethodEditorDialogTest, OkEndsTheEditWithOkAndModified) {
    Open();
    Control<QLineEdit>(MethodEditorDialog::kRunTime)->setText("12.5");
    Click(MethodEditorDialog::kOk);
    ASSERT_EQ(owner.ends.size(), 1u);
    EXPECT_TRUE(owner.ends[0].ok);
    EXPECT_EQ(owner.ends[0].modified, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(method->RunTime), 12.5f);
    // The run time is written with two decimals, so 12.5 appears as 12.50.
    EXPECT_NE(dialog->GetMethodXml().find("<RunTime>12.50</RunTime>"), std::string::npos);
}

TEST_F(MethodEditorDialogTest, APressOnCancelKeepsTheFieldCheckOfTheRunTimeQuiet) {
    Open();
    auto* field = Control<QLineEdit>(MethodEditorDialog::kRunTime);
    auto* cancel = Control(MethodEditorDialog::kCancel);
    // From the field holding a bad entry, the mouse goes down on Cancel and
    // comes up at `release` (relative to Cancel).
    auto pressCancel = [&](QPoint release) {
        // Clearing first makes the count after each call cover that call alone.
        boxes.clear();
        field->setFocus(Qt::MouseFocusReason);
        ProcessEvents();
        QTest::mousePress(cancel, Qt::LeftButton);
        // Events are processed between press and release, so that a check queued by the loss of
        // focus would show its message here.
        ProcessEvents();
        // A Qt button reports a click only if the release lies inside it, so the release point
        // decides between a click and an abandoned press.
        QTest::mouseRelease(cancel, Qt::LeftButton, {}, release);
        ProcessEvents();
    };
    auto leaveField = [&] {
        boxes.clear();
        field->setFocus(Qt::MouseFocusReason);
        // Focus moves to OK without pressing it, so a message can come only from the field check
        // and not from OK's validation.
        Control(MethodEditorDialog::kOk)->setFocus(Qt::TabFocusReason);
        ProcessEvents();
    };
    field->setText("abc");
    // Leaving the field for another control explains the bad entry once.
    leaveField();
    EXPECT_EQ(boxes.size(), 1u);

    // A press that ends off the button: no message, no end, and the check
    // is back for the next leaving.
    pressCancel(QPoint(-20, -20));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(owner.ends.empty());
    leaveField();
    EXPECT_EQ(boxes.size(), 1u);

    // A click on Cancel: no message, the edit ends.
    pressCancel(cancel->rect().center());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(owner.ends.size(), 1u);
    EXPECT_FALSE(owner.ends[0].ok);
}

TEST_F(MethodEditorDialogTest, ConfigAndCommand420RunTheConfigurationHookAndRebuild) {
    int runs = 0;
    int pumpCountSeen = 0;
    // Stands in for the configuration dialog: it adds a second pump and answers true, which must
    // make the editor rebuild its buttons. The pump count is passed in before the slot is added,
    // hence 1 on the first run.
    EditorHooks().runSystemConfiguration = [&](QWidget&, int, int pumpCount) {
        ++runs;
        pumpCountSeen = pumpCount;
        FillSlot("Vordel2", "Tamber_2");
        return true;
    };
    Open();
    EXPECT_FALSE(Control(511)->isVisible());
    Click(MethodEditorDialog::kConfig);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pumpCountSeen, 1);
    EXPECT_TRUE(Control(511)->isVisible());

    // Moves away from profile 0 so that the return to 0 after the command is a visible effect.
    dialog->Model().SelectProfile(1);
    QMenu& menu = dialog->SystemMenu();
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions()[0]->data().toInt(), 420);
    menu.actions()[0]->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(dialog->Profile(), 0);
    EXPECT_EQ(dialog->SystemConfiguration(), "Vordel_1");
}

// The hook the configuration dialog installs: Config and command 420 run it
// modally through the dialog runner.
TEST_F(MethodEditorDialogTest, ConfigAndCommand420OpenTheConfigurationDialog) {
    std::vector<std::string> shown;
    // Takes the place of the modal run: it notes the title and answers Rejected at once, so the
    // test does not wait for a user.
    tolk::ScopedDialogRunner runner([&](QDialog& opened) {
        shown.push_back(opened.windowTitle().toStdString());
        return static_cast<int>(QDialog::Rejected);
    });
    Open();
    Click(MethodEditorDialog::kConfig);
    QMenu& menu = dialog->SystemMenu();
    ASSERT_FALSE(menu.actions().isEmpty());
    menu.actions()[0]->trigger();
    // One entry comes from the Config button and one from the menu command, so both reach the same
    // dialog.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Tolkware Configuration", "Tolkware Configuration"}));
}

}  // namespace
}  // namespace editor_testing
