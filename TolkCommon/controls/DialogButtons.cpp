/*
 * Builds the push buttons of a dialog: one helper creates the button, tags it with its control
 * identifier and places it by dialog units, and the OK and Cancel pair is made through it.
 */
#include "TolkCommon/controls/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"

namespace {

// The identifiers every dialog gives its OK and Cancel buttons.
constexpr unsigned kOk = 1;
constexpr unsigned kCancel = 2;

}  // namespace

QPushButton* AddButton(QDialog* dialog, const tolk::DialogUnits& units, const char* text,
                       unsigned id, int x, int y) {
    // The dialog becomes the parent and so deletes the button; callers get a pointer they do not
    // own.
    auto* button = new QPushButton(text, dialog);
    tolk::SetControlId(button, id);
    units.Place(button, x, y, 50, 14);
    return button;
}

DialogButtons AddOkCancel(QDialog* dialog, const tolk::DialogUnits& units, int okX, int cancelX,
                          int y) {
    DialogButtons buttons{AddButton(dialog, units, "OK", kOk, okX, y),
                          AddButton(dialog, units, "Cancel", kCancel, cancelX, y)};
    buttons.ok->setDefault(true);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
