/*
 * Runs the dialog control adapters against real Qt widgets. The fixture puts a line edit and an
 * editable combo box into one window and gives each its identifier, by which the adapters are then
 * looked up. One test follows a typed number through the binding, the saving exchange, the message
 * box hook and back into the edit. The other works the combo box through its adapter and then
 * deletes the widget beneath it.
 */
#include "TolkCommon/controls/QtDialogControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <vector>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkCommon/tests/XmlVariableFixture.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"

namespace {

constexpr unsigned kFlowEdit = 392;
constexpr unsigned kSolventBox = 412;

// A window with an edit and a combo box carrying control identifiers.
class QtDialogControlsTest : public XmlVariableTest {
protected:
    void SetUp() override {
        XmlVariableTest::SetUp();
        // The layout belongs to the window and addWidget makes the window the parent of both
        // widgets, so the window deletes them and the raw pointers need no cleanup.
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit;
        box = new QComboBox;
        box->setEditable(true);
        layout->addWidget(edit);
        layout->addWidget(box);
        tolk::SetControlId(edit, kFlowEdit);
        tolk::SetControlId(box, kSolventBox);
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    QComboBox* box = nullptr;
    // Declared after window, so it is built on a living window and destroyed before it.
    tolk::WidgetControls controls{&window};
};

// The exchange through a real QLineEdit: 12 against a maximum of 10 is kept,
// explained once, selected, and the edit has the focus.
TEST_F(QtDialogControlsTest, ExchangeThroughALineEdit) {
    Load();
    HalvorXmlFloat flow(&m_document, "Pump", "Flow", nullptr);
    Bind();
    // The exchange below is given just the identifier and a float, so the name and the limits in
    // its message have to come through this binding.
    flow.Associate(&controls, kFlowEdit);
    EXPECT_EQ(HalvorXmlVariable::GetAssociation(controls.Control(kFlowEdit)), &flow);
    // Another adapter of the same widget sees the same binding.
    EXPECT_EQ(tolk::QtEditControl(edit).Association(), &flow);

    tolk::testing::QtWidgetTest::ShowActive(&window);
    // Puts the focus elsewhere first; otherwise the focus check at the end would prove nothing.
    box->setFocus();
    std::vector<std::string> boxes;
    tolk::MessageBoxHook previous = tolk::SetMessageBoxHook(
        [&](tolk::MessageBoxRequest& request) { boxes.push_back(request.text); });
    edit->setText(" 12 ");
    float value = 0;
    CDataExchange save(&controls, true);
    EXPECT_EQ(DDX_HalvorXmlFloat(&save, kFlowEdit, value), 1);
    // The hook writes to the local boxes, so it must be gone before this test returns.
    tolk::SetMessageBoxHook(previous);

    EXPECT_FLOAT_EQ(value, 12.0f);
    EXPECT_EQ(edit->text(), "12.00");
    EXPECT_EQ(edit->selectedText(), "12.00");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Flow Rate: Please enter a value between 0.10 and 10.00"});
}

TEST_F(QtDialogControlsTest, ComboBoxAdapterAndIdentifiers) {
    EXPECT_EQ(tolk::FindControl(&window, kSolventBox), box);
    EXPECT_EQ(tolk::FindControl(&window, 0), nullptr);
    EXPECT_EQ(controls.Control(999), nullptr);

    auto* combo = dynamic_cast<tolk::ComboBoxControl*>(controls.Control(kSolventBox));
    ASSERT_NE(combo, nullptr);
    combo->AddString("Water");
    combo->AddString("Methanol");
    EXPECT_EQ(box->count(), 2);
    // Qt makes the first item added to an empty combo box current, hence 0 and not -1.
    EXPECT_EQ(combo->CurrentSelection(), 0);
    combo->SetText("Acetonitrile");
    EXPECT_EQ(combo->Text(), "Acetonitrile");
    EXPECT_GT(combo->TextWidth("Methanol"), combo->TextWidth("M"));
    combo->SetDroppedWidth(300);
    EXPECT_EQ(box->view()->minimumWidth(), 300);
    combo->ResetContent();
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(combo->Text(), "");

    // The adapter outlives its widget: combo is still valid here and has to report the loss
    // itself, while a new lookup finds nothing.
    delete box;
    EXPECT_FALSE(combo->HasWindow());
    EXPECT_EQ(controls.Control(kSolventBox), nullptr);
}

}  // namespace
