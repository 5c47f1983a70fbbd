// The configuration dialogs on screen (offscreen): the widgets follow the
// rules of the model, the "..." buttons run the pump model and Pexin module
// dialogs and store what they answer, and the dialog runs modally as the
// editor runs it.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/config/PexinModuleDialog.h"
#include "TolkEditMgr/config/PumpModelDialog.h"
#include "TolkEditMgr/config/SystemConfigDialog.h"
#include "TolkEditMgr/tests/ConfigDialogFixture.h"

namespace {

using config_testing::Cfg;
using config_testing::kNoSearchDialog;
using Model = SystemConfigModel;
using Texts = std::vector<std::string>;

// Keeps the display order, so a comparison with an expected list checks the order of the entries
// as well as their texts.
Texts Entries(const QComboBox* list) {
    Texts entries;
    for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).toStdString());
    return entries;
}

// Chooses the entry that begins with `prefix`, as a user's pick does.
void Choose(QComboBox* list, const std::string& prefix) {
    // The first match in list order wins. "Fennick" therefore takes the first entry with that
    // beginning, and a later one such as "FennickPlus" needs its longer prefix.
    const int index = list->findText(QString::fromStdString(prefix), Qt::MatchStartsWith);
    // A fatal assertion only returns from this helper, which must therefore return void. The
    // calling test is marked as failed but carries on.
    ASSERT_GE(index, 0) << prefix;
    list->setCurrentIndex(index);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so a handler
    // connected to it would not run without this line.
    emit list->activated(index);
}

// Sends real mouse events instead of calling click(), so a disabled button ignores them as it
// would for a user.
void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks OK (control 1) of a shown dialog and answers its result.
int ClickOk(QDialog& dialog) {
    // The click is handled before mouseClick() returns, so the result read next is the one this
    // click has set.
    Click(qobject_cast<QPushButton*>(tolk::FindControl(&dialog, 1)));
    return dialog.result();
}

using SystemConfigDialogTest = config_testing::ConfigDialogFixture;

// Covers a single system, where the choice of system stays hidden, and the boxes that depend on
// another box.
TEST_F(SystemConfigDialogTest, TheWidgetsFollowTheRowRules) {
    SystemConfigDialog dialog(kNoSearchDialog, 1);
    // isVisible() is false for every child of a window that is not shown, so without this the
    // visibility checks below would prove nothing.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Tolkware Configuration");
    EXPECT_FALSE(dialog.SystemGroup()->isVisible());
    for (int system = 0; system < 4; ++system) EXPECT_FALSE(dialog.Radio(system)->isVisible());
    EXPECT_TRUE(dialog.Box(Model::Pump1)->isChecked());
    EXPECT_FALSE(dialog.Box(Model::Pump1)->isEnabled());
    EXPECT_EQ(dialog.NameEdit(Model::Pump1)->text(), "Chromatographic Pump");
    EXPECT_EQ(tolk::ControlId(dialog.List(Model::Pump3)), 442u);
    EXPECT_EQ(Entries(dialog.List(Model::Organizer)), Texts{"<Not Found>"});

    // Pump 3 can be used only while pump 2 is ticked. Clearing pump 2 also clears and disables
    // pump 3, and ticking pump 2 again enables pump 3 but does not bring its tick back.
    Click(dialog.Box(Model::Pump2));
    Click(dialog.Box(Model::Pump3));
    EXPECT_TRUE(dialog.NameEdit(Model::Pump3)->isEnabled());
    Click(dialog.Box(Model::Pump2));
    EXPECT_FALSE(dialog.Box(Model::Pump3)->isChecked());
    EXPECT_FALSE(dialog.Box(Model::Pump3)->isEnabled());
    EXPECT_FALSE(dialog.List(Model::Pump3)->isEnabled());
    Click(dialog.Box(Model::Pump2));
    EXPECT_TRUE(dialog.Box(Model::Pump3)->isEnabled());
    EXPECT_FALSE(dialog.Box(Model::Pump3)->isChecked());

    // The same dependency holds between the Lusk boxes: clearing A unticks B and disables its
    // name.
    Click(dialog.Box(Model::LuskA));
    Click(dialog.Box(Model::LuskB));
    EXPECT_TRUE(dialog.NameEdit(Model::LuskB)->isEnabled());
    Click(dialog.Box(Model::LuskA));
    EXPECT_FALSE(dialog.Box(Model::LuskB)->isChecked());
    EXPECT_FALSE(dialog.NameEdit(Model::LuskB)->isEnabled());

    // The keys are added at the end of the present text, and the model has the new name at once,
    // without the field losing focus.
    QTest::keyClicks(dialog.NameEdit(Model::Pump1), " 1");
    EXPECT_EQ(dialog.Model().State(Model::Pump1).name, "Chromatographic Pump 1");
}

TEST_F(SystemConfigDialogTest, FourSystemsShowTheChoice) {
    SystemConfigDialog dialog(kNoSearchDialog, 4);
    dialog.show();
    EXPECT_TRUE(dialog.SystemGroup()->isVisible());
    // Each radio button lies whole within the frame, crossing none of its lines.
    const QRect inside =
        dialog.SystemGroup()->contentsRect().translated(dialog.SystemGroup()->pos());
    // contentsRect() is relative to the frame itself, so the frame's position was added. The
    // comparison relies on the radio buttons having the same parent as the frame, since geometry()
    // is relative to the parent.
    for (int system = 0; system < 4; ++system) {
        EXPECT_TRUE(inside.contains(dialog.Radio(system)->geometry()))
            << system << ": " << dialog.Radio(system)->geometry().top() << ".."
            << dialog.Radio(system)->geometry().bottom() << " in " << inside.top() << ".."
            << inside.bottom();
    }
    EXPECT_TRUE(dialog.Radio(0)->isChecked());
    dialog.NameEdit(Model::Pump1)->setText("Main");
    // setText() does not emit textEdited(), so the signal that marks a user's typing is sent by
    // hand.
    emit dialog.NameEdit(Model::Pump1)->textEdited("Main");
    // Each system keeps its own edits while the dialog is open: the second still shows the default
    // name, and going back to the first brings "Main" again.
    Click(dialog.Radio(1));
    EXPECT_EQ(dialog.Model().CurrentSystem(), 1);
    EXPECT_TRUE(dialog.Radio(1)->isChecked());
    EXPECT_EQ(dialog.NameEdit(Model::Pump1)->text(), "Chromatographic Pump");
    Click(dialog.Radio(0));
    EXPECT_EQ(dialog.NameEdit(Model::Pump1)->text(), "Main");
}

TEST_F(SystemConfigDialogTest, ThePumpModelButtonStoresWhatItsDialogAnswers) {
    SystemConfigDialog dialog(kNoSearchDialog, 4);
    dialog.show();
    QPushButton* button = dialog.ModelButton(Model::Pump1);
    Choose(dialog.List(Model::Pump1), "Fennick");
    ASSERT_TRUE(button->isEnabled());
    {
        // The runner must exist before the click, because the pump dialog opens and is answered
        // inside Click(). The block ends its life before the next runner is made.
        tolk::ScopedDialogRunner runner([](QDialog& shown) {
            auto& pump = dynamic_cast<PumpModelDialog&>(shown);
            EXPECT_EQ(pump.windowTitle(), "Halvor Fennick Binary HPLC Pump (1)");
            EXPECT_FALSE(pump.HeadSizeList()->isEnabled());
            EXPECT_EQ(pump.ModelList()->currentText(), "Fennick Binary HPLC Pump");
            EXPECT_EQ(pump.HeadSizeList()->currentText(), "100");
            // The head size list is disabled here and follows the model: 100 for the first model,
            // 225 after this choice.
            Choose(pump.ModelList(), "FennickPlus");
            EXPECT_EQ(pump.HeadSizeList()->currentText(), "225");
            return ClickOk(pump);
        });
        Click(button);
    }
    // The values are stored under the chosen instrument as soon as the pump dialog is accepted,
    // while the configuration dialog is still open.
    EXPECT_EQ(Number(Cfg("Fennick_1"), "HeadSize"), 225u);
    EXPECT_EQ(Text(Cfg("Fennick_1"), "ModelName"), "FennickPlus Binary HPLC Pump");

    // Cancel keeps only the 0 written when the dialog opened.
    Choose(dialog.List(Model::Pump1), "Tamber SN T-2");
    {
        tolk::ScopedDialogRunner runner([](QDialog& shown) {
            auto& pump = dynamic_cast<PumpModelDialog&>(shown);
            EXPECT_EQ(pump.windowTitle(), "Halvor Tamber Family Pump (1)");
            EXPECT_EQ(Entries(pump.ModelList()), (Texts{"Pallin Pump", "Pinnet Pump", "Tamber Pump",
                                                        "Delvorn", "Sallet", "Sallevo"}));
            EXPECT_EQ(pump.ModelList()->currentText(), "Pallin Pump");
            EXPECT_EQ(pump.HeadSizeList()->currentText(), "50");
            // Another model replaces the head sizes on offer: 50 was selected for "Pallin Pump",
            // while "Tamber Pump" offers 100 and 225.
            Choose(pump.ModelList(), "Tamber Pump");
            EXPECT_EQ(Entries(pump.HeadSizeList()), (Texts{"100", "225"}));
            return static_cast<int>(QDialog::Rejected);
        });
        Click(button);
    }
    EXPECT_EQ(Number(Cfg("Tamber_2"), "HeadSize"), 0u);
    EXPECT_FALSE(Stored(Cfg("Tamber_2"), "ModelName"));
}

TEST_F(SystemConfigDialogTest, ThePexinButtonStoresAllThreePumps) {
    // 500 is not among the head sizes offered, so pump B's list opens with no selection (index
    // -1).
    PutRegistry(Cfg("Pexin_1\\B"), "HeadSize", tolk::RegistryValue::FromDword(500));
    SystemConfigDialog dialog(kNoSearchDialog, 4);
    dialog.show();
    QPushButton* button = dialog.ModelButton(Model::LuskA);
    EXPECT_FALSE(button->isEnabled());
    Click(dialog.Box(Model::LuskA));
    ASSERT_TRUE(button->isEnabled());
    tolk::ScopedDialogRunner runner([](QDialog& shown) {
        auto& pexin = dynamic_cast<PexinModuleDialog&>(shown);
        EXPECT_EQ(pexin.windowTitle(), "Halvor Pexin");
        EXPECT_TRUE(pexin.HeadSizeList(0)->isEnabled());
        EXPECT_FALSE(pexin.HeadSizeList(1)->isEnabled());
        EXPECT_FALSE(pexin.ContributionList(2)->isEnabled());
        EXPECT_EQ(pexin.HeadSizeList(0)->currentText(), "100");
        EXPECT_EQ(pexin.HeadSizeList(1)->currentIndex(), -1);
        EXPECT_EQ(pexin.ContributionList(0)->currentText(), "None");
        // Index 2 is 225 in the head size list and "%B" in the contribution list, as the stored
        // values below confirm.
        pexin.HeadSizeList(0)->setCurrentIndex(2);
        pexin.ContributionList(0)->setCurrentIndex(2);
        return ClickOk(pexin);
    });
    Click(button);
    EXPECT_EQ(Number(Cfg("Pexin_1\\A"), "HeadSize"), 225u);
    EXPECT_EQ(Text(Cfg("Pexin_1\\A"), "Contributor"), "%B");
    // OK also writes the pumps whose lists are disabled: B's unlisted 500 becomes 100, and C gets
    // "None" as its contributor.
    EXPECT_EQ(Number(Cfg("Pexin_1\\B"), "HeadSize"), 100u);
    EXPECT_EQ(Text(Cfg("Pexin_1\\C"), "Contributor"), "None");
}

TEST_F(SystemConfigDialogTest, TheDialogRunsModallyAndOkCloses) {
    int scanned = 0;
    tolk::ScopedDialogRunner runner([&](QDialog& shown) {
        auto& dialog = dynamic_cast<SystemConfigDialog&>(shown);
        Click(dialog.ScanButton());
        ++scanned;
        return ClickOk(dialog);
    });
    EXPECT_TRUE(RunSystemConfigDialog(kNoSearchDialog, 1));
    // Proves that the callback ran exactly once. Had no dialog been opened, the steps inside it
    // would have been skipped silently.
    EXPECT_EQ(scanned, 1);
    // A fresh registry is a change: pump 1 takes the first instrument.
    EXPECT_EQ(Text(Cfg("Vordel_1\\Vordel1"), ""), "Tamber_1");
    EXPECT_EQ(messages, Texts{"Please RESET COMMUNICATIONS for changes to take effect."});
}

}  // namespace
