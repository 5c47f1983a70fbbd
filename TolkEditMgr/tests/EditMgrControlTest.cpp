// The method editor control through the COM layer, made by its ProgID:
// which method EditMethod opens, the LaunchNew program, the upgrade
// question, the edit notifications to the host's sinks, ValidateAndReturn,
// IsModified, the client options and the dispatch interface.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "BuildTreePaths.h"
#include "Platform/com/CComVariant.h"

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkEditMgr/control/AboutDlg.h"
#include "TolkEditMgr/tests/EditMgrFixture.h"

namespace editor_testing {
namespace {

// Drives the editor control the way a host does, through its COM interfaces, and looks at the
// dialog that results. Edit opens a method and records the cookie, Validated reads the current
// method back, and Press works the dialog's buttons. Validated answers "(null)" while no editor
// exists, which the tests use to tell that state from an empty result. Notifications to sinks
// arrive through the event loop, so a test must process events before it looks at what a sink
// heard.
const char* const kRunTimeFive = "<RunTime>5.00</RunTime>";

class EditMgrControlTest : public EditMgrFixture {};

TEST_F(EditMgrControlTest, TheLibraryRegistersTheControlAndItsPropertyPage) {
    for (const char* progId : {kEditMgrProgId, kEditMgrPropPageProgId}) {
        CLSID clsid{};
        CComBSTR text(progId);
        EXPECT_EQ(CLSIDFromProgID(text, &clsid), S_OK) << progId;
    }
    std::string library;
    ASSERT_EQ(tolk::FindInprocServer(CLSID_ZolanEditMgr, library), S_OK);
    // Makes sure that the registered server is the library from the build tree, so the tests run
    // the code just built.
    EXPECT_EQ(library, TolkEditMgr_PATH);
    CComPtr<IEditMgrPropertyPage> page;
    EXPECT_EQ(CoCreateInstance(CLSID_ZolanMethodEditorPropPage, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IEditMgrPropertyPage, reinterpret_cast<void**>(&page)),
              S_OK);
}

TEST_F(EditMgrControlTest, TheNameAndTheTextChooseBetweenTheDefaultAndTheHostsMethod) {
    // The run time marks the host's text: 5.00 here against 10.00 in the default method.
    const std::string plain = DefaultMethodWith("<RunTime>10.00</RunTime>", kRunTimeFive);
    std::string saved = plain;
    // The 11 is the length of version="3" with its quotes, so the attribute is replaced whole and
    // modified="true" follows it.
    saved.replace(saved.find("version=\"3\""), 11, "version=\"3\" modified=\"true\"");
    struct Case {
        const char* name;
        const std::string& xml;
        bool loaded;
    };
    // The name "Untitled", alone or as the file name in a path, selects the default method unless
    // the text is marked as modified. The comparison respects case, so "untitled" is an ordinary
    // name.
    const Case cases[] = {
        {"Untitled", plain, false},
        {"untitled", plain, true},
        {"/methods/Untitled.vordel", plain, false},
        {"/methods/Untitled.vordel", saved, true},
        {"Method1", plain, true},
    };
    for (const Case& c : cases) {
        const LONG cookie = Edit(c.name, c.xml);
        EXPECT_EQ(cookie, lastCookie) << c.name;
        ASSERT_TRUE(Dialog()) << c.name;
        EXPECT_TRUE(Dialog()->isVisible()) << c.name;
        const std::string xml = Validated();
        EXPECT_EQ(xml.find("5.00") != std::string::npos, c.loaded) << c.name << "\n" << xml;
    }
}

TEST_F(EditMgrControlTest, ALaunchNewProgramEndingWith0MakesTheMethodItself) {
    const std::string seen = HomePath("arguments");
    CComPtr<RecordingSink> sink = Advise();
    // The space in the program's name shows that the path is passed on whole. Brackets around each
    // argument would reveal a split or an additional one.
    SetLaunchNew(
        Script("new method", "for a in \"$@\"; do echo \"[$a]\"; done > '" + seen + "'\nexit 0"));
    // Exit code 0 means that the program has made the method, so the call answers -1 and opens no
    // dialog.
    EXPECT_EQ(Edit("Untitled", std::nullopt), -1);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Validated(), "(null)");
    std::ifstream arguments(seen);
    std::stringstream text;
    text << arguments.rdbuf();
    EXPECT_EQ(text.str(), "[/new]\n");

    // Exit 1, a missing program and a one-character path: the default method.
    SetLaunchNew(Script("declines", "exit 1"));
    EXPECT_EQ(Edit("Untitled", std::nullopt), lastCookie);
    EXPECT_NE(Validated().find("10.00"), std::string::npos);
    for (const char* program : {"/no/such/program", "x"}) {
        SetLaunchNew(program);
        EXPECT_EQ(Edit("Untitled", std::nullopt), lastCookie) << program;
        EXPECT_TRUE(Dialog()) << program;
    }
    // Lets any queued notification arrive first; otherwise the empty list would prove nothing.
    ProcessEvents();
    EXPECT_TRUE(sink->heard.empty());
}

TEST_F(EditMgrControlTest, EditMethodWhileTheLaunchNewProgramRunsAnswersMinus4) {
    const std::string go = HomePath("go");
    // The program waits (at most about 2 s) for the test's nested call.
    SetLaunchNew(Script("waits", "i=0; while [ ! -f '" + go +
                                     "' ] && [ $i -lt 200 ]; do sleep 0.01; i=$((i+1)); done\n"
                                     "exit 0"));
    LONG nested = 0;
    std::string nestedXml;
    // The timer can fire only when events are processed, which here happens inside the outer Edit
    // while it waits for the program.
    QTimer::singleShot(0, [&] {
        nested = Edit("Method1", DefaultMethodWith("", ""));
        nestedXml = Validated();
        // Releases the waiting program. It comes after the nested calls so that the program is
        // still running when they are made; the temporary stream closes the file at the end of the
        // statement.
        std::ofstream(go) << "go";
    });
    EXPECT_EQ(Edit("Untitled", std::nullopt), -1);
    EXPECT_EQ(nested, -4);
    // The refused call must not have opened an editor either.
    EXPECT_EQ(nestedXml, "(null)");
    // The control is free again.
    EXPECT_EQ(Edit("Method1", DefaultMethodWith("", "")), lastCookie);
}

TEST_F(EditMgrControlTest, OldVersionsAreUpgradedOnlyWithTheUsersConsent) {
    const std::string version1 =
        DefaultMethodWith("<ZolanMethod version=\"3\"", "<ZolanMethod version=\"1\"");
    // Cuts out everything from the Comment element up to Vordel1, so that the old text has no
    // comment of its own. The second substr throws if its marker is not found.
    const std::string old = version1.substr(0, version1.find("\t<Comment></Comment>\n")) +
                            version1.substr(version1.find("\t<Vordel1>"));
    // Opens a current method first, so that there is an editor which a declined upgrade has to
    // leave in place.
    ASSERT_EQ(Edit("Method1", DefaultMethodWith("", "")), lastCookie);
    MethodEditorDialog* previous = Dialog();

    tolk::SetMessageBoxHook([this](tolk::MessageBoxRequest& box) {
        boxes.push_back({box.text, box.title});
        box.answer = tolk::MessageBoxButton::Cancel;
    });
    const LONG declined = Edit("Method1", old);
    // Declining is not answered with a negative code: the host gets a cookie in the normal range
    // although the old editor stays.
    EXPECT_EQ(declined, lastCookie);
    EXPECT_GE(declined, 0);
    EXPECT_LE(declined, kMaxEditCookie);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Loading old vordel method. Its version will be updated, continue?");
    EXPECT_EQ(Dialog(), previous);
    EXPECT_TRUE(previous->isVisible());
    EXPECT_EQ(Validated().find("Method updated."), std::string::npos);

    // This hook leaves the answer untouched, and the box's preset answer counts as consent.
    tolk::SetMessageBoxHook([this](tolk::MessageBoxRequest& box) {
        boxes.push_back({box.text, box.title});
    });
    EXPECT_EQ(Edit("Method1", old), lastCookie);
    EXPECT_NE(Dialog(), previous);
    const std::string upgraded = Validated();
    EXPECT_NE(upgraded.find("<Comment>Method updated.</Comment>"), std::string::npos) << upgraded;
    EXPECT_NE(upgraded.find("version=\"3\""), std::string::npos) << upgraded;
    // The replaced editor goes from the event loop.
    QPointer<MethodEditorDialog> replaced(previous);
    EXPECT_FALSE(replaced->isVisible());
    // Deferred deletions are delivered explicitly, as ordinary event processing outside a running
    // event loop may leave them pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull());
}

TEST_F(EditMgrControlTest, SinksHearOfOkAndCancelAfterTheDialogsHandler) {
    DWORD secondConnection = 0;
    CComPtr<RecordingSink> first = Advise();
    CComPtr<RecordingSink> second = Advise(&secondConnection);
    const LONG cookie = Edit("Method1", DefaultMethodWith("", ""));
    Press(MethodEditorDialog::kOk);
    EXPECT_FALSE(Dialog()->isVisible());
    // The dialog is already hidden, but the notification is still waiting in the event loop.
    EXPECT_TRUE(first->heard.empty());
    ProcessEvents();
    ASSERT_EQ(first->heard.size(), 1u);
    ASSERT_EQ(second->heard.size(), 1u);
    const Notification& ok = first->heard[0];
    // OK arrives as code 1 with the method's text and the modified flag set; Cancel below arrives
    // as code 5 without a text and with the flag cleared.
    EXPECT_EQ(ok.code, 1);
    EXPECT_EQ(ok.cookie, cookie);
    ASSERT_TRUE(ok.xml);
    EXPECT_NE(ok.xml->find("<ZolanMethod"), std::string::npos);
    EXPECT_EQ(ok.modified, 1);
    EXPECT_EQ(ok.reserved, 0);
    EXPECT_EQ(second->heard[0].xml, ok.xml);
    // The texts are equal but the pointers differ, so each sink is handed a string of its own.
    EXPECT_NE(second->heard[0].pointer, ok.pointer);

    CComPtr<IConnectionPointContainer> container;
    editor->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    CComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(IID_IPrepEditorEvents, &point);
    EXPECT_EQ(point->Unadvise(secondConnection), S_OK);

    const LONG next = Edit("Method1", DefaultMethodWith("", ""));
    Press(MethodEditorDialog::kCancel);
    ProcessEvents();
    ASSERT_EQ(first->heard.size(), 2u);
    const Notification& cancel = first->heard[1];
    EXPECT_EQ(cancel.code, 5);
    EXPECT_EQ(cancel.cookie, next);
    EXPECT_FALSE(cancel.xml);
    EXPECT_EQ(cancel.modified, 0);
    // Still the single notification from before Unadvise, while the first sink has heard the
    // second edit.
    EXPECT_EQ(second->heard.size(), 1u);
}

TEST_F(EditMgrControlTest, WithoutASinkOkStillClosesTheEditor) {
    Edit("Method1", DefaultMethodWith("", ""));
    Press(MethodEditorDialog::kOk);
    ProcessEvents();
    // OK hides the dialog but does not destroy it, so the control can still be asked about the
    // edit.
    ASSERT_TRUE(Dialog());
    EXPECT_FALSE(Dialog()->isVisible());
    LONG modified = 0;
    EXPECT_EQ(editor->IsModified(0, &modified), S_OK);
    EXPECT_EQ(modified, 1);
}

TEST_F(EditMgrControlTest, OperationsWithoutAndWithAnEditor) {
    // Starts from 7 so that a 0 afterwards must have been written by the call.
    LONG modified = 7;
    EXPECT_EQ(editor->IsModified(0, &modified), S_OK);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(Validated(), "(null)");
    LONG result = 7;
    CComBSTR empty("");
    EXPECT_EQ(editor->EditFunction(SHORT{3}, empty, empty, 0, &result), S_OK);
    EXPECT_EQ(result, 0);

    Edit("Method1", DefaultMethodWith("", ""));
    // The call succeeds but does not close the editor.
    EXPECT_EQ(editor->CancelEdit(lastCookie), S_OK);
    EXPECT_TRUE(Dialog()->isVisible());
    // An invalid run time: the dialog explains it, the host gets "".
    auto* runTime =
        qobject_cast<QLineEdit*>(tolk::FindControl(Dialog(), MethodEditorDialog::kRunTime));
    runTime->setText("0");
    // An empty text means that validation failed; "(null)" would mean that there is no editor.
    EXPECT_EQ(Validated(), "");
}

TEST_F(EditMgrControlTest, ClientOptionsReachOnlyTheNextEditor) {
    EXPECT_EQ(editor->put_InstrClientOptions(5), S_OK);
    Edit("Method1", DefaultMethodWith("", ""));
    EXPECT_EQ(editor->put_InstrClientOptions(6), S_OK);
    // The editor keeps the 5 it was opened with, while the property already reads 6.
    EXPECT_EQ(Dialog()->ClientOptions(), 5);
    LONG options = 0;
    EXPECT_EQ(editor->get_InstrClientOptions(&options), S_OK);
    EXPECT_EQ(options, 6);
    Edit("Method1", DefaultMethodWith("", ""));
    EXPECT_EQ(Dialog()->ClientOptions(), 6);
}

// Invoke through the control's IDispatch with the arguments in the
// member's order.
HRESULT Call(IDispatch& dispatch, DISPID id, std::vector<CComVariant> arguments,
             VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD) {
    std::vector<VARIANT> reversed;
    // IDispatch::Invoke expects the last argument first. The copies are shallow: strings still
    // belong to the arguments vector, which outlives the call, so the copies must not be cleared.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.push_back(*it);
    // A property put has to pass its value as a named argument with this identifier; the other
    // calls have no named arguments.
    DISPID putName = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &putName : nullptr,
                      static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return dispatch.Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

TEST_F(EditMgrControlTest, TheSameByDispatchIdentifier) {
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(editor->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    CComVariant result;
    ASSERT_EQ(Call(*dispatch, kDispidIsModified, {CComVariant(0)}, &result), S_OK);
    EXPECT_EQ(result.lVal, 0);
    // Frees the previous result, since the next call writes over the variant.
    result.Clear();
    ASSERT_EQ(Call(*dispatch, kDispidValidateAndReturn, {CComVariant(0)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    // Without an editor the variant is still a string, but with a null pointer.
    EXPECT_EQ(result.bstrVal, nullptr);
    ASSERT_EQ(
        Call(*dispatch, kDispidInstrClientOptions, {CComVariant(9)}, nullptr, DISPATCH_PROPERTYPUT),
        S_OK);
    result.Clear();
    ASSERT_EQ(Call(*dispatch, kDispidInstrClientOptions, {}, &result, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result.lVal, 9);

    result.Clear();
    ASSERT_EQ(Call(*dispatch, kDispidEditMethod,
                   {CComVariant("Method1"), CComVariant(DefaultMethodWith("", "").c_str()),
                    CComVariant(""), CComVariant(1)},
                   &result),
              S_OK);
    EXPECT_EQ(result.lVal, lastCookie);
    // The 9 set through the property put above has reached the editor opened by dispatch.
    EXPECT_EQ(Dialog()->ClientOptions(), 9);
    result.Clear();
    ASSERT_EQ(
        Call(*dispatch, kDispidEditFunction,
             {CComVariant(SHORT{2}), CComVariant(""), CComVariant(""), CComVariant(0)}, &result),
        S_OK);
    EXPECT_EQ(result.lVal, 0);
    EXPECT_EQ(Call(*dispatch, kDispidCancelEdit, {CComVariant(lastCookie)}), S_OK);
    EXPECT_TRUE(Dialog()->isVisible());

    QString version;
    // Handles the About dialog in place of a user, so that the call below returns. The version
    // text is copied while the dialog is at hand, and the cast relies on no other dialog being run
    // here.
    tolk::ScopedDialogRunner runner([&version](QDialog& dialog) {
        version = static_cast<CAboutDlg&>(dialog).Version()->text();
        return QDialog::Accepted;
    });
    EXPECT_EQ(Call(*dispatch, DISPID_ABOUTBOX, {}), S_OK);
    EXPECT_EQ(version, "Version");
}

}  // namespace
}  // namespace editor_testing
