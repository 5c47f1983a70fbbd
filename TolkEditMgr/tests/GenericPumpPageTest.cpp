// The generic pump page in an editor dialog offscreen, with the small test
// editor registered in process for two generic pumps (slots 0 and 2): what
// each editor is handed, what saving stores, the editors' size, Cancel, and
// with two system controls the start values from slot 0's method and a
// choice that visits the other generic slot.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "BuildTreePaths.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/InprocServer.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/pages/GenericPumpPage.h"
#include "TolkEditMgr/pages/HGeneric.h"
#include "TolkEditMgr/tests/EditorFixture.h"
#include "TolkEditMgr/tests/helpers/TestPumpEditor.h"

namespace editor_testing {
namespace {

// Opens the method editor dialog over a method with two generic pumps and checks both sides of the
// exchange with their editors. What an editor is told is read from the journal its library keeps,
// and what is saved is read from the method's document. A test first prepares the registry, the
// system controls and the stored elements, then calls Open, and after that works through clicks
// and Validate. Slots count from 0 in the dialog, while the stored elements count from 1, so slot
// 2 is saved as GenericPump-3.
class GenericPumpPageTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(tolk::RegisterInprocServer(CLSID_TestPumpEditor, kTestPumpEditorProgId,
                                             TestPumpEditor_PATH),
                  S_OK);
        // The library hands out a pointer to its own record, through which the tests read the
        // calls and set refuse. The record can outlive a test, so it is cleared here to keep one
        // test's journal out of the next.
        void* entry = nullptr;
        ASSERT_EQ(
            tolk::FindInprocServerEntry(TestPumpEditor_PATH, kTestPumpEditorStateEntry, entry),
            S_OK);
        editors = reinterpret_cast<TestPumpEditorStateFunction>(entry)();
        *editors = {};
        // The bits of 0b101 stand for slots 0 and 2, the same two slots that are filled below as
        // Vordel1 and Vordel3. The method is made last, when the slots are already set up.
        PutGenericType("Acme", 0b101);
        PutText(InstrumentKey("Acme"), "EditorActiveX", kTestPumpEditorProgId);
        FillSlot("Vordel1", "Acme_1");
        FillSlot("Vordel3", "Acme_2");
        method = MakeMethod();
    }
    // The dialog was given the method by reference, so it has to be destroyed first.
    void TearDown() override {
        dialog.reset();
        method.reset();
        EditorFixture::TearDown();
    }

    // Two system controls of the system type "Prep", which the pumps' type
    // names; the editor settings place them at the first build.
    void AddSystemControls() {
        // Must run before Open, because the hook set at the end does its work while the dialog is
        // being built. Tests reach the two controls by id, Volume as 517 and Mode as 518. The
        // entries of Validation and XMLValidation pair up by position: Prep is stored as P and
        // Analytical as A.
        PutText(InstrumentKey("Acme"), "SystemType", "Prep");
        PutDword(std::string(kEditorSystemKey) + "\\Types\\Prep", "Header", 40);
        DescribeSystemControl("Prep", 1,
                              {{"Name", "Volume"},
                               {"Type", "Edit"},
                               {"Location", "60,4"},
                               {"Size", "40,12"},
                               {"DataType", "Int"},
                               {"Validation", "1,10"}});
        DescribeSystemControl("Prep", 2,
                              {{"Name", "Mode"},
                               {"Type", "Choice"},
                               {"Location", "160,4"},
                               {"Size", "60,12"},
                               {"DataType", "String"},
                               {"Default", "Prep"},
                               {"Validation", "Prep;Analytical"},
                               {"XMLValidation", "P;A"}});
        EditorHooks().applySettings = [](MethodEditorDialog& editor) {
            editor.SetSystemControlsHeight(editor.SystemControls()->Header());
            editor.SystemControls()->CreateControls();
        };
    }
    void StoreInMethod(const std::string& xml) {
        tolk::XmlDocument part = tolk::XmlDocument::Create();
        ASSERT_TRUE(part.LoadXml(xml));
        method->DomPtr().DocumentElement().AppendChild(part.DocumentElement());
    }
    void Open() {
        dialog = std::make_unique<MethodEditorDialog>("Method1", *method, 7, 0, nullptr, nullptr);
        ShowActive(dialog.get());
    }
    // Gives null both when the id is not found and when the control is of another widget class.
    template <class Widget = QWidget>
    Widget* Control(unsigned int id) {
        return qobject_cast<Widget*>(tolk::FindControl(dialog.get(), id));
    }
    void Click(unsigned int id) {
        QTest::mouseClick(Control(id), Qt::LeftButton);
        ProcessEvents();
    }
    // Lets the 200-ms guard of the pump buttons pass, then clicks.
    void ClickPump(int slot) {
        // 250 ms on the test clock is more than the 200 ms guard, so no real waiting is needed.
        // Slot 2 is button 512.
        Clock().Advance(std::chrono::milliseconds(250));
        ProcessEvents();
        Click(510 + static_cast<unsigned int>(slot));
    }
    CGenericPumpPage& Page() {
        // The page is found under its template number. Throwing ends the test with a message
        // instead of returning a reference to nothing.
        auto* page = dynamic_cast<CGenericPumpPage*>(
            tolk::FindControl(dialog.get(), CGenericPumpPage::kTemplate));
        if (!page) throw std::runtime_error("no generic pump page");
        return *page;
    }
    // Null while the page's model has no editor for the slot.
    QWidget* EditorWidget(int slot) {
        auto* editor = static_cast<CHGeneric*>(Page().Model().Editor(slot));
        return editor ? editor->Widget() : nullptr;
    }
    // Keeps the calls that begin with the prefix, in their order. The number after # follows the
    // order in which editors were made, not the slot: #2 is the editor of slot 2 when that slot is
    // the second one visited.
    std::vector<std::string> Journal(const std::string& prefix) const {
        std::vector<std::string> calls;
        for (const std::string& call : editors->journal)
            if (call.rfind(prefix, 0) == 0) calls.push_back(call);
        return calls;
    }
    // Takes the element's number, counted from 1, unlike ClickPump and EditorWidget: Stored(3)
    // belongs to slot 2. It returns a list so that a test can also detect a duplicate element.
    std::vector<tolk::XmlNode> Stored(int slot) {
        return method->DomPtr().SelectNodes("/*/GenericPump-" + std::to_string(slot));
    }
    std::string StoredXml(int slot) {
        const auto nodes = Stored(slot);
        return nodes.empty() ? "(none)" : nodes[0].Xml();
    }

    TestPumpEditorRecord* editors = nullptr;
    std::unique_ptr<ZolanMethod> method;
    std::unique_ptr<MethodEditorDialog> dialog;
};

TEST_F(GenericPumpPageTest, WithoutItsElementSlotZeroStartsFromTheEditorsDefaultAndSavesIt) {
    Open();
    // With nothing stored, the name and the method text before the bars are empty, and the editor
    // begins with its own values. The run time of 1.00 in the dialog comes from there.
    EXPECT_EQ(Journal("#1"),
              (std::vector<std::string>{"#1 Embed", "#1 Options 4", "#1 EditMethod |||0",
                                        "#1 Validate", "#1 Validate"}));
    EXPECT_EQ(Control<QLineEdit>(MethodEditorDialog::kRunTime)->text(), "1.00");
    // The text typed as 2.5 comes back from the editor as 2.50, while the flow keeps the default
    // of 1.5.
    Control<QLineEdit>(MethodEditorDialog::kRunTime)->setText("2.5");
    ASSERT_TRUE(dialog->Validate());
    EXPECT_EQ(StoredXml(1),
              "<GenericPump-1><TestPumpMethod><RunTime>2.50</RunTime><Flow>1.5</Flow>"
              "</TestPumpMethod></GenericPump-1>");
    // Slot 2 was never shown: nothing of it is stored.
    EXPECT_TRUE(Stored(3).empty());
}

TEST_F(GenericPumpPageTest, AStoredMethodIsHandedOverWithItsRoleAndAnotherIsReplaced) {
    // The first element holds the test editor's own kind of method and is handed over. The second
    // has another root name, so slot 2's editor gets empty text and its default flow of 1.5
    // replaces the old content on saving.
    StoreInMethod(
        "<GenericPump-1><TestPumpMethod><RunTime>3.00</RunTime><Flow>2.5</Flow>"
        "</TestPumpMethod></GenericPump-1>");
    StoreInMethod(
        "<GenericPump-3><OtherMethod><RunTime>3.00</RunTime></OtherMethod></GenericPump-3>");
    Open();
    EXPECT_EQ(Journal("#1 EditMethod"),
              (std::vector<std::string>{"#1 EditMethod Method1|<TestPumpMethod Role=\"1\"><RunTime>"
                                        "3.00</RunTime><Flow>2.5</Flow></TestPumpMethod>||0"}));
    EXPECT_EQ(Control<QLineEdit>(MethodEditorDialog::kRunTime)->text(), "3.00");
    EXPECT_EQ(EditorWidget(0)->findChild<QLineEdit*>("Flow")->text(), "2.5");

    ClickPump(2);
    EXPECT_EQ(Journal("#2 EditMethod"), (std::vector<std::string>{"#2 EditMethod |||0"}));
    // Validating twice shows that saving replaces an element: a second save that appended would
    // leave two nodes for a slot.
    ASSERT_TRUE(dialog->Validate());
    ASSERT_TRUE(dialog->Validate());
    ASSERT_EQ(Stored(1).size(), 1u);
    ASSERT_EQ(Stored(3).size(), 1u);
    EXPECT_EQ(StoredXml(3),
              "<GenericPump-3><TestPumpMethod><RunTime>3.00</RunTime><Flow>1.5</Flow>"
              "</TestPumpMethod></GenericPump-3>");
    // The role given to the editor came back with its method.
    EXPECT_NE(StoredXml(1).find("Role=\"1\""), std::string::npos);
}

TEST_F(GenericPumpPageTest, ShowingASlotAgainKeepsTheEditorOnThePageRaisedBy40Pixels) {
    Open();
    // Only the top edge moves, up by 40 pixels, so the editor is 40 pixels taller than the page
    // and its bottom edge stays in line.
    const QRect expected = Page().rect().adjusted(0, -40, 0, 0);
    EXPECT_EQ(EditorWidget(0)->geometry(), expected);
    EXPECT_EQ(tolk::ControlId(EditorWidget(0)), 506u);
    ClickPump(2);
    EXPECT_FALSE(EditorWidget(0)->isVisible());
    EXPECT_TRUE(EditorWidget(2)->isVisible());
    // Repeated to show that the raise does not add up. If each showing moved the top again, the
    // height would grow by another 40 pixels every time.
    for (int i = 0; i < 3; ++i) {
        ClickPump(0);
        EXPECT_TRUE(EditorWidget(0)->isVisible());
        EXPECT_EQ(EditorWidget(0)->geometry(), expected);
        EXPECT_EQ(EditorWidget(0)->height(), Page().height() + 40);
    }
    // Returning to a slot reuses its editor: two slots were visited and no third editor was made.
    EXPECT_EQ(Journal("#3").size(), 0u);
}

TEST_F(GenericPumpPageTest, CancelReachesEveryEditorMadeOnceAndTheMethodStaysAsItWas) {
    Open();
    ClickPump(2);
    const std::string before = method->DomPtr().Xml();
    Clock().Advance(std::chrono::milliseconds(250));
    Click(MethodEditorDialog::kCancel);
    // Comparing the whole list proves exactly one CancelEdit for each of the two editors,
    // including the one whose slot is hidden at that moment or not.
    EXPECT_EQ(Journal("#1 CancelEdit"), (std::vector<std::string>{"#1 CancelEdit 0"}));
    EXPECT_EQ(Journal("#2 CancelEdit"), (std::vector<std::string>{"#2 CancelEdit 0"}));
    EXPECT_EQ(Journal("#1 Released").size(), 1u);
    // A later validation of the cancelled dialog stores nothing.
    dialog->Validate();
    EXPECT_EQ(method->DomPtr().Xml(), before);
}

TEST_F(GenericPumpPageTest, AnEditorThatRefusesKeepsTheDialogOnItsSlot) {
    // Has to be set after SetUp, which clears the record, and before the editor is asked to save.
    editors->refuse = true;
    Open();
    Click(MethodEditorDialog::kOk);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Stored(1).empty());
}

TEST_F(GenericPumpPageTest, StartValuesComeFromSlotZerosMethodAndOnlyFilledFieldsAreStored) {
    AddSystemControls();
    StoreInMethod(
        "<GenericPump-1><TestPumpMethod><RunTime>4.00</RunTime><Flow>1.5</Flow>"
        "<Mode>A</Mode></TestPumpMethod></GenericPump-1>");
    Open();
    EXPECT_EQ(Control<QLineEdit>(MethodEditorDialog::kRunTime)->text(), "4.00");
    // The stored method has no Volume, so the field stays empty and no Volume element is written.
    // The stored Mode of A is shown as Analytical and wins over the default of Prep.
    EXPECT_EQ(Control<QLineEdit>(517)->text(), "");
    EXPECT_EQ(Control<QComboBox>(518)->currentText(), "Analytical");
    ASSERT_TRUE(dialog->Validate());
    EXPECT_EQ(StoredXml(1),
              "<GenericPump-1><TestPumpMethod Role=\"1\" modified=\"true\"><RunTime>4.00</RunTime>"
              "<Flow>1.5</Flow><Mode>A</Mode></TestPumpMethod></GenericPump-1>");
}

TEST_F(GenericPumpPageTest, AChoiceVisitsTheUnvisitedGenericSlotAndEndsOnSlotZero) {
    AddSystemControls();
    Open();
    EXPECT_EQ(Control<QComboBox>(518)->currentText(), "Prep");
    Control<QLineEdit>(517)->setText("7");
    auto* mode = Control<QComboBox>(518);
    mode->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, and the dialog has to see the choice as the
    // user's.
    emit mode->activated(1);
    ProcessEvents();
    // Slot 2 was never clicked, so this one call shows that the choice itself opened its editor.
    EXPECT_EQ(Journal("#2 EditMethod").size(), 1u);
    EXPECT_EQ(dialog->Model().CurrentSlot(), 0);
    EXPECT_TRUE(EditorWidget(0)->isVisible());
    EXPECT_FALSE(EditorWidget(2)->isVisible());
    // These are element numbers, for slots 0 and 2. The test never calls Validate, so the values
    // were stored by the choice.
    for (int slot : {1, 3}) {
        const std::string xml = StoredXml(slot);
        EXPECT_NE(xml.find("<Volume>7</Volume>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<Mode>A</Mode>"), std::string::npos) << xml;
    }
}

}  // namespace
}  // namespace editor_testing
