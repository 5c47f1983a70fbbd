// Modify (484): the method goes to the outside Launch program through the
// temporary method file and comes back when the program ends with 0.
#include <QPushButton>
#include <optional>

#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/MethodEditorServices.h"
#include "TolkEditMgr/TempMethodFile.h"
#include "TolkEditMgr/control/RunProgram.h"
#include "TolkXML/ZolanMethod.h"

namespace {

const bool modifyCommandRegistered = (EditorHooks().modify = Modify, true);

bool IsUnvisitedGenericPump(const EditorSlot& slot) {
    return slot.present && slot.kind == kGenericPump && !slot.visited;
}

// While it lives the dialog's owner knows that an outside program runs.
class OutsideProgramRun {
public:
    explicit OutsideProgramRun(MethodEditorOwner* owner) : m_owner(owner) {
        if (m_owner) m_owner->OutsideProgramRuns(true);
    }
    ~OutsideProgramRun() {
        if (m_owner) m_owner->OutsideProgramRuns(false);
    }
    OutsideProgramRun(const OutsideProgramRun&) = delete;
    OutsideProgramRun& operator=(const OutsideProgramRun&) = delete;

private:
    MethodEditorOwner* m_owner;
};

// While it lives OK and Modify are disabled.
class OkAndModifyDisabled {
public:
    explicit OkAndModifyDisabled(MethodEditorDialog& dialog)
        : m_buttons{dialog.Button(MethodEditorDialog::kOk),
                    dialog.Button(MethodEditorDialog::kModify)} {
        for (QWidget* button : m_buttons) button->setEnabled(false);
    }
    ~OkAndModifyDisabled() {
        for (QWidget* button : m_buttons) button->setEnabled(true);
    }
    OkAndModifyDisabled(const OkAndModifyDisabled&) = delete;
    OkAndModifyDisabled& operator=(const OkAndModifyDisabled&) = delete;

private:
    QWidget* m_buttons[2];
};

// Whether the Launch program ran and ended with 0.
bool LaunchProgramSucceeded(MethodEditorDialog& dialog) {
    if (dialog.LaunchProgram().empty()) return false;
    const OutsideProgramRun running(dialog.Owner());
    return RunProgram(dialog.LaunchProgram(), std::nullopt, &dialog) == 0;
}

}  // namespace

void Modify(MethodEditorDialog& dialog) {
    MethodEditorModel& model = dialog.Model();
    const EditorSlots& records = model.Slots();
    if (model.IsNewMethod()) {
        for (int slot = 0; slot < kButtonPositionCount; ++slot) {
            if (IsUnvisitedGenericPump(records[slot]) && !model.SelectSlot(slot)) return;
        }
    }
    if (!model.Validate()) return;
    const bool hadGenericPage = dialog.GenericPage() != nullptr;
    bool shown = false;
    for (int slot = kPumpButtonPositionCount - 1; slot >= 0; --slot) {
        if (!IsUnvisitedGenericPump(records[slot])) continue;
        model.SelectSlot(slot);
        shown = true;
    }
    if (shown) {
        // Takes back a switch that validation refused.
        model.SelectSlot(model.CurrentSlot());
        model.Validate();
    }

    ZolanMethod& method = model.Method();
    TempMethodFile(method, true);
    if (!LaunchProgramSucceeded(dialog)) return;
    TempMethodFile(method, false);
    const OkAndModifyDisabled disabled(dialog);
    model.ShowLoadedMethod();
    if (!hadGenericPage && model.IsNewMethod()) {
        model.SetNewMethod(false);
        method.DomPtr().DocumentElement().SetAttribute("modified", "true");
    }
}
