#include "TolkRemoteDialogs/SerialNumberDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkRemote/Packets.h"
#include "TolkRemoteDialogs/InstrumentCommands.h"
#include "TolkRemoteDialogs/RemoteResources.h"

namespace res = remote_resources;

SerialNumberDialog::SerialNumberDialog(const InstrumentInfo& instrument, QWidget* parent)
    : QDialog(parent), m_instrument(instrument), m_edit(new QLineEdit(this)) {
    setWindowTitle("Enter new serial number");
    tolk::DialogUnits units(font());
    setFixedSize(units.X(158), units.Y(54));

    tolk::SetControlId(m_edit, res::kSerialNumberEdit);
    m_edit->setMaxLength(kMaxTyped);
    units.Place(m_edit, 7, 7, 144, 14);

    const DialogButtons buttons = AddOkCancel(this, units, 27, 81, 33);
    connect(buttons.ok, &QPushButton::clicked, this, &SerialNumberDialog::OnOK);
}

void SerialNumberDialog::OnOK() {
    SerialNumberPacket packet(m_edit->text().toStdString().c_str());
    SendToInstrument(m_instrument, kSetSerialNumberCommand, packet);
    accept();
}
