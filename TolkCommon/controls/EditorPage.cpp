/*
 * Gives editor pages their data exchange, tool tips and context help. Initialisation runs once, on
 * activation or on the first show, whichever comes first. Associate ties a variable to a control
 * and also puts the control under the page's event filter, through which its tool tip requests
 * arrive. Leaving a page goes through CompleteEdit, which saves only after exchange and validation
 * have both succeeded.
 */
#include "TolkCommon/controls/EditorPage.h"

#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <algorithm>

#include "Platform/com/Exceptions.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorHelp.h"
#include "TolkCommon/controls/ToolTipWidth.h"
#include "TolkCommon/services/Language.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"

EditorPage::EditorPage(unsigned int templateId, QDialog* owner, QWidget* parent)
    : QWidget(parent), m_pOwnerDialog(owner), m_nTemplateId(templateId) {}

EditorPage::~EditorPage() = default;

void EditorPage::SetModified(unsigned int mask, bool on) {
    if (on) {
        m_nModified |= mask;
    } else {
        m_nModified &= ~mask;
    }
}

void EditorPage::SetHelpFileType(int type) {
    tolk::SetHelpFileType(type);
}

void EditorPage::SetMirlHelp(bool mirl) {
    tolk::SetHelpFileType(mirl ? tolk::MirlHelp : tolk::StandardHelp);
}

bool EditorPage::CompleteEdit() {
    // A page without this flag has nothing to save and must not hold up its caller. InitDialog
    // does not set it; its own flag is m_bDialogInitialized.
    if (!m_bInitialized) return true;
    if (!UpdateData(true)) return false;
    // Runs after the exchange, so it can check the values just taken from the controls.
    if (!PostValidateFields()) return false;
    SaveToMethod();
    return true;
}

tolk::ToolTipAnswer EditorPage::ToolTipNotify(QWidget* tool) {
    unsigned int id = tolk::ControlId(tool);
    QWidget* control = tolk::FindControl(this, id);
    // The variable is looked up only when the page really has a widget with this identifier;
    // otherwise the answer is made without one.
    HalvorXmlVariable* variable =
        control ? HalvorXmlVariable::GetAssociation(m_controls.Control(id)) : nullptr;
    tolk::ToolTipAnswer answer =
        tolk::EditorToolTip(id, control != nullptr, control && control->isEnabled(), variable);
    // eventFilter shows the text from this member, not from the returned answer.
    m_strToolTipText = answer.text;
    return answer;
}

void EditorPage::HelpInfoHandler() {
    TessanHelpInfoHandler(m_strHelpFileName, "", m_strHelpTopicPath);
}

void EditorPage::TessanHelpInfoHandler(std::string file, std::string topic) {
    TessanHelpInfoHandler(std::move(file), "", std::move(topic));
}

void EditorPage::TessanHelpInfoHandler(std::string file, std::string inner, std::string topic) {
    std::string culture = "en";
    GetLocalLanguageSuffix(3, &culture);
    std::string root;
    GetRootXMLPath(root);
    if (topic.empty()) {
        topic = tolk::kDefaultHelpTopic;
        // Remembers the default only for a page without a topic of its own; an empty topic passed
        // by a caller does not overwrite one that is set.
        if (m_strHelpTopicPath.empty()) m_strHelpTopicPath = topic;
    }
    std::string path = tolk::HelpTopicPath(tolk::HelpFolder(root), culture,
                                           tolk::HelpInFilePart(file, inner, topic));
    std::string error = tolk::LaunchHelp(path);
    if (!error.empty()) tolk::ShowMessageBox(error, "error", tolk::MessageBoxIcon::Default);
}

bool EditorPage::OnCommand(unsigned int) {
    return false;
}

bool EditorPage::OnSetActive() {
    InitDialog();
    return true;
}

tolk::DialogControl* EditorPage::Control(unsigned int id) {
    return m_controls.Control(id);
}

// A DoDataExchange that throws CUserException makes this return false, which stops CompleteEdit
// before anything is saved. Other exceptions pass through.
bool EditorPage::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

void EditorPage::InitDialog() {
    if (m_bDialogInitialized) return;
    // Set before the call, so that an OnInitDialog which shows or activates the page does not
    // start initialisation again.
    m_bDialogInitialized = true;
    OnInitDialog();
}

void EditorPage::DoDataExchange(CDataExchange*) {}

void EditorPage::OnInitDialog() {
    // Until this flag is set, tool tips and F1 are left to QWidget.
    m_bBaseHelp = true;
}

void EditorPage::Associate(HalvorXmlVariable* variable, unsigned int controlId) {
    // A null variable is allowed: the control is still registered for tool tips.
    if (variable) variable->Associate(this, controlId);
    QWidget* control = tolk::FindControl(this, controlId);
    // Several variables may share a control; the check keeps it in the list once.
    if (control && !IsTool(control)) {
        m_tools.emplace_back(control);
        control->installEventFilter(this);
    }
}

void EditorPage::AssociateList(HalvorXmlVariable* variable,
                               std::initializer_list<unsigned int> controlIds) {
    for (unsigned int id : controlIds) {
        // A zero ends the list early: {5, 0, 7} associates only 5.
        if (id == 0) break;
        Associate(variable, id);
    }
}

bool EditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_bBaseHelp && IsTool(watched)) {
        auto* tool = static_cast<QWidget*>(watched);
        tolk::ToolTipAnswer answer = ToolTipNotify(tool);
        // A handled request with empty text hides the tip and still ends here; an unhandled one
        // goes on to QWidget.
        if (answer.handled) {
            if (m_strToolTipText.empty()) {
                QToolTip::hideText();
            } else {
                const QString text = tolk::WrapToolTipText(QString::fromStdString(m_strToolTipText),
                                                           QFontMetrics(QToolTip::font()));
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, tool);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool EditorPage::IsTool(const QObject* object) const {
    // The QPointer of a destroyed control reads as null, so its leftover entry matches no live
    // object.
    return std::any_of(m_tools.begin(), m_tools.end(),
                       [object](const QPointer<QWidget>& tool) { return tool.data() == object; });
}

void EditorPage::showEvent(QShowEvent* event) {
    // Covers a page shown without OnSetActive; after an earlier activation this returns at once.
    InitDialog();
    QWidget::showEvent(event);
}

void EditorPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && m_bBaseHelp) {
        HelpInfoHandler();
        // An accepted key does not travel on to the parent widgets, so F1 is answered once.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
