// The method editor control's window in a Qt container offscreen: the keys
// it takes from the container, its KeyPress event, and the property page
// and about box.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkEditMgr/control/AboutDlg.h"
#include "TolkEditMgr/control/VordelEditMgrPropPage.h"
#include "TolkEditMgr/tests/EditMgrFixture.h"

namespace editor_testing {
namespace {

// A script's sink of _DZolanEditMgrEvents: IDispatch, called by Invoke.
class KeyPressSink final : public tolk::ComObject<IDispatch> {
public:
    // The event interface has no vtable of its own: a source fires it through IDispatch::Invoke. A
    // request for its id is therefore turned into one for IDispatch, and other ids go to the base
    // unchanged.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == DIID__DZolanEditMgrEvents) iid_asked = true;
        return ComObject::QueryInterface(iid == DIID__DZolanEditMgrEvents ? IID_IDispatch : iid,
                                         object);
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Keeps KeyPress events that carry one SHORT by reference. Other events and argument shapes
    // are ignored but still answered with S_OK, so the source sees no failure from this sink.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        if (id == DISPID_KEYPRESS && params->cArgs == 1 &&
            params->rgvarg[0].vt == (VT_BYREF | VT_I2)) {
            // The value is copied at once, because the pointer refers to a variable of the caller.
            typed.push_back(*params->rgvarg[0].piVal);
        }
        return S_OK;
    }
    bool iid_asked = false;
    std::vector<SHORT> typed;
};

// Records the keys that reach a widget.
class KeyRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        // False lets the event travel on, so recording does not change what the watched widget
        // does with the key.
        return false;
    }
    std::vector<int> keys;
};

class EditMgrWindowTest : public EditMgrFixture {
protected:
    // A container dialog with a default button, the control embedded.
    QWidget* Embed() {
        container = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(container.get());
        defaultButton = new QPushButton("Default", container.get());
        // In a QDialog, Return clicks the default button. A Return that escaped the control would
        // thus be counted in defaultPresses.
        defaultButton->setDefault(true);
        layout->addWidget(defaultButton);
        QObject::connect(defaultButton, &QPushButton::clicked, [this] { ++defaultPresses; });
        CComPtr<IEmbeddedControl> embedding;
        EXPECT_EQ(
            editor->QueryInterface(IID_IEmbeddedControl, reinterpret_cast<void**>(&embedding)),
            S_OK);
        QWidget* widget = nullptr;
        EXPECT_EQ(embedding->Embed(container.get(), &widget), S_OK);
        // The container is shown after the embedding, so that the control's widget is already its
        // child when the window becomes active.
        ShowActive(container.get());
        return widget;
    }
    void TearDown() override {
        // Deleting the container deletes its child widgets too, and this happens while the fixture
        // still holds the editor. The base TearDown then releases the control.
        container.reset();
        EditMgrFixture::TearDown();
    }

    std::unique_ptr<QDialog> container;
    QPushButton* defaultButton = nullptr;
    int defaultPresses = 0;
};

// Return would press the container's default button and Escape would close the QDialog. An
// unpressed button and a container still visible show that neither key got through to it, and the
// recorder shows that the editor dialog received them.
TEST_F(EditMgrWindowTest, ReturnAndArrowsGoToTheEditorNotToTheContainersButtons) {
    QWidget* widget = Embed();
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->parentWidget(), container.get());
    // Without a container of its own the editor leaves the control enabled.
    Edit("Method1", DefaultMethodWith("", ""), 1);
    KeyRecorder seen;
    // The filter sits on the editor dialog although the keys are sent to the control's widget, so
    // what it records has been passed on by the control.
    Dialog()->installEventFilter(&seen);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Down);
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(defaultPresses, 0);
    EXPECT_TRUE(container->isVisible());
    QTest::keyClick(widget, Qt::Key_Return);
    EXPECT_EQ(defaultPresses, 0);
    EXPECT_EQ(seen.keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Escape, Qt::Key_Return}));
    Dialog()->removeEventFilter(&seen);
}

TEST_F(EditMgrWindowTest, ATypedCharacterFiresKeyPress) {
    QWidget* widget = Embed();
    CComPtr<KeyPressSink> sink(new KeyPressSink);
    CComPtr<IConnectionPointContainer> points;
    editor->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DZolanEditMgrEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    widget->setFocus();
    QTest::keyClicks(widget, "a7");
    // Left produces no character, so it must add nothing to the two SHORT values of "a7".
    QTest::keyClick(widget, Qt::Key_Left);
    EXPECT_EQ(sink->typed, (std::vector<SHORT>{'a', '7'}));
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

TEST_F(EditMgrWindowTest, ThePropertyPageWritesBit0AndTakesTheOtherBitsFromItsEdit) {
    struct Case {
        LONG before;
        bool check;
        const char* edit;  // null: left as loaded
        LONG after;
    };
    // The check box decides bit 0 and the edit supplies the rest. With 7 before, an unchecked box
    // and "3" typed, 3 without bit 0 gives 2; a checked box with "12" gives 12 + 1 = 13.
    const Case cases[] = {
        {6, true, nullptr, 7},
        {7, false, nullptr, 6},
        {7, false, "3", 2},
        {0, true, "12", 13},
    };
    CComPtr<IEmbeddedControl> embedding;
    editor->QueryInterface(IID_IEmbeddedControl, reinterpret_cast<void**>(&embedding));
    for (const Case& c : cases) {
        editor->put_InstrClientOptions(c.before);
        bool shownCheck = false;
        QString shownEdit;
        // Must exist before DoVerb opens the page, since it handles the dialog in place of a user.
        // The lambda copies the shown values out, as the checks below run after the page has been
        // closed.
        tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
            auto& page = static_cast<CVordelEditMgrPropPage&>(dialog);
            shownCheck = page.ShowStopTime()->isChecked();
            shownEdit = page.Options()->text();
            // A click toggles the box, so it is made just when the loaded state differs from the
            // wanted one.
            if (page.ShowStopTime()->isChecked() != c.check) page.ShowStopTime()->click();
            if (c.edit) {
                page.Options()->setText(c.edit);
                // QLineEdit emits textEdited for typing but not for setText, so the signal is sent
                // by hand to make the page treat the text as a user's edit.
                emit page.Options()->textEdited(c.edit);
            }
            page.accept();
            return page.result();
        });
        EXPECT_EQ(embedding->DoVerb(OLEIVERB_PROPERTIES), S_OK);
        EXPECT_EQ(shownCheck, (c.before & 1) != 0) << c.before;
        EXPECT_EQ(shownEdit, QString::number(c.before));
        LONG options = 0;
        editor->get_InstrClientOptions(&options);
        EXPECT_EQ(options, c.after) << c.before << " " << c.check;
    }
    // The properties verb is handled above; verb 0 is refused.
    EXPECT_EQ(embedding->DoVerb(0), E_NOTIMPL);
}

TEST_F(EditMgrWindowTest, TheAboutBoxOfTheSystemMenuShowsTheVersionText) {
    CAboutDlg about(true);
    EXPECT_EQ(about.windowTitle(), "About Tolkware Component Software");
    EXPECT_EQ(about.Version()->text(), "Version 1.0");
}

}  // namespace
}  // namespace editor_testing
