/*
 * Runs a host's method edits: EditMethod loads the XML into a fresh document, may leave the work
 * to an outside program or ask about an upgrade, and otherwise opens a dialog on that document.
 * The current pair lives in m_edit; a replaced pair waits in m_retired until its dialog is
 * deleted, since the dialog refers to the document. The flags m_busy and m_programRuns turn away
 * calls that arrive through a nested event loop. The dialog reports its end to EditEnded, which
 * collects the result at once and queues NotifySinks.
 */
#include "TolkEditMgr/control/VordelEditMgrCtrl.h"

#include <QApplication>
#include <QLayout>
#include <filesystem>

#include "Platform/com/DispatchTable.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/Language.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/control/AboutDlg.h"
#include "TolkEditMgr/control/EditCookie.h"
#include "TolkEditMgr/control/EditMgrWidget.h"
#include "TolkEditMgr/control/MethodText.h"
#include "TolkEditMgr/control/RunProgram.h"
#include "TolkEditMgr/control/VordelEditMgrPropPage.h"
#include "TolkRemoteDialogs/RemoteDialogs.h"
#include "TolkXML/ZolanMethod.h"

template <>
const tolk::DispatchTable<_DZolanEditMgr>& tolk::DispatchTableOf<_DZolanEditMgr>() {
    // GetIDsOfNames and Invoke both use this one table. The two InstrClientOptions entries share
    // an id and differ by the property flag.
    static const DispatchTable<_DZolanEditMgr> table{
        DispatchEntry<&_DZolanEditMgr::EditMethod>(kDispidEditMethod, u"EditMethod"),
        DispatchEntry<&_DZolanEditMgr::EditFunction>(kDispidEditFunction, u"EditFunction"),
        DispatchEntry<&_DZolanEditMgr::CancelEdit>(kDispidCancelEdit, u"CancelEdit"),
        DispatchEntry<&_DZolanEditMgr::ValidateAndReturn>(kDispidValidateAndReturn,
                                                          u"ValidateAndReturn"),
        DispatchEntry<&_DZolanEditMgr::get_InstrClientOptions>(
            kDispidInstrClientOptions, u"InstrClientOptions", DISPATCH_PROPERTYGET),
        DispatchEntry<&_DZolanEditMgr::put_InstrClientOptions>(
            kDispidInstrClientOptions, u"InstrClientOptions", DISPATCH_PROPERTYPUT),
        DispatchEntry<&_DZolanEditMgr::IsModified>(kDispidIsModified, u"IsModified"),
        DispatchEntry<&_DZolanEditMgr::AboutBox>(DISPID_ABOUTBOX, u"AboutBox"),
    };
    return table;
}

namespace {

constexpr const char* kSystemKey = "Software\\Halvor\\Instruments\\Zolan\\System";
constexpr const char* kUpgradeQuestion =
    "Loading old vordel method. Its version will be updated, continue?";
constexpr LONG kLaunchedNew = -1;
constexpr LONG kEditFailed = -4;

// The text of a string value below the key, empty when it is missing.
std::string RegistryText(const std::string& keyPath, const std::string& name) {
    tolk::RegistryKey key;
    tolk::RegistryValue value;
    if (tolk::RegistryKey::Open(keyPath, key) != tolk::RegistryStatus::Ok ||
        key.QueryValue(name, value) != tolk::RegistryStatus::Ok) {
        return {};
    }
    return value.Text();
}

// A BSTR stores its own length, so one that starts with a null character can have a length above
// 0; it counts as empty too.
bool IsNullOrEmpty(BSTR text) {
    return !text || SysStringLen(text) == 0 || text[0] == u'\0';
}

}  // namespace

bool CanMakeEditMgrControl() {
    // The cast rejects a plain QCoreApplication or QGuiApplication as well as none at all, because
    // widgets need a QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The widget's callback holds a bare `this`, which is why the destructor must delete the widget.
// m_points shares the two points declared before it.
CVordelEditMgrCtrl::CVordelEditMgrCtrl()
    : m_editPoint(new tolk::ConnectionPoint(IID_IPrepEditorEvents)),
      m_eventPoint(new tolk::ConnectionPoint(DIID__DZolanEditMgrEvents)),
      m_points{m_editPoint, m_eventPoint},
      m_widget(new EditMgrWidget([this](char16_t typed) { FireKeyPress(typed); })) {
    InitRemoteDLLResources();
    InitCommonDLLResources();
}

CVordelEditMgrCtrl::~CVordelEditMgrCtrl() {
    // Nothing may reach the control any more: the dialogs go now.
    RetireEdit();
    // RetireEdit only asked for a later deletion, but the dialogs know this object as their owner,
    // so they are deleted here without waiting for the event loop.
    DropRetiredEdits(true);
    for (const auto& point : m_points) point->UnadviseAll();
    // Null, and harmless to delete, when a container has already destroyed the widget as its
    // child.
    delete m_widget.data();
}

QWidget* CVordelEditMgrCtrl::Widget() const {
    return m_widget;
}

// IDispatch

HRESULT CVordelEditMgrCtrl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CVordelEditMgrCtrl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) {
    return tolk::DispatchTableOf<_DZolanEditMgr>().GetIDsOfNames(iid, names, count, ids);
}

HRESULT CVordelEditMgrCtrl::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    // Picks one of the two dispatch bases, so calls through either interface go through the same
    // table.
    _DZolanEditMgr& self = *this;
    return tolk::DispatchTableOf<_DZolanEditMgr>().Invoke(self, id, iid, flags, params, result,
                                                          exception, argumentError);
}

// The editor's operations

HRESULT CVordelEditMgrCtrl::EditMethod(BSTR name, BSTR methodXml, BSTR instrConfigXml,
                                       LONG noContainer, LONG* result) {
    if (!result) return E_POINTER;
    // The host may let the control go while EditMethod waits.
    const CComPtr<CVordelEditMgrCtrl> alive(this);
    *result = EditMethodSafely(name, methodXml, instrConfigXml, noContainer);
    return S_OK;
}

LONG CVordelEditMgrCtrl::EditMethodSafely(BSTR name, BSTR methodXml, BSTR instrConfigXml,
                                          LONG noContainer) {
    // Tested before m_busy is set: a refused nested call returns without clearing the flag of the
    // outer call that still waits.
    if (Waiting()) return kEditFailed;
    m_busy = true;
    LONG answer = kEditFailed;
    try {
        answer = OpenEditor(name, methodXml, instrConfigXml, noContainer);
    } catch (...) {
        // The current edit goes whichever step threw, so after a failure Editor() gives null, even
        // if an earlier editor was open.
        RetireEdit();
        answer = kEditFailed;
    }
    m_busy = false;
    return answer;
}

LONG CVordelEditMgrCtrl::OpenEditor(BSTR name, BSTR methodXml, BSTR instrConfigXml,
                                    LONG noContainer) {
    // Drawn before anything can return, so a launched program or a declined upgrade uses up a
    // cookie too.
    const LONG cookie = DrawEditCookie();
    // Stays local until the dialog is due; an early return frees it and leaves the edit in m_edit
    // as it was.
    auto method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
    if (IsNullOrEmpty(instrConfigXml)) {
        m_configXml.Empty();
        method->ChangeConfig(nullptr);
    } else {
        m_configXml = instrConfigXml;
        method->ChangeConfig(m_configXml);
    }
    m_methodName = name;
    const std::string methodName = tolk::BstrToUtf8(name);
    std::string text = tolk::BstrToUtf8(methodXml);

    // An untitled name with empty text goes this way, since no trait is found and the version is
    // 0.
    if (TakesNewMethodPath(methodName, AnalyzeMethodText(text))) {
        if (LaunchNewMadeTheMethod()) return kLaunchedNew;
        std::string defaultFile;
        GetDefaultXMLFileName(defaultFile, "Method", true);
        CComBSTR defaultXml;
        method->LoadFromXML(defaultFile.c_str(), *&defaultXml);
        // From here the default method is treated like a host's text, the version check included.
        text = tolk::BstrToUtf8(defaultXml);
    }
    m_methodXml = text;
    method->Initialize(m_methodXml);

    // Asks the loaded document for its version, not the earlier text search, which served only to
    // choose the path.
    if (method->Version() < 3) {
        const tolk::MessageBoxButton answer =
            tolk::AskMessageBox(kUpgradeQuestion, "", tolk::MessageBoxIcon::Question,
                                tolk::MessageBoxButtons::OkCancel, tolk::MessageBoxButton::Ok);
        // Declining still answers with the new cookie, although no dialog is made for it.
        if (answer != tolk::MessageBoxButton::Ok) return cookie;
        m_methodXml = UpgradeMethodText(text, method->Version());
        method->Initialize(m_methodXml);
    }
    method->AdaptToRegistry(nullptr);

    // The old editor goes only now, when the new document is ready. The sweep that follows frees
    // pairs whose dialogs the event loop has deleted; the one just retired stays.
    RetireEdit();
    DropRetiredEdits(false);
    QWidget* owner = noContainer == 0 ? m_widget.data() : nullptr;
    // Stored first because the dialog is built on a reference to the document. Moving the pair
    // later moves just the pointer, so that reference stays valid.
    m_edit.method = std::move(method);
    m_edit.dialog =
        new MethodEditorDialog(methodName, *m_edit.method, cookie, m_clientOptions, this, owner);
    m_widget->SetEditor(m_edit.dialog);
    m_widget->raise();
    m_widget->update();
    return cookie;
}

bool CVordelEditMgrCtrl::LaunchNewMadeTheMethod() {
    const std::string program = RegistryText(kSystemKey, "LaunchNew");
    std::error_code error;
    // The error_code form reports a file system error as "not there" instead of throwing.
    if (program.empty() || !std::filesystem::exists(program, error)) return false;
    // Only exit code 0 counts. With 1, or -1 for a program that could not start, the caller goes
    // on to the default method.
    return RunProgram(program, std::string("/new"), m_widget) == 0;
}

void CVordelEditMgrCtrl::RetireEdit() {
    if (m_widget) m_widget->SetEditor(nullptr);
    // Without this test, each call with no current edit would add an empty entry.
    if (!m_edit.method && !m_edit.dialog) return;
    if (m_edit.dialog) {
        m_edit.dialog->hide();
        // The call may come from inside one of the dialog's handlers, where deleting it directly
        // would destroy an object still in use.
        m_edit.dialog->deleteLater();
    }
    m_retired.push_back(std::move(m_edit));
    m_edit = Edit{};
}

void CVordelEditMgrCtrl::DropRetiredEdits(bool now) {
    std::vector<Edit> kept;
    for (Edit& edit : m_retired) {
        // Deleting the dialog clears its QPointer, so the next test leaves the entry behind. Its
        // document is freed when the list is replaced below, after the dialog.
        if (now) delete edit.dialog.data();
        if (edit.dialog) {
            kept.push_back(std::move(edit));
        }
    }
    m_retired = std::move(kept);
}

HRESULT CVordelEditMgrCtrl::EditFunction(LONG, BSTR, BSTR, LONG, LONG* result) {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::EditFunction(SHORT id, BSTR functionXml, BSTR instrConfigXml,
                                         LONG noContainer, LONG* result) {
    // LONG{id} selects the other overload; passing the SHORT itself would call this function
    // again.
    return EditFunction(LONG{id}, functionXml, instrConfigXml, noContainer, result);
}

HRESULT CVordelEditMgrCtrl::CancelEdit(LONG) {
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::ValidateAndReturn(LONG, BSTR* methodXml) {
    if (!methodXml) return E_POINTER;
    *methodXml = nullptr;
    // Null means no answer is possible now, while a dialog that fails validation gives an empty
    // string.
    if (Waiting() || !m_edit.dialog) return S_OK;
    try {
        const std::string xml = m_edit.dialog->Validate() ? m_edit.dialog->GetMethodXml() : "";
        *methodXml = tolk::BstrFromUtf8(xml);
    } catch (...) {
        *methodXml = nullptr;
    }
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::IsModified(LONG, LONG* modified) {
    if (!modified) return E_POINTER;
    *modified = m_edit.dialog ? m_edit.dialog->IsModified() : 0;
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::get_InstrClientOptions(LONG* options) {
    if (!options) return E_POINTER;
    *options = m_clientOptions;
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::put_InstrClientOptions(LONG options) {
    m_clientOptions = options;
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::AboutBox() {
    CAboutDlg about(false, m_widget);
    tolk::RunModal(about);
    return S_OK;
}

// The end of an edit

void CVordelEditMgrCtrl::EditEnded(MethodEditorDialog& dialog, bool ok) {
    std::optional<std::string> xml;
    bool failed = false;
    if (ok) {
        try {
            // Read while the dialog is alive, as the queued call may run after its deletion. If
            // this throws, the edit is reported as cancelled.
            xml = dialog.GetMethodXml();
        } catch (...) {
            failed = true;
        }
    }
    const LONG code = ok && !failed ? kEditCompletedOk : kEditCancelled;
    if (code != kEditCompletedOk) xml.reset();
    const LONG cookie = dialog.Cookie();
    const LONG modified = dialog.IsModified();
    // The queued call holds this reference, so the control outlives a host that lets go before the
    // sinks are told.
    const CComPtr<CVordelEditMgrCtrl> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, code, cookie, xml, modified] { self->NotifySinks(code, cookie, xml, modified); },
        Qt::QueuedConnection);
}

void CVordelEditMgrCtrl::OutsideProgramRuns(bool running) {
    // Repeating the same state does nothing, which pairs each AddRef with exactly one Release.
    if (running == m_programRuns) return;
    m_programRuns = running;
    if (running) {
        AddRef();
        return;
    }
    // Let go from the event loop: the editor's handler is still running.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { Release(); }, Qt::QueuedConnection);
}

void CVordelEditMgrCtrl::NotifySinks(LONG code, LONG cookie, const std::optional<std::string>& xml,
                                     LONG modified) {
    for (const CComPtr<IUnknown>& sink : m_editPoint->Sinks()) {
        // A fresh string for each sink, because the receiver owns it; sharing one would have it
        // freed twice. A cancelled edit passes null.
        BSTR copy = xml ? tolk::BstrFromUtf8(*xml) : nullptr;
        static_cast<IPrepEditorEvents*>(sink.p)->EditNotification(code, cookie, copy, modified, 0);
    }
}

void CVordelEditMgrCtrl::FireKeyPress(char16_t character) {
    for (const CComPtr<IUnknown>& sink : m_eventPoint->Sinks()) {
        // Passed by reference, so a sink may write to it. It is set anew for each sink, and a
        // change made by one does not reach the next.
        SHORT keyAscii = static_cast<SHORT>(character);
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BYREF | VT_I2;
        argument.piVal = &keyAscii;
        DISPPARAMS params{&argument, nullptr, 1, 0};
        static_cast<IDispatch*>(sink.p)->Invoke(DISPID_KEYPRESS, IID_NULL, 0, DISPATCH_METHOD,
                                                &params, nullptr, nullptr, nullptr);
    }
}

// Containers

HRESULT CVordelEditMgrCtrl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    return tolk::FindConnectionPointIn(m_points, iid, point);
}

HRESULT CVordelEditMgrCtrl::Embed(QWidget* container, QWidget** widget) {
    if (!container || !widget) return E_POINTER;
    *widget = nullptr;
    // The widget can be gone if an earlier container was destroyed with it; it is not made again.
    if (!m_widget) return E_UNEXPECTED;
    m_widget->setParent(container);
    if (container->layout()) container->layout()->addWidget(m_widget);
    // Needed because setParent hides a widget, even one that was visible before.
    m_widget->show();
    *widget = m_widget;
    return S_OK;
}

HRESULT CVordelEditMgrCtrl::DoVerb(LONG verb) {
    // The property page is the only verb supported; it opens modally over the control's widget.
    if (verb != OLEIVERB_PROPERTIES) return E_NOTIMPL;
    _DZolanEditMgr& self = *this;
    CVordelEditMgrPropPage page(&self, m_widget);
    tolk::RunModal(page);
    return S_OK;
}
