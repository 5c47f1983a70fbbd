/*
 * Makes the push buttons for the remote library's dialogs, placed in dialog units, and connects
 * Cancel; each dialog connects OK itself.
 */
#include "TolkRemoteDialogs/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkRemoteDialogs/RemoteResources.h"

namespace res = remote_resources;

QPushButton* AddButton(QDialog* dialog, const tolk::DialogUnits& units, const char* text,
                       unsigned id, int x, int y) {
    auto* button = new QPushButton(text, dialog);
    tolk::SetControlId(button, id);
    // The size is fixed at 50 by 14 units, so callers give only the top-left corner.
    units.Place(button, x, y, 50, 14);
    return button;
}

DialogButtons AddOkCancel(QDialog* dialog, const tolk::DialogUnits& units, int okX, int cancelX,
                          int y) {
    DialogButtons buttons{AddButton(dialog, units, "OK", res::kOk, okX, y),
                          AddButton(dialog, units, "Cancel", res::kCancel, cancelX, y)};
    buttons.ok->setDefault(true);
    // reject is virtual, so a dialog that overrides it, as ScanDialog does, gets its own version
    // called.
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
