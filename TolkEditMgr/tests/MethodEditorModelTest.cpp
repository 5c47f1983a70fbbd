// What the editor dialog does, without its window: the run-time range, the
// switches between modules with validation, the 200-ms guard of the pump
// buttons, OK and Cancel, Config, a choice of a system control, the title.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "TolkEditMgr/MethodEditorModel.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

using namespace std::chrono_literals;

// Runs the editor model against a fake window, a fake generic pump page and fake system controls,
// so that slot switches, validation, OK, Cancel and Config can be checked without a widget. The
// model calls the fakes, which record the calls and answer from plain fields; a test sets such a
// field, calls the model and compares the records. Slots are filled before Open, which builds the
// model on the configuration. The view outlives a second Open in the same test, so its records go
// on growing unless the test clears them.
class FakeGenericPage : public GenericPumpPage {
public:
    QWidget* Window() override { return nullptr; }
    void EditSlot(int slot, int, const std::string&) override { edited.push_back(slot); }
    bool SaveSlot(int slot, float runTime, EditorSystemControls* controls) override {
        // Recorded before the result is known, so a refused save is in the list too.
        saved.push_back(slot);
        savedRunTime = runTime;
        savedControls = controls;
        // The default of -1 matches no slot, so saving succeeds until a test names the slot that
        // fails.
        return slot != failingSlot;
    }
    void HideSlot(int slot) override { hidden.push_back(slot); }
    std::string GetFirstSlotXml() override { return firstSlotXml; }
    void Cancel() override { ++cancelled; }

    std::vector<int> edited, saved, hidden;
    float savedRunTime = 0;
    EditorSystemControls* savedControls = nullptr;
    int failingSlot = -1;
    int cancelled = 0;
    std::string firstSlotXml;
};

class FakeSystemControls : public EditorSystemControls {
public:
    void Load() override { ++loaded; }
    int Header() const override { return header; }
    void CreateControls() override {}
    void ShowControls(bool) override {}
    FieldKind KindOf(unsigned int id) const override {
        // One id is a choice, one an edit field and the rest no field, enough to test that only a
        // choice starts the tour of the generic slots.
        return id == 517 ? FieldKind::Choice : id == 518 ? FieldKind::Edit : FieldKind::None;
    }
    std::string FieldName(int index) const override {
        // Only indexes 0 and 1 have names, and the tests expect exactly two start values from the
        // model.
        return index == 0 ? "Mode" : index == 1 ? "Volume" : "";
    }
    std::string FieldValue(int) const override { return {}; }
    void TakeStartValue(int index, const std::optional<std::string>& text) override {
        // An absent value is kept as nullopt, distinct from an empty text, so a test can tell a
        // missing element from an empty one.
        started[index] = text;
    }
    void RecordChange(unsigned int id) override { changed.push_back(id); }
    bool ValidateControl(unsigned int, std::string&) override { return true; }

    int loaded = 0;
    int header = 0;
    std::map<int, std::optional<std::string>> started;
    std::vector<unsigned int> changed;
};

// The window as the model sees it: the run-time field holds `field`.
class FakeView : public MethodEditorView {
public:
    bool HasWindow() const override { return true; }
    void ExchangeRunTime(bool save, float& runTime) override {
        // With save set, the value goes from the field to the model; otherwise from the model to
        // the field. Setting `field` is therefore how a test types a run time.
        if (save) {
            runTime = field;
        } else {
            field = runTime;
        }
    }
    void CheckRunTimeField() override { ++fieldChecks; }
    void CheckButton(int slot) override { checked = slot; }
    void EnablePumpButtons(bool enable) override { pumpButtonsEnabled = enable; }
    void ShowSlotButtons(const EditorSlots&) override { ++builds; }
    // Without a sheet there is no active page, whatever `activePage` still holds from the last
    // one.
    int ActivePage() const override { return sheetSlot >= 0 ? activePage : -1; }
    void RemoveSheet() override { sheetSlot = -1; }
    void DeletePages(int) override {}
    void ShowPages(int slot, int, int active) override {
        sheetSlot = slot;
        // The page the model asks for becomes the active one, which lets a test see whether a
        // slot's last page was remembered.
        activePage = active;
        shown.push_back(slot);
    }
    bool CompletePages(int slot) override { return slot != failingSlot; }
    GenericPumpPage* GetGenericPumpPage(bool create) override {
        // The page is made on the first request with create set; before that, a plain query
        // returns null.
        if (create && !generic) {
            generic = std::make_unique<FakeGenericPage>();
            // The text is copied only when the page is made, so a test must set `genericXml`
            // before the Open that creates it.
            generic->firstSlotXml = genericXml;
        }
        // The -100 marks a request for the generic page among the slot numbers in `shown`.
        if (create) shown.push_back(-100);
        return generic.get();
    }
    void DeleteGenericPumpPage() override { generic.reset(); }
    EditorSystemControls* SystemControls() override { return &controls; }
    void ShowCaption(const std::string& text) override { caption = text; }
    void EnableOwner(bool enable) override { ownerEnabled = enable; }
    void EndEdit(bool ok) override { ends.push_back(ok); }
    bool RunSystemConfiguration(int, int) override {
        ++configurationRuns;
        // True stands for OK in the configuration dialog and false for leaving it without a
        // change.
        return configurationAnswer;
    }
    void ApplySettings() override { ++settingsApplied; }
    void ReconcileMethod() override { ++reconciled; }

    float field = 10;
    int fieldChecks = 0;
    int checked = -1;
    bool pumpButtonsEnabled = true;
    int builds = 0;
    int sheetSlot = -1;
    int activePage = 0;
    std::vector<int> shown;
    int failingSlot = -1;
    std::unique_ptr<FakeGenericPage> generic;
    std::string genericXml;
    FakeSystemControls controls;
    std::string caption;
    bool ownerEnabled = false;
    std::vector<bool> ends;
    int configurationRuns = 0;
    bool configurationAnswer = true;
    int settingsApplied = 0;
    int reconciled = 0;
};

class MethodEditorModelTest : public EditorFixture {
protected:
    void Open(const std::string& name = "Method1") {
        method = MakeMethod();
        model = std::make_unique<MethodEditorModel>(view, *method, name, 0);
        // Initialize does the first build and shows the first module, so a test starts with one
        // build and one load of the run time already recorded.
        model->Initialize();
    }
    void TearDown() override {
        // The model was built on a reference to the method, so it is destroyed first.
        model.reset();
        method.reset();
        EditorFixture::TearDown();
    }

    FakeView view;
    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<MethodEditorModel> model;
};

TEST_F(MethodEditorModelTest, TheRunTimeRangeIsCheckedAsADouble) {
    Open();
    struct Case {
        float runTime;
        bool valid;
    } cases[] = {{0.1f, true}, {999.99f, true}, {0.09f, false}, {1000.0f, false}};
    // Both ends belong to the range. As doubles, 0.1f is about 0.1000000015 and 999.99f about
    // 999.98999, and both must pass; 0.09 and 1000 must not.
    for (const Case& c : cases) {
        boxes.clear();
        view.field = c.runTime;
        EXPECT_EQ(model->Validate(), c.valid) << c.runTime;
        EXPECT_EQ(Shown(kRunTimeRangeMessage, "Error"), !c.valid) << c.runTime;
        // A refused value brings exactly one box, so the range message is neither repeated nor
        // joined by another.
        EXPECT_EQ(boxes.size(), c.valid ? 0u : 1u) << c.runTime;
    }
}

TEST_F(MethodEditorModelTest, AMethodSavedWithTheLongestRunTimeValidatesAgainstItsSchema) {
    Open();
    view.field = 999.99f;
    ASSERT_TRUE(model->Validate());
    // Validate also takes the field's value into the method; it differs from the default 10, so
    // the method now counts as modified.
    EXPECT_EQ(model->IsModified(), 1);
    const std::string xml = model->GetMethodXml();
    EXPECT_NE(xml.find("<RunTime>999.99</RunTime>"), std::string::npos) << xml;
    // A fresh method reads the text back, so the test fails if the longest run time is written in
    // a form that loading rejects.
    ZolanMethod reloaded("Vordel_1", nullptr);
    CComBSTR text(xml.c_str());
    EXPECT_TRUE(reloaded.Initialize(text));
    EXPECT_FLOAT_EQ(static_cast<float>(reloaded.RunTime), 999.99f);
}

TEST_F(MethodEditorModelTest, AFailedValidationRefusesASwitchToAPumpButNotToThePexinModule) {
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Pexin", "Pexin_1");
    PutDword(kCfg + "\\Pexin_1\\A", "Enable", 1);
    Open();
    ASSERT_EQ(view.shown, std::vector<int>{0});
    // From here on the run time is out of range, and each validation fails until the end of the
    // test.
    view.field = 0;

    EXPECT_FALSE(model->SelectSlot(1));
    EXPECT_TRUE(Shown(kRunTimeRangeMessage, "Error"));
    EXPECT_TRUE(model->SwitchRefused());
    // After a refusal the current slot is already the requested one, while the checked button and
    // the sheet stay with slot 0. This split state is what SwitchRefused reports.
    EXPECT_EQ(model->CurrentSlot(), 1);
    EXPECT_EQ(view.checked, 0);
    EXPECT_EQ(view.sheetSlot, 0);  // the previous module stays
    // The second click on the refused slot takes the switch back.
    EXPECT_FALSE(model->SelectSlot(1));
    EXPECT_EQ(model->CurrentSlot(), 0);
    EXPECT_FALSE(model->SwitchRefused());

    // The field still holds 0, yet this switch goes through, and the previous slot becomes 0.
    EXPECT_TRUE(model->SelectSlot(kPexinButtonPosition));
    EXPECT_EQ(view.sheetSlot, kPexinButtonPosition);
    EXPECT_EQ(view.checked, kPexinButtonPosition);
    EXPECT_EQ(model->PreviousSlot(), 0);
}

TEST_F(MethodEditorModelTest, AFailingPageKeepsItsModuleAndEachSlotKeepsItsActivePage) {
    FillSlot("Vordel2", "Tamber_2");
    Open();
    // Page 2 is now the active page of slot 0, to be remembered when the slot is left.
    view.activePage = 2;
    ASSERT_TRUE(model->SelectSlot(1));
    // Slot 1 has not been shown before, so it starts on its first page instead of taking over page
    // 2.
    EXPECT_EQ(view.activePage, 0);
    // The failing page belongs to the slot being left, since it is the one that must be completed
    // before a switch.
    view.failingSlot = 1;
    EXPECT_FALSE(model->SelectSlot(0));
    EXPECT_EQ(view.sheetSlot, 1);
    EXPECT_TRUE(boxes.empty());  // the page explains itself
    view.failingSlot = -1;
    EXPECT_FALSE(model->SelectSlot(0));  // the second click takes it back
    EXPECT_EQ(model->CurrentSlot(), 1);
    // Only now, with the refusal taken back, does a click on slot 0 really switch, and page 2
    // returns.
    EXPECT_TRUE(model->SelectSlot(0));
    EXPECT_EQ(view.activePage, 2);
}

TEST_F(MethodEditorModelTest, TwoClicksOnAPumpButtonWithin200MsActOnce) {
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Vordel3", "Fennick_3");
    Open();
    model->OnPumpButton(1);
    EXPECT_TRUE(model->Busy());
    EXPECT_FALSE(view.pumpButtonsEnabled);
    // One millisecond short of the guard's end, so the next click must still be ignored.
    Clock().Advance(199ms);
    ProcessEvents();
    model->OnPumpButton(2);
    EXPECT_EQ(model->CurrentSlot(), 1);
    EXPECT_TRUE(model->Slots()[1].visited);
    // Slot 2 was not visited, so the click was dropped.
    EXPECT_FALSE(model->Slots()[2].visited);
    Clock().Advance(1ms);
    // The fake clock only moves the time; the end of the guard takes effect once events are
    // processed.
    ProcessEvents();
    EXPECT_FALSE(model->Busy());
    EXPECT_TRUE(view.pumpButtonsEnabled);
    model->OnPumpButton(2);
    EXPECT_EQ(model->CurrentSlot(), 2);
}

TEST_F(MethodEditorModelTest, OkAndCancelEnableTheOwnerFirstAndReportTheirEnd) {
    Open();
    view.field = 0;
    model->OnOK();
    EXPECT_TRUE(view.ownerEnabled);
    EXPECT_TRUE(view.ends.empty());
    // The refused OK leaves the modified value at 1 although nothing ended; Cancel then sets it
    // back to 0.
    EXPECT_EQ(model->IsModified(), 1);
    model->OnCancel();
    EXPECT_EQ(view.ends, std::vector<bool>{false});
    EXPECT_EQ(model->IsModified(), 0);

    // The end recorded by Cancel is removed, so that the list shows only what the second OK
    // reports.
    view.ends.clear();
    view.field = 5;
    model->OnOK();
    EXPECT_EQ(view.ends, std::vector<bool>{true});
    EXPECT_EQ(model->IsModified(), 1);
}

TEST_F(MethodEditorModelTest, OkShowsTheUnvisitedGenericPumpsAndValidatesTheShownOneOnly) {
    FillSlot("Vordel1", "Orbel_1");
    FillSlot("Vordel2", "Orbel_2");
    PutGenericType("Orbel", 0x3);
    Open();
    ASSERT_TRUE(view.generic);
    view.generic->failingSlot = 1;  // not shown: its failure does not count
    // Drops the edit of slot 0 made by Open, leaving only what OK itself shows.
    view.generic->edited.clear();
    // Slot 0 is shown and saves well, then OK shows slot 1, which has not been visited. Saving
    // slot 1 fails, so the edit does not end.
    model->OnOK();
    EXPECT_EQ(view.generic->edited, std::vector<int>{1});
    EXPECT_TRUE(view.ends.empty());                   // now slot 1 is shown and fails
    EXPECT_EQ(view.generic->savedControls, nullptr);  // no header
    view.generic->failingSlot = -1;
    // Both slots have been visited and the shown one now saves, so this OK ends the edit.
    model->OnOK();
    EXPECT_EQ(view.ends, std::vector<bool>{true});
}

TEST_F(MethodEditorModelTest, TheRunTimeStartsFromSlotZerosOutsideEditorOrTheMethod) {
    Open();
    EXPECT_FLOAT_EQ(view.field, 10.0f);  // the default method's
    // Without an outside editor in slot 0 the fields show their defaults.
    ASSERT_EQ(view.controls.started.size(), 2u);
    EXPECT_EQ(view.controls.started[0], std::nullopt);
    EXPECT_EQ(view.controls.started[1], std::nullopt);

    FillSlot("Vordel1", "Orbel_1");
    PutGenericType("Orbel", 0x1);
    // The text has a Mode but no Volume, so the first field gets a start value and the second gets
    // none.
    view.genericXml = "<OrbelMethod><RunTime>12.50</RunTime><Mode>Fast</Mode></OrbelMethod>";
    Open();
    // The outside editor's 12.50 wins over the method's own 10.
    EXPECT_FLOAT_EQ(view.field, 12.5f);
    EXPECT_EQ(view.controls.started[0], std::optional<std::string>("Fast"));
    EXPECT_EQ(view.controls.started[1], std::nullopt);  // its element is missing
}

TEST_F(MethodEditorModelTest, AChoiceVisitsEveryUnvisitedGenericSlotOnceAndEndsOnSlotZero) {
    FillSlot("Vordel1", "Orbel_1");
    FillSlot("Vordel2", "Orbel_2");
    FillSlot("Vordel3", "Drevin_1");
    PutGenericType("Orbel", 0x3);
    PutText(kCfg + "\\Orbel_1", "Name", "Left pump");
    Open();
    ASSERT_TRUE(view.generic);
    view.generic->edited.clear();
    // With a header other than 0 the model hands the system controls to SaveSlot; with 0 it passes
    // null, as the OK test above expects.
    view.controls.header = 20;

    model->OnChoiceChanged(517);
    EXPECT_EQ(view.controls.changed, std::vector<unsigned int>{517});
    // Slot 1 is the one not yet visited, so it is edited first, and slot 0 follows because the
    // tour ends there. Slot 2 holds no generic pump and does not appear.
    EXPECT_EQ(view.generic->edited, (std::vector<int>{1, 0}));
    EXPECT_TRUE(model->Slots()[0].visited);
    EXPECT_TRUE(model->Slots()[1].visited);
    EXPECT_EQ(model->CurrentSlot(), 0);
    EXPECT_EQ(view.checked, 0);
    // The caption comes from the Name value stored for the module, not from its key Orbel_1.
    EXPECT_EQ(view.caption, "Left pump");
    EXPECT_EQ(view.generic->savedControls, &view.controls);

    view.generic->edited.clear();
    model->OnChoiceChanged(517);
    // No generic slot is left unvisited, so a second choice only edits slot 0 again.
    EXPECT_EQ(view.generic->edited, std::vector<int>{0});
    model->OnChoiceChanged(518);  // an edit field is no choice
    // The two entries come from the two choices; the edit field added none.
    EXPECT_EQ(view.controls.changed.size(), 2u);
}

TEST_F(MethodEditorModelTest, ConfigValidatesRunsTheConfigurationAndRebuildsOnOk) {
    Open();
    ASSERT_EQ(view.builds, 1);
    EXPECT_EQ(view.settingsApplied, 1);
    // Choosing a profile builds once more, and leaves a profile other than 0 for Config to reset.
    model->SelectProfile(2);
    EXPECT_EQ(view.builds, 2);
    model->OnConfig();
    EXPECT_EQ(view.configurationRuns, 1);
    EXPECT_EQ(model->Profile(), 0);
    EXPECT_EQ(view.builds, 3);
    // The method is reconciled at each of the three builds, unlike the settings, which are applied
    // once.
    EXPECT_EQ(view.reconciled, 3);
    EXPECT_EQ(view.settingsApplied, 1);  // only after the first build

    view.configurationAnswer = false;
    // The menu command runs the same configuration as the button; with the answer false it must
    // not rebuild, so the count stays at 3.
    model->OnSystemCommand(420);
    EXPECT_EQ(view.configurationRuns, 2);
    EXPECT_EQ(view.builds, 3);
}

TEST_F(MethodEditorModelTest, TheRunTimeFieldIsCheckedOnLeavingUnlessCancelWasPressed) {
    Open();
    model->OnRunTimeFieldLeft();
    EXPECT_EQ(view.fieldChecks, 1);
    // The press is reported before the field is left, as with a real mouse, where the button takes
    // the focus on the press.
    model->OnCancelPressed();
    model->OnRunTimeFieldLeft();
    EXPECT_EQ(view.fieldChecks, 1);
    // The press ended outside Cancel: no click, the check is back.
    model->OnCancelReleasedOutside();
    model->OnRunTimeFieldLeft();
    EXPECT_EQ(view.fieldChecks, 2);
}

// A null pointer stands for a missing modified attribute. An empty name always means a new method
// and gets the title name MethodVordel. "Untitled" or a name containing "default" means new only
// while the attribute is missing or false, so "Untitled" with "true" is an existing method.
TEST(MethodEditorTitleTest, TheTitleAndTheNewMethodFollowTheNameAndTheModifiedAttribute) {
    const std::string yes = "true", no = "false";
    struct Case {
        const char* name;
        const std::string* modified;
        const char* title;
        bool newMethod;
    } cases[] = {
        {"", nullptr, "Modify Instrument Method (MethodVordel)", true},
        {"", &yes, "Modify Instrument Method (MethodVordel)", true},
        {"Untitled", nullptr, "Modify Instrument Method (Untitled)", true},
        {"my default.vordel", &no, "Modify Instrument Method (my default.vordel)", true},
        {"Untitled", &yes, "Modify Instrument Method (Untitled)", false},
        {"Gradient 4", nullptr, "Modify Instrument Method (Gradient 4)", false},
    };
    for (const Case& c : cases) {
        const MethodEditorTitle title = MakeMethodEditorTitle(c.name, c.modified);
        EXPECT_EQ(title.title, c.title) << c.name;
        EXPECT_EQ(title.newMethod, c.newMethod) << c.name;
    }
}

}  // namespace
}  // namespace editor_testing
