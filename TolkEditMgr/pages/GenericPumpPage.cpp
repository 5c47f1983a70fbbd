/*
 * Hosts the outside pump editors in a child widget of the dialog and passes the page calls on to
 * GenericPumpModel. The model calls back through CreateEditor when a slot needs its editor, and
 * the widget answers with a CHGeneric placed on itself. A factory stored in EditorHooks during
 * static initialization lets the dialog make the page.
 */
#include "TolkEditMgr/pages/GenericPumpPage.h"

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/pages/HGeneric.h"
#include "TolkXML/ZolanMethod.h"

namespace {

// Installs the generic pump page of every editor dialog.
[[maybe_unused]] const bool genericPumpPageRegistered = (
    EditorHooks().makeGenericPumpPage = [](MethodEditorDialog& dialog,
                                           int clientOptions) -> std::unique_ptr<GenericPumpPage> {
        return std::make_unique<CGenericPumpPage>(dialog, clientOptions);
    },
    true);

}  // namespace

// The model keeps references to the dialog's method and slots, so the page must not be used after
// the dialog is gone.
CGenericPumpPage::CGenericPumpPage(MethodEditorDialog& dialog, int clientOptions)
    : QWidget(&dialog), m_model(*this, dialog.GetMethod(), dialog.Model().Slots(), clientOptions) {
    tolk::SetControlId(this, kTemplate);
}

CGenericPumpPage::~CGenericPumpPage() = default;

void CGenericPumpPage::EditSlot(int slot, int profile, const std::string& methodName) {
    m_model.EditSlot(slot, profile, methodName);
}

bool CGenericPumpPage::SaveSlot(int slot, float runTime, EditorSystemControls* controls) {
    return m_model.SaveSlot(slot, runTime, controls);
}

void CGenericPumpPage::HideSlot(int slot) {
    m_model.HideSlot(slot);
}

std::string CGenericPumpPage::GetFirstSlotXml() {
    return m_model.GetFirstSlotXml();
}

void CGenericPumpPage::Cancel() {
    m_model.Cancel();
    hide();
}

void CGenericPumpPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (int slot = 0; slot < GenericPumpModel::kSlots; ++slot) {
        // The cast holds because CreateEditor makes nothing but CHGeneric; slots without an editor
        // give null and are skipped.
        if (auto* editor = static_cast<CHGeneric*>(m_model.Editor(slot))) editor->Place();
    }
}

std::unique_ptr<OutsideEditor> CGenericPumpPage::CreateEditor(const std::string& classText) {
    return CHGeneric::Create(classText, this);
}
