// The editor settings, the system menu and the reconciliation of the
// method, installed as hooks of the method editor dialog.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "Platform/process/ProcessState.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkEditMgr/EditorSettings.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/MethodEditorServices.h"
#include "TolkEditMgr/MethodReconciliation.h"
#include "TolkEditMgr/SystemMenu.h"
#include "TolkEditMgr/control/AboutDlg.h"

namespace {

// The height of the first dialog laid out in this process, before its
// system controls.
std::optional<int>& RememberedHeight() {
    static std::optional<int> height;
    return height;
}
// The lambda clears the height that ApplySettings keeps, so the next dialog measures and stores
// its own again.
const tolk::ProcessStateReset forgetHeight([] { RememberedHeight().reset(); });

void ReconcileDialogMethod(MethodEditorDialog& dialog) {
    const MethodEditorModel& model = dialog.Model();
    ReconcileMethod(dialog.GetMethod(), model.Slots(), model.IsNewMethod());
}

// The constant exists for its initializer, which fills in the hooks while the statics are set up.
// The dialog tests each of these hooks before calling it, so without this registration it would
// simply do without them.
const bool editorSettingsHooksRegistered = [] {
    MethodEditorHooks& hooks = EditorHooks();
    hooks.applySettings = ApplySettings;
    hooks.buildSystemMenu = BuildSystemMenu;
    hooks.systemCommand = SystemCommand;
    hooks.reconcileMethod = ReconcileDialogMethod;
    return true;
}();

}  // namespace

void ApplySettings(MethodEditorDialog& dialog) {
    const EditorSettings settings = ReadEditorSettings();
    dialog.SetLaunchProgram(settings.launch);

    dialog.adjustSize();
    // Stored before the header is added below, so heights do not pile up from dialog to dialog. If
    // the first one adjusts to 600 and the header is 40, 600 is kept; the next is set to 600 and
    // then grows to 640 as well.
    std::optional<int>& remembered = RememberedHeight();
    if (remembered) {
        dialog.resize(dialog.width(), *remembered);
    } else {
        remembered = dialog.height();
    }

    const BottomRow row = LayOutBottomRow(settings);
    EditorSystemControls* controls = dialog.SystemControls();
    if (row.placeSystemControls && controls) {
        // A header of 0 or less creates and shows no controls and leaves the height alone.
        const int header = std::max(controls->Header(), 0);
        if (header > 0) {
            dialog.SetSystemControlsHeight(header);
            dialog.resize(dialog.width(), dialog.height() + header);
            controls->CreateControls();
            controls->ShowControls(true);
        }
    } else if (controls) {
        controls->ShowControls(false);
    }
    // Modify stands left of Config: with Config hidden it takes its place.
    QPushButton* modify = dialog.Button(MethodEditorDialog::kModify);
    QPushButton* config = dialog.Button(MethodEditorDialog::kConfig);
    modify->setText(QString::fromStdString(row.modifyText));
    modify->setVisible(row.showModify);
    config->setVisible(row.showConfig);
}

void BuildSystemMenu(MethodEditorDialog& dialog, QMenu& menu) {
    menu.addSeparator();
    // The reference binds to the dialog's own copy of the texts, so SystemCommand later resolves a
    // command against the texts the menu was built from.
    const ProfileMenuTexts& texts = dialog.ProfileItemTexts() =
        ReadProfileMenuTexts(dialog.Model().PumpCount());
    if (std::any_of(texts.begin(), texts.end(), [](const auto& text) { return !text.empty(); })) {
        menu.addSeparator();
        for (int profile = 0; profile < kProfileCount; ++profile) {
            // A profile without text gets no item, but the numbers do not close up: with profile 1
            // empty, profile 2 still has kFirstProfileCommand + 2.
            if (texts[profile].empty()) continue;
            QAction* item = menu.addAction(QString::fromStdString(texts[profile]));
            item->setData(kFirstProfileCommand + profile);
            item->setCheckable(true);
            item->setChecked(profile == dialog.Profile());
        }
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("About Tolkware..."))->setData(kAboutCommand);
}

void SystemCommand(MethodEditorDialog& dialog, int command) {
    if (command == kAboutCommand) {
        CAboutDlg about(true, &dialog);
        tolk::RunModal(about);
        return;
    }
    const int profile = ProfileOfCommand(dialog.ProfileItemTexts(), command);
    // A negative profile means that the command belongs to no profile item, and it is ignored.
    if (profile >= 0) dialog.Model().SelectProfile(profile);
}
