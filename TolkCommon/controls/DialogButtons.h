// The OK (1) and Cancel (2) buttons of a dialog: 50 x 14 dialog units on
// one line, OK the default button, Cancel wired to the dialog's
// reject (which a dialog may override). OK is left for the dialog to wire.
#pragma once

class QDialog;
class QPushButton;

namespace tolk {
class DialogUnits;
}

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

DialogButtons AddOkCancel(QDialog* dialog, const tolk::DialogUnits& units, int okX, int cancelX,
                          int y);

// One more button of that size, with its control identifier.
QPushButton* AddButton(QDialog* dialog, const tolk::DialogUnits& units, const char* text,
                       unsigned id, int x, int y);
