// EditorPage: the base of every module page of the method editor. It holds
// the page's owner dialog, a set of modified bits, an error flag, the
// edit-completion protocol through which the editor dialog asks each page to
// check its fields and write them into the method, tooltips whose texts come
// from the schema variables kept with the page's controls, and the context
// help that F1 opens.
//
// The page is the dialog of its controls (DialogControls): its children
// carry their control identifiers (SetControlId), so a variable is bound to
// a control with Associate(variable, id) as in any dialog, and the data
// exchange of the page's DoDataExchange finds it there.
//
// Activation: the child sheet calls OnSetActive when the page becomes the
// shown one (its OnInitDialog has run by then) and OnKillActive before it
// shows another; a page that answers false to OnKillActive stays shown.
//
// Tooltips and F1 help are those of the base only for a page whose
// OnInitDialog runs the base's (as the Ixtal mobile-phase page does); other
// pages keep Qt's own. Everything runs on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <string>
#include <vector>

#include "TolkCommon/controls/EditorToolTips.h"
#include "TolkCommon/controls/QtDialogControls.h"

class CDataExchange;
class HalvorXmlVariable;
class QDialog;

class EditorPage : public QWidget, public tolk::DialogControls {
    Q_OBJECT

public:
    ~EditorPage() override;

    // The editor dialog that owns the page (not owned).
    QDialog* GetParentDlg() const { return m_pOwnerDialog; }
    unsigned int TemplateId() const { return m_nTemplateId; }
    unsigned int GetModified() const { return m_nModified; }
    // Sets (on) or clears the bits of `mask`.
    void SetModified(unsigned int mask, bool on);
    void SetHelpTopic(unsigned int topic) { m_nHelpTopic = topic; }
    unsigned int HelpTopic() const { return m_nHelpTopic; }

    // The console help file for all pages: type 1 "mirltsnconsl", any other
    // "tsnconsl"; SetMirlHelp(true) is type 1.
    static void SetHelpFileType(int type);
    static void SetMirlHelp(bool mirl);

    // Checks the page's fields and writes them into the method. The base's:
    // true at once while the page is not initialised; otherwise false when
    // a control cannot be read or PostValidateFields refuses, else
    // SaveToMethod and true.
    virtual bool CompleteEdit();
    virtual bool PostValidateFields() { return true; }
    virtual bool IsModified() { return false; }
    virtual bool HasError() { return m_bError; }
    virtual void SetError(bool error) { m_bError = error; }
    // Fill the controls from the module's parameters, and write them back.
    virtual void LoadFromMethod() = 0;
    virtual void SaveToMethod() = 0;
    // The tooltip of one of the page's controls (see EditorToolTips.h); the
    // text is kept in the page until the next one.
    virtual tolk::ToolTipAnswer ToolTipNotify(QWidget* tool);
    // F1: the page's help file and topic (empty: the console's help and the
    // default topic, which then becomes the page's topic).
    virtual void HelpInfoHandler();
    virtual void TessanHelpInfoHandler(std::string file, std::string topic);
    virtual void TessanHelpInfoHandler(std::string file, std::string inner, std::string topic);
    // A command the child sheet offers its active page first; true when the
    // page handled it.
    virtual bool OnCommand(unsigned int commandId);
    // The sheet shows the page (the base: OnInitDialog once; true).
    virtual bool OnSetActive();
    // The sheet is about to show another page; false keeps this one (the
    // base: true).
    virtual bool OnKillActive() { return true; }

    tolk::DialogControl* Control(unsigned int id) override;
    // One data exchange of the page (DoDataExchange); false when a control
    // failed it.
    bool UpdateData(bool saveAndValidate);
    // Runs OnInitDialog once; the first showing of the page does it too.
    void InitDialog();
    // Whether the page's window is set up (OnInitDialog has run).
    bool HasWindow() const { return m_bDialogInitialized; }
    // Whether the base's tooltips and F1 help are on (the base's
    // OnInitDialog ran).
    bool UsesBaseHelp() const { return m_bBaseHelp; }

protected:
    EditorPage(unsigned int templateId, QDialog* owner, QWidget* parent = nullptr);

    virtual void DoDataExchange(CDataExchange* exchange);
    // The base's turns on its tooltips and F1 help.
    virtual void OnInitDialog();

    // Binds the variable (when given) to the control and registers the
    // control, when the page has it, for the page's tooltips.
    void Associate(HalvorXmlVariable* variable, unsigned int controlId);
    // The same for each identifier up to the first 0.
    void AssociateList(HalvorXmlVariable* variable, std::initializer_list<unsigned int> controlIds);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Set by a page that relies on the base's CompleteEdit once its
    // controls hold the method's values.
    bool m_bInitialized = false;
    // Compiled help file without ".chm" (empty: the console's) and topic
    // path (empty: the default topic).
    std::string m_strHelpFileName;
    std::string m_strHelpTopicPath;

private:
    bool IsTool(const QObject* object) const;

    QDialog* m_pOwnerDialog;
    unsigned int m_nTemplateId;
    unsigned int m_nHelpTopic = 0;
    std::string m_strToolTipText;
    unsigned int m_nModified = 0;
    bool m_bError = false;
    bool m_bDialogInitialized = false;
    bool m_bBaseHelp = false;
    tolk::WidgetControls m_controls{this};
    // The controls registered for tooltips; gone ones read as null.
    std::vector<QPointer<QWidget>> m_tools;
};
