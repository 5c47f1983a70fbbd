// CVordelEditMgrCtrl: the method editor control "Halvor.ZolanEditMgr.1"
// that the host creates to edit one Zolan method. The host hands it the
// method name, the method XML and the configuration XML (EditMethod); the
// control loads the text into a method document, upgrades a method of an
// older version with the user's consent, adapts it to the registry
// configuration and opens the editor dialog (MethodEditorDialog) as a
// modeless top-level window. The edited XML goes back to the host on
// request (ValidateAndReturn) or, when the user closes the editor, through
// the host's edit-notification sinks.
//
// Interfaces: _DZolanEditMgr (also as IDispatch, table-driven), IPrepEditor
// (the same operations by vtable), IConnectionPointContainer (points for
// IPrepEditorEvents and _DZolanEditMgrEvents) and IEmbeddedControl.
//
// Each EditMethod loads into a document of its own: an editor that stays
// open (a declined upgrade) keeps its document untouched. A replaced editor
// is hidden and deleted later from the event loop, never inside one of its
// own handlers; its document goes with it. While EditMethod waits (the
// LaunchNew program, the upgrade question) or the editor's Modify runs its
// outside program, a further EditMethod answers -4 and ValidateAndReturn
// null, and the control stays alive. The sinks hear of the end of an edit from
// a queued call, after the dialog's handler returned, each with its own
// copy of the XML.
//
// Made only in a process with a QApplication; GUI thread only.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ConnectionPoints.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/control/PrepEditor.h"
#include "TolkEditMgr/control/ZolanEditMgr.h"

class EditMgrWidget;
class ZolanMethod;

class CVordelEditMgrCtrl final
    : public tolk::ComObject<_DZolanEditMgr, IPrepEditor, IConnectionPointContainer,
                             IEmbeddedControl>,
      private MethodEditorOwner {
public:
    CVordelEditMgrCtrl();
    ~CVordelEditMgrCtrl() override;

    // IDispatch (for _DZolanEditMgr and IPrepEditor alike)
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // _DZolanEditMgr and IPrepEditor
    HRESULT EditMethod(BSTR name, BSTR methodXml, BSTR instrConfigXml, LONG noContainer,
                       LONG* result) override;
    HRESULT EditFunction(LONG id, BSTR functionXml, BSTR instrConfigXml, LONG noContainer,
                         LONG* result) override;
    HRESULT EditFunction(SHORT id, BSTR functionXml, BSTR instrConfigXml, LONG noContainer,
                         LONG* result) override;
    HRESULT CancelEdit(LONG cookie) override;
    HRESULT ValidateAndReturn(LONG cookie, BSTR* methodXml) override;
    HRESULT IsModified(LONG cookie, LONG* modified) override;
    HRESULT get_InstrClientOptions(LONG* options) override;
    HRESULT put_InstrClientOptions(LONG options) override;
    HRESULT AboutBox() override;

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IEmbeddedControl
    HRESULT Embed(QWidget* container, QWidget** widget) override;
    HRESULT DoVerb(LONG verb) override;

    // The open (or last) editor; null when none was opened.
    MethodEditorDialog* Editor() const { return m_edit.dialog; }
    QWidget* Widget() const;

private:
    struct Edit {
        std::unique_ptr<ZolanMethod> method;
        QPointer<MethodEditorDialog> dialog;
    };

    LONG EditMethodSafely(BSTR name, BSTR methodXml, BSTR instrConfigXml, LONG noContainer);
    LONG OpenEditor(BSTR name, BSTR methodXml, BSTR instrConfigXml, LONG noContainer);
    // Whether the LaunchNew program ran and ended with 0.
    bool LaunchNewMadeTheMethod();
    // The current edit goes: its dialog is hidden and deleted later.
    void RetireEdit();
    // Deletes what retired edits are left (their dialogs first).
    void DropRetiredEdits(bool now);
    void EditEnded(MethodEditorDialog& dialog, bool ok) override;
    void OutsideProgramRuns(bool running) override;
    // EditMethod is waiting, or an outside program runs for the editor.
    bool Waiting() const { return m_busy || m_programRuns; }
    void NotifySinks(LONG code, LONG cookie, const std::optional<std::string>& xml, LONG modified);
    void FireKeyPress(char16_t character);

    CComPtr<tolk::ConnectionPoint> m_editPoint;
    CComPtr<tolk::ConnectionPoint> m_eventPoint;
    std::vector<CComPtr<tolk::ConnectionPoint>> m_points;
    Edit m_edit;
    std::vector<Edit> m_retired;
    LONG m_clientOptions = 0;
    CComBSTR m_methodXml;
    CComBSTR m_methodName;
    CComBSTR m_configXml;
    QPointer<EditMgrWidget> m_widget;
    // EditMethod is waiting (an outside program, a question).
    bool m_busy = false;
    // Modify's outside program runs.
    bool m_programRuns = false;
};

// Whether a control can be made here: a QApplication exists.
bool CanMakeEditMgrControl();
