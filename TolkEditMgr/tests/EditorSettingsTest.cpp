// The editor settings of the dialog: the bottom row for the values of the
// System key and of the system type's key, the height with and without
// system controls, the Launch program found beside the html folder; the
// system menu with its profiles and the about box.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/EditorSettings.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/SystemMenu.h"
#include "TolkEditMgr/control/AboutDlg.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

// Held as a std::string so that subkey names can be appended with +.
inline const std::string kSystemKey = kEditorSystemKey;

// System controls that reserve `header` pixels and record what the dialog
// asks of them.
class PlacedControls : public EditorSystemControls {
public:
    explicit PlacedControls(int height) : header(height) {}
    void Load() override {}
    int Header() const override { return header; }
    FieldKind KindOf(unsigned int) const override { return FieldKind::None; }
    std::string FieldName(int) const override { return {}; }
    std::string FieldValue(int) const override { return {}; }
    void TakeStartValue(int, const std::optional<std::string>&) override {}
    void RecordChange(unsigned int) override {}
    bool ValidateControl(unsigned int, std::string&) override { return true; }
    void CreateControls() override { ++created; }
    void ShowControls(bool show) override { shown = show; }

    int header;
    int created = 0;
    // Empty until the dialog calls ShowControls, which tells "never asked" apart from "asked to
    // hide".
    std::optional<bool> shown;
};

class EditorSettingsTest : public EditorFixture {
protected:
    void TearDown() override {
        // The dialog was built on a reference to the method, so it goes first. Both go before the
        // base puts the editor hooks back.
        dialog.reset();
        method.reset();
        EditorFixture::TearDown();
    }
    // Builds a new method and dialog from the registry as it stands, so slots and settings must be
    // written before the call. The previous dialog is destroyed first, because it refers to the
    // method that is replaced next; references and widget pointers taken from it end here.
    MethodEditorDialog& Open() {
        dialog.reset();
        method = MakeMethod();
        dialog = std::make_unique<MethodEditorDialog>("Method1", *method, 7, 0, nullptr, nullptr);
        ShowActive(dialog.get());
        return *dialog;
    }
    QWidget* Control(unsigned int id) { return tolk::FindControl(dialog.get(), id); }
    QPushButton* Button(unsigned int id) { return dialog->Button(id); }
    // No System key, no system type.
    static void ForgetSettings() {
        tolk::RegistryKey instruments;
        // The fixture's SetUp creates this key, so it opens even before a test has stored a
        // setting.
        ASSERT_EQ(tolk::RegistryKey::Open(kInstrumentsRegistryKey, instruments),
                  tolk::RegistryStatus::Ok);
        // The result is not checked, since the System key may not exist yet. Deleting the tree
        // also removes the system types below it.
        instruments.DeleteSubKeyTree("Zolan\\System");
    }
    // A generic pump in slot 0 whose type names the system type "Prep".
    static void UseSystemType() {
        // Bit value 1 stands for slot 0. The type's SystemType text leads to the settings under
        // Types\Prep, and filling the slot makes this pump the one the next method is loaded with.
        PutGenericType("Gilt", 1, "Prep");
        FillSlot("Vordel1", "Gilt_1");
    }
    // The system controls of the next dialogs: `header` pixels high.
    PlacedControls*& UseSystemControls(int header) {
        // The hook hands the object over to its caller and keeps a bare pointer. That pointer is
        // replaced when a further dialog is made and must not be used once its dialog is gone. The
        // hook captures the test; the fixture's TearDown removes it.
        EditorHooks().makeSystemControls = [this, header](MethodEditorDialog&) {
            auto made = std::make_unique<PlacedControls>(header);
            controls = made.get();
            return made;
        };
        return controls;
    }
    // The texts and commands of the system menu after "Configuration...".
    std::vector<std::pair<std::string, int>> MenuItems() {
        std::vector<std::pair<std::string, int>> items;
        const QList<QAction*> actions = dialog->SystemMenu().actions();
        // Index 0 is the configuration item, which is left out. Separators are skipped because
        // they carry no command.
        for (int i = 1; i < actions.size(); ++i) {
            QAction* action = actions[i];
            if (action->isSeparator()) continue;
            items.emplace_back(action->text().toStdString(), action->data().toInt());
        }
        return items;
    }
    // Null when the menu holds no such command; the tests below use the result directly, for
    // commands they have just found in the item list.
    QAction* MenuItem(int command) {
        for (QAction* action : dialog->SystemMenu().actions()) {
            if (!action->isSeparator() && action->data().toInt() == command) return action;
        }
        return nullptr;
    }

    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<MethodEditorDialog> dialog;
    PlacedControls* controls = nullptr;
};

// Absent values leave Config shown and Modify hidden. Without a system type ShowMode 1 shows
// Modify and 2 does not. With a type the button's text becomes "Mode", or the type's label if
// there is one. In the last case the type's ShowMode 2 wins over the System key's 0, and its
// ShowConfig 3 hides Config.
TEST_F(EditorSettingsTest, TheSettingsDecideWhichButtonsTheBottomRowShows) {
    struct Case {
        const char* name;
        bool systemType;
        std::vector<std::pair<std::string, uint32_t>> systemNumbers;
        std::vector<std::pair<std::string, uint32_t>> typeNumbers;
        std::string typeLabel;
        bool modifyShown;
        std::string modifyText;
        bool configShown;
    };
    const Case cases[] = {
        {"no System key", false, {}, {}, "", false, "Modify", true},
        {"ShowMode 1 without type", false, {{"ShowMode", 1}}, {}, "", true, "Modify", true},
        {"ShowMode 2 without type", false, {{"ShowMode", 2}}, {}, "", false, "Modify", true},
        {"ShowConfig 0", false, {{"ShowConfig", 0}}, {}, "", false, "Modify", false},
        {"type, ShowMode 0", true, {}, {}, "", false, "Modify", true},
        {"type, ShowMode 1", true, {{"ShowMode", 1}}, {}, "", true, "Mode", true},
        {"type key overrides",
         true,
         {{"ShowMode", 0}},
         {{"ShowMode", 2}, {"ShowConfig", 3}},
         "Gradient",
         true,
         "Gradient",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and slot are reset in each round, so that no case depends on what an earlier
        // one stored.
        ForgetSettings();
        FillSlot("Vordel1", "Drevin_1");
        if (c.systemType) UseSystemType();
        for (const auto& [name, value] : c.systemNumbers) PutDword(kSystemKey, name, value);
        const std::string typeKey = kSystemKey + "\\Types\\Prep";
        for (const auto& [name, value] : c.typeNumbers) PutDword(typeKey, name, value);
        if (!c.typeLabel.empty()) PutText(typeKey, "Label", c.typeLabel);
        // Comes after the registry writes, because the new dialog takes its settings from there.
        Open();
        EXPECT_EQ(Button(MethodEditorDialog::kModify)->isVisible(), c.modifyShown);
        EXPECT_EQ(Button(MethodEditorDialog::kModify)->text().toStdString(), c.modifyText);
        EXPECT_EQ(Button(MethodEditorDialog::kConfig)->isVisible(), c.configShown);
    }
}

TEST_F(EditorSettingsTest, ModifyTakesTheConfigButtonsPlaceWhenOnlyItIsShown) {
    FillSlot("Vordel1", "Drevin_1");
    Open();
    // A copy of the rectangle, since the second Open destroys the button it was read from.
    const QRect configPlace = Button(MethodEditorDialog::kConfig)->geometry();
    PutDword(kSystemKey, "ShowConfig", 0);
    PutDword(kSystemKey, "ShowMode", 1);
    Open();
    EXPECT_FALSE(Button(MethodEditorDialog::kConfig)->isVisible());
    ASSERT_TRUE(Button(MethodEditorDialog::kModify)->isVisible());
    EXPECT_EQ(Button(MethodEditorDialog::kModify)->text(), "Modify");
    // Just the corner is compared; the two buttons may differ in size.
    EXPECT_EQ(Button(MethodEditorDialog::kModify)->geometry().topLeft(), configPlace.topLeft());
}

// The Tamber pump's mobile-phase page, shown first, numbers its sparge
// boxes 483-486, as the dialog numbers Config and Modify: the settings reach
// the buttons and leave the boxes alone.
TEST_F(EditorSettingsTest, APagesControlsNumberedAsTheButtonsAreLeftAlone) {
    FillSlot("Vordel1", "Tamber_1");
    PutDword(kSystemKey, "ShowConfig", 0);
    PutDword(kSystemKey, "ShowMode", 1);
    Open();
    EXPECT_FALSE(Button(MethodEditorDialog::kConfig)->isVisible());
    EXPECT_TRUE(Button(MethodEditorDialog::kModify)->isVisible());
    EXPECT_EQ(Button(MethodEditorDialog::kModify)->text(), "Modify");
    const std::vector<EditorPage*> pages = dialog->PagesOf(0);
    ASSERT_FALSE(pages.empty());
    for (unsigned int id : {483u, 484u}) {
        // The search starts at the page and not at the dialog, where the same number also belongs
        // to a button. The cast gives null for anything but a check box, so the assertion also
        // proves that the right control was found.
        auto* box = qobject_cast<QCheckBox*>(tolk::FindControl(pages.front(), id));
        ASSERT_TRUE(box) << id;
        EXPECT_TRUE(box->isVisible()) << id;
        EXPECT_NE(box->text(), "Modify") << id;
    }
}

// The controls reserve 40 pixels from the start, yet a pump without a system type leaves the area
// at height 0 and the controls hidden and uncreated. With the type the height is first + 40, and a
// further dialog has first + 40 again, not first + 80.
TEST_F(EditorSettingsTest, OnlyASystemTypeMakesTheDialogGrowByTheSystemControls) {
    UseSystemControls(40);
    FillSlot("Vordel1", "Drevin_1");
    const int first = Open().height();
    EXPECT_EQ(controls->shown, std::optional<bool>(false));
    EXPECT_EQ(controls->created, 0);
    EXPECT_EQ(dialog->SystemControlsArea()->height(), 0);
    EXPECT_EQ(Open().height(), first);

    UseSystemType();
    Open();
    EXPECT_EQ(dialog->height(), first + 40);
    EXPECT_EQ(dialog->SystemControlsArea()->height(), 40);
    // Each dialog gets its own PlacedControls, so the count covers this dialog alone.
    EXPECT_EQ(controls->created, 1);
    EXPECT_EQ(controls->shown, std::optional<bool>(true));
    // Each dialog starts from the first one's height: no growth adds up.
    EXPECT_EQ(Open().height(), first + 40);
}

TEST_F(EditorSettingsTest, TheLaunchProgramIsFoundInTheBinFolderBesideTheHtmlFolder) {
    const std::string installation = HomePath("inst");
    std::filesystem::create_directories(installation + "/bin");
    std::filesystem::create_directories(installation + "/HTML");
    // The scripts are created without execute permission; the lookup finds them all the same.
    std::ofstream(installation + "/bin/edit.sh") << "#!/bin/sh\n";
    std::ofstream(installation + "/direct.sh") << "#!/bin/sh\n";
    struct Case {
        std::string launch;
        std::string root;
        std::string found;
    };
    // The bin folder is found beside HTML even when the root lies one level deeper, as in
    // HTML/Zolan. If the root has no html folder in its path, or the file is missing, the name
    // comes back as given. A full path needs no root.
    const Case cases[] = {
        {"", installation + "/HTML", ""},
        {"edit.sh", installation + "/HTML", installation + "/bin/edit.sh"},
        {"edit.sh", installation + "/HTML/Zolan", installation + "/bin/edit.sh"},
        {"edit.sh", installation + "/web", "edit.sh"},
        {"missing.sh", installation + "/HTML", "missing.sh"},
        {installation + "/direct.sh", "", installation + "/direct.sh"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLaunchProgram(c.launch, c.root), c.found) << c.launch << " in " << c.root;
    }

    PutText(InstrumentKey(""), "HTMLDirectory", installation + "/HTML");
    PutText(kSystemKey, "Launch", "edit.sh");
    FillSlot("Vordel1", "Drevin_1");
    // The same lookup once more, now with program name and html folder taken from the registry by
    // the dialog.
    EXPECT_EQ(Open().LaunchProgram(), installation + "/bin/edit.sh");
    // Reading the settings wrote nothing.
    EXPECT_FALSE(StoredValue(kSystemKey, "ShowConfig"));
    EXPECT_FALSE(StoredValue(kSystemKey, "Label"));
}

// A text stands at the first system with a given signature, and repeats stay empty: X, X, Y, Y
// fills places A and C. A signature naming a single module gets "only" after it. With one distinct
// signature there is nothing to choose, so all four texts are empty.
TEST(ProfileMenuTexts, OneItemPerDistinctSystemSignature) {
    struct Case {
        std::array<std::string, 4> signatures;
        int distinct;
        ProfileMenuTexts texts;
    };
    const Case cases[] = {
        {{"X", "X", "Y", "Y"}, 2, {"Profile A: X only", "", "Profile C: Y only", ""}},
        {{"Drevin", "Drevin,Rivok", "Drevin", "Tamber,Pexin,Pexin"},
         3,
         {"Profile A: Drevin only", "Profile B: Drevin,Rivok", "",
          "Profile D: Tamber,Pexin,Pexin"}},
        {{"Drevin", "Drevin", "Drevin", "Drevin"}, 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeProfileMenuTexts(c.signatures, c.distinct), c.texts);
    }
    // Commands count from 497, so 499 is index 2. 498 falls on an empty text, 501 lies past the
    // four places and 459 lies before them; these give -1.
    const ProfileMenuTexts texts = cases[0].texts;
    EXPECT_EQ(ProfileOfCommand(texts, 497), 0);
    EXPECT_EQ(ProfileOfCommand(texts, 499), 2);
    EXPECT_EQ(ProfileOfCommand(texts, 498), -1);
    EXPECT_EQ(ProfileOfCommand(texts, 501), -1);
    EXPECT_EQ(ProfileOfCommand(texts, 459), -1);
}

TEST_F(EditorSettingsTest, FourSystemsOfTwoLayoutsOfferTwoProfilesThatSelectTheirSystem) {
    PutDword("Software\\Dunmere\\Vozodo", "MultiPumps", 4);
    // The keys are written directly because four configurations are needed. Systems 1 and 2 hold
    // just Drevin, 3 and 4 also Rivok, so the first systems of the two layouts are 1 and 3, hence
    // profiles A and C.
    for (int system = 1; system <= 4; ++system) {
        const std::string key = kCfg + "\\Vordel_" + std::to_string(system);
        PutText(key + "\\Vordel1", "", "Drevin_1");
        if (system >= 3) PutText(key + "\\Rivok", "", "Rivok_1");
    }
    Open();
    using Items = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(MenuItems(), (Items{{"Profile A: Drevin only", 497},
                                  {"Profile C: Drevin,Rivok", 499},
                                  {"About Tolkware...", 459}}));
    EXPECT_TRUE(MenuItem(497)->isChecked());
    EXPECT_FALSE(MenuItem(499)->isChecked());
    EXPECT_FALSE(Control(514)->isVisible());

    // 499 - 497 = 2 is the profile's index, and configurations are numbered from 1, which gives
    // "Vordel_3". Control 514, hidden under the first layout, appears with this one.
    dialog->OnSysCommand(499);
    EXPECT_EQ(dialog->Profile(), 2);
    EXPECT_EQ(dialog->SystemConfiguration(), "Vordel_3");
    EXPECT_TRUE(Control(514)->isVisible());
    EXPECT_TRUE(MenuItem(499)->isChecked());
    EXPECT_FALSE(MenuItem(497)->isChecked());

    // A command whose item the menu does not hold changes nothing.
    dialog->OnSysCommand(498);
    EXPECT_EQ(dialog->Profile(), 2);
}

// The two systems differ in layout, but with MultiPumps at 2 no profile items are offered. Command
// 498 then has no item, and the profile stays 0.
TEST_F(EditorSettingsTest, FewerThanFourSystemsGiveOnlyTheAboutItem) {
    PutDword("Software\\Dunmere\\Vozodo", "MultiPumps", 2);
    PutText(kCfg + "\\Vordel_2\\Vordel1", "", "Drevin_1");
    PutText(kCfg + "\\Vordel_2\\Rivok", "", "Rivok_1");
    FillSlot("Vordel1", "Drevin_1");
    Open();
    using Items = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(MenuItems(), (Items{{"About Tolkware...", 459}}));
    dialog->OnSysCommand(498);
    EXPECT_EQ(dialog->Profile(), 0);
}

TEST_F(EditorSettingsTest, AboutShowsTheAboutBoxWithTheProductsVersion) {
    FillSlot("Vordel1", "Drevin_1");
    Open();
    std::string version;
    // Has to be in place before the command opens the box. The text is copied while the box
    // exists, and the cast leaves the version empty if some other dialog comes up.
    const tolk::ScopedDialogRunner runner([&](QDialog& shown) {
        if (auto* about = dynamic_cast<CAboutDlg*>(&shown)) {
            version = about->Version()->text().toStdString();
        }
        return 1;
    });
    dialog->OnSysCommand(459);
    EXPECT_EQ(version, tolk::LoadEditorString(CAboutDlg::kVersionString));
    // Without this check a string that failed to load would pass, since two empty texts are equal.
    EXPECT_FALSE(version.empty());
}

}  // namespace
}  // namespace editor_testing
