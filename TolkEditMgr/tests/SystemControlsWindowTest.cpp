// The registry-described fields in an editor dialog offscreen: where they
// stand, their defaults, the check of an edit when it loses the focus, the
// visibility rule that follows a choice and the value a choice stores.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/EditorSlots.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/SystemControls.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

// Opens a real editor dialog on a registry that describes two fields, Volume and Mode. The fields
// are made while Open builds the dialog, so a test changes descriptions or slots before calling
// it. Control ids start at 517 for the first field, while FieldValue counts from 0.
class SystemControlsWindowTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // A generic pump of a type that names the system type "Prep".
        PutGenericType("Acme", 1, "Prep");
        FillSlot("Vordel1", "Acme_1");
        PutDword(kPrepTypeKey, "Header", 60);
        // Volume's rule names Mode, which is described after it, so the rule has to work whatever
        // the order of the two fields.
        DescribeSystemControl("Prep", 1,
                              {{"Name", "Volume"},
                               {"Type", "Edit"},
                               {"Location", "80,4"},
                               {"Size", "40,12"},
                               {"DataType", "Int"},
                               {"Prompt", "Volume"},
                               {"Units", "mL"},
                               {"Default", "5"},
                               {"Validation", "1,10"},
                               {"Visibility", "Mode=Prep"}});
        DescribeSystemControl("Prep", 2,
                              {{"Name", "Mode"},
                               {"Type", "Choice"},
                               {"Location", "80,20"},
                               {"Size", "60,12"},
                               {"DataType", "String"},
                               {"Prompt", "Mode"},
                               {"Default", "Prep"},
                               {"Validation", "Prep;Analytical"},
                               {"XMLValidation", "P;A"}});
        // The editor settings place the fields at the first build.
        EditorHooks().applySettings = [](MethodEditorDialog& editor) {
            EditorSystemControls* controls = editor.SystemControls();
            // The height of the area comes from the system type's Header value, 60 in these tests.
            editor.SetSystemControlsHeight(controls->Header());
            controls->CreateControls();
        };
        // No reconciliation: it would report the generic pump's missing
        // section among the boxes these tests count.
        EditorHooks().reconcileMethod = {};
    }
    void TearDown() override {
        // The dialog was given a reference to the method, so it has to go first.
        dialog.reset();
        method.reset();
        EditorFixture::TearDown();
    }
    void Open() {
        method = MakeMethod();
        dialog = std::make_unique<MethodEditorDialog>("Method1", *method, 7, 0, nullptr, nullptr);
        ShowActive(dialog.get());
    }
    // Gives null both when no control has the id and when it is of another class, so one check of
    // the pointer covers both.
    template <class Widget = QWidget>
    Widget* Control(unsigned int id) {
        return qobject_cast<Widget*>(tolk::FindControl(dialog.get(), id));
    }
    CSystemControls& Fields() { return *static_cast<CSystemControls*>(dialog->SystemControls()); }
    // The static texts of the area, by text.
    QLabel* Label(const QString& text) {
        // Prompts and units have different texts in these descriptions, so the text is enough to
        // find one label.
        for (QLabel* label : dialog->SystemControlsArea()->findChildren<QLabel*>()) {
            if (label->text() == text) return label;
        }
        return nullptr;
    }
    void Choose(int index) {
        auto* mode = Control<QComboBox>(518);
        mode->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit mode->activated(index);
        ProcessEvents();
    }

    // Declared before the dialog, which refers to it, so that it is also destroyed after it.
    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<MethodEditorDialog> dialog;
};

TEST_F(SystemControlsWindowTest, FieldsStandOnTheirDialogUnitsWithPromptAndUnits) {
    Open();
    EXPECT_EQ(dialog->SystemControlsArea()->height(), 60);
    auto* volume = Control<QLineEdit>(517);
    auto* mode = Control<QComboBox>(518);
    ASSERT_TRUE(volume);
    ASSERT_TRUE(mode);
    // Two fields are described and take 517 and 518, so the next id must be free.
    EXPECT_FALSE(Control(519));
    const tolk::DialogUnits units(dialog->font());
    // Location 80,4 and size 40,12 become 79, 3, 41 and 13, as the outer rectangle starts one unit
    // further left and up. The units depend on the font, so the dialog's own font is used.
    EXPECT_EQ(volume->geometry(), units.ToPixels(79, 3, 41, 13));
    EXPECT_EQ(volume->text(), "5");
    EXPECT_EQ(mode->currentText(), "Prep");
    EXPECT_EQ(mode->count(), 2);

    QLabel* prompt = Label("Volume");
    QLabel* unitsText = Label("mL");
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(unitsText);
    // In Qt right() is the last pixel inside, so + 1 gives the edge. The prompt ends 2 pixels
    // before the field and the units start 8 pixels after it.
    EXPECT_EQ(prompt->geometry().right() + 1 + 2, volume->geometry().left());
    EXPECT_EQ(unitsText->geometry().left(), volume->geometry().right() + 1 + 8);
    EXPECT_EQ(unitsText->size(), volume->size());
    // The texts share this id and take none from the fields' numbering, so a search for a field's
    // id does not find a label.
    EXPECT_EQ(tolk::ControlId(prompt), 0xFFFFu);
}

TEST_F(SystemControlsWindowTest, AnEditIsCheckedWhenItLosesTheFocus) {
    Open();
    auto* volume = Control<QLineEdit>(517);
    volume->setFocus();
    volume->selectAll();
    QTest::keyClicks(volume, "11");
    // Moving the focus away is what starts the check; the box then brings the focus back to the
    // field.
    Control(MethodEditorDialog::kRunTime)->setFocus();
    ProcessEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Volume Please enter a value between 1 and 10");
    EXPECT_EQ(boxes[0].title, "Out of Range");
    EXPECT_EQ(volume->selectedText(), "11");
    EXPECT_TRUE(volume->hasFocus());

    // The refused "11" is still selected, so typing replaces it and the field holds 7abc, not
    // 117abc.
    QTest::keyClicks(volume, "7abc");
    Control(MethodEditorDialog::kRunTime)->setFocus();
    ProcessEvents();
    // Still the one box from before: the second text was accepted and rewritten.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(volume->text(), "7");
    EXPECT_EQ(Fields().FieldValue(0), "7");
}

TEST_F(SystemControlsWindowTest, AVisibilityRuleFollowsTheChoiceAndAChoiceStoresItsItem) {
    Open();
    auto* volume = Control<QLineEdit>(517);
    // The rule has already been applied when the fields are made: Mode's default Prep matches it
    // before any choice.
    EXPECT_TRUE(volume->isVisible());
    // A choice gives its stored item and not the text shown: Prep is P, and Analytical is A after
    // the choice below.
    EXPECT_EQ(Fields().FieldValue(1), "P");

    Choose(1);
    EXPECT_FALSE(volume->isVisible());
    EXPECT_FALSE(Label("Volume")->isVisible());
    EXPECT_FALSE(Label("mL")->isVisible());
    EXPECT_TRUE(Label("Mode")->isVisible());
    EXPECT_EQ(Fields().FieldValue(1), "A");

    Choose(0);
    EXPECT_TRUE(volume->isVisible());
    EXPECT_TRUE(Label("mL")->isVisible());
}

TEST_F(SystemControlsWindowTest, FalseHidesOnlyTheFieldAndASecondCreateOnlyShows) {
    // Replaces the rule Mode=Prep from SetUp. It has to be stored before Open, which reads the
    // descriptions.
    PutText(kPrepTypeKey + "\\Control1", "Visibility", "false");
    Open();
    EXPECT_FALSE(Control(517)->isVisible());
    EXPECT_TRUE(Label("Volume")->isVisible());
    EXPECT_TRUE(Label("mL")->isVisible());

    Fields().ShowControls(false);
    EXPECT_FALSE(Label("Mode")->isVisible());
    // The fields exist already, so this call only shows them again. The count of combo boxes below
    // proves that no second set was made.
    Fields().CreateControls();
    EXPECT_TRUE(Label("Mode")->isVisible());
    EXPECT_EQ(dialog->SystemControlsArea()->findChildren<QComboBox*>().size(), 1);
}

TEST_F(SystemControlsWindowTest, WithoutAnOutsideEditorInSlotZeroTheFieldsShowTheirDefaults) {
    PutGenericType("Acme", 0b11, "Prep");
    // The pump whose type names Prep moves from the first slot to the second. The fields are still
    // made, and they show their defaults.
    FillSlot("Vordel1", "Drevin_1");
    FillSlot("Vordel2", "Acme_2");
    Open();
    EXPECT_EQ(Control<QLineEdit>(517)->text(), "5");
    EXPECT_EQ(Control<QComboBox>(518)->currentText(), "Prep");
}

TEST_F(SystemControlsWindowTest, WithoutASystemTypeThereAreNoFields) {
    // Replaces the only pump that named a system type. The descriptions of Prep are still in the
    // registry, but nothing leads to them.
    FillSlot("Vordel1", "Drevin_1");
    Open();
    EXPECT_EQ(Fields().Header(), 0);
    EXPECT_FALSE(Control(517));
    // An id that belongs to no field gets the answer None, so KindOf can be asked about it as
    // well.
    EXPECT_EQ(Fields().KindOf(517), EditorSystemControls::FieldKind::None);
}

}  // namespace
}  // namespace editor_testing
