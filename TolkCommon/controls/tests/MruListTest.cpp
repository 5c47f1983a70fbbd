#include "TolkCommon/controls/MruList.h"

#include <QDialog>
#include <string>
#include <vector>

#include "Platform/registry/RegistryKey.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/DialogTextEdit.h"
#include "TolkCommon/controls/EditMruListDlg.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkCommon/tests/FakeDialogControls.h"

namespace {

using Entries = std::vector<std::string>;

const std::string kMruListKey = "Software\\Halvor\\Instruments\\Zolan\\Solvents";

// Two solvent combos of one page sharing the list "Solvents" of "Zolan",
// which holds Water, Methanol and Hexane.
class MruListTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        tolk::RegistryKey key;
        ASSERT_EQ(tolk::RegistryKey::Create(kMruListKey, key), tolk::RegistryStatus::Ok);
        const Entries names{"Water", "Methanol", "Hexane"};
        for (size_t i = 0; i < names.size(); ++i)
            key.SetValue(std::to_string(i + 1), tolk::RegistryValue::FromString(names[i]));
        first.Attach(&firstBox);
        second.Attach(&secondBox);
        collection.AddTail(&first);
        collection.AddTail(&second);
        collection.GetRegistrySolvents("Zolan", "Solvents");
        m_previousHook = tolk::SetMessageBoxHook(
            [this](tolk::MessageBoxRequest& box) { boxes.push_back(box.text); });
    }
    void TearDown() override {
        tolk::SetMessageBoxHook(m_previousHook);
        QtWidgetTest::TearDown();
    }

    static Entries Stored() {
        RegistryList stored;
        stored.Load("Zolan", "Solvents");
        return stored.Entries();
    }

    FakeComboBox firstBox;
    FakeComboBox secondBox;
    MruList first;
    MruList second;
    MruListCollection collection;
    std::vector<std::string> boxes;

private:
    tolk::MessageBoxHook m_previousHook;
};

TEST_F(MruListTest, TheCollectionFillsEveryMemberFromOneList) {
    EXPECT_EQ(first.List(), second.List());
    EXPECT_EQ(firstBox.items, (Entries{"Water", "Methanol", "Hexane"}));
    EXPECT_EQ(secondBox.items, firstBox.items);
}

TEST_F(MruListTest, ChosenNamesMoveToTheHeadAndNewOnesRefill) {
    // Choosing a known name again reorders the list, not the combo.
    first.UpdateComboList("Hexane");
    EXPECT_EQ(first.List()->Entries(), (Entries{"Hexane", "Water", "Methanol"}));
    EXPECT_EQ(firstBox.resetCount, 1);  // only the filling by the collection

    // A new name refills the combo and keeps what the user typed.
    firstBox.text = "  Ethanol ";
    first.UpdateComboList(firstBox.text);
    EXPECT_EQ(firstBox.items, (Entries{"Ethanol", "Hexane", "Water", "Methanol"}));
    EXPECT_EQ(firstBox.text, "  Ethanol ");
    EXPECT_EQ(firstBox.resetCount, 2);

    for (const char* ignored : {"A", "B2", "", "   ", "D"}) first.UpdateComboList(ignored);
    first.UpdateComboList("a");  // channel names match exactly
    EXPECT_EQ(first.List()->Entries(), (Entries{"a", "Ethanol", "Hexane", "Water", "Methanol"}));

    firstBox.hasWindow = false;
    first.UpdateComboList("Toluene");
    EXPECT_EQ(first.List()->GetCount(), 5);
}

TEST_F(MruListTest, UpdateComboListsPutsTheLastMembersTextFirst) {
    firstBox.text = "Ethanol";
    secondBox.text = "Water";
    collection.UpdateComboLists();
    collection.UpdateRegistrySolvents();
    EXPECT_EQ(Stored(), (Entries{"Water", "Ethanol", "Methanol", "Hexane"}));
}

// The collection's editor gets no list: nothing limits the lines it takes
// except the list itself. Each combo keeps its choice by prefix, or takes
// the first entry once its choice is gone.
TEST_F(MruListTest, EditingTheSharedListReselectsEachCombosChoice) {
    firstBox.SetCurrentSelection(1);   // Methanol
    secondBox.SetCurrentSelection(2);  // Hexane
    collection.SetDlgTitle("Edit Column Name List:");
    std::string title;
    std::string shown;
    tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& editor = static_cast<EditMruListDlg&>(dialog);
        title = editor.windowTitle().toStdString();
        shown = editor.Edit()->toPlainText().toStdString();
        editor.Edit()->setPlainText("Water\n\nMethanol-Water 50:50\nEthanol\n");
        editor.accept();
        return editor.result();
    });
    collection.EditMruList();

    EXPECT_EQ(title, "Edit Column Name List:");
    EXPECT_EQ(shown, "Water\nMethanol\nHexane\n");
    const Entries edited{"Water", "Methanol-Water 50:50", "Ethanol"};
    EXPECT_EQ(firstBox.items, edited);
    EXPECT_EQ(secondBox.items, edited);
    EXPECT_EQ(firstBox.text, "Methanol-Water 50:50");  // begins with "Methanol"
    EXPECT_EQ(secondBox.selection, 0);                 // Hexane is gone
    EXPECT_EQ(Stored(), edited);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MruListTest, CancelledEditsChangeNothing) {
    tolk::ScopedDialogRunner runner([](QDialog&) { return int{QDialog::Rejected}; });
    collection.EditMruList();
    first.List()->EditMruList();
    EXPECT_EQ(Stored(), (Entries{"Water", "Methanol", "Hexane"}));
    EXPECT_EQ(firstBox.resetCount, 1);
}

// The list's own editor checks the count: 1001 lines are refused with
// string 136 and the dialog stays open for the user to shorten the text.
TEST_F(MruListTest, TheListsOwnEditorRefusesTooManyLines) {
    std::string tooMany;
    for (int n = 1; n <= 1001; ++n) tooMany += "S" + std::to_string(n) + "\n";
    bool stayedOpen = false;
    tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& editor = static_cast<EditMruListDlg&>(dialog);
        editor.Edit()->setPlainText(QString::fromStdString(tooMany));
        editor.accept();
        stayedOpen = editor.isVisible() && editor.result() != QDialog::Accepted;
        editor.Edit()->setPlainText("Heptane\nWater\n");
        editor.accept();
        return editor.result();
    });
    first.List()->EditMruList();

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes, Entries{"The list can hold at most 1000 entries. Please remove some lines."});
    EXPECT_EQ(Stored(), (Entries{"Heptane", "Water"}));
}

}  // namespace
