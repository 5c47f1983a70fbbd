// The serial-number dialog: the user types a new serial number for one
// listed instrument, and OK sends it to the instrument (command 2 with a
// SerialNumberPacket, which keeps the first 83 bytes) through a Remote of
// its own. The reply is not looked at: the dialog closes with OK.
#pragma once

#include <QDialog>

#include "TolkRemote/InstrumentInfo.h"

class QLineEdit;

class SerialNumberDialog : public QDialog {
    Q_OBJECT

public:
    // The edit takes at most this many characters.
    static constexpr int kMaxTyped = 84;

    SerialNumberDialog(const InstrumentInfo& instrument, QWidget* parent);

    QLineEdit* Edit() const { return m_edit; }

private:
    void OnOK();

    InstrumentInfo m_instrument;
    QLineEdit* m_edit;
};
