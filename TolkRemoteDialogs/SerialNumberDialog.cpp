/*
 * Asks for a serial number and sends it to one instrument. The constructor builds the prompt, the
 * edit and the buttons, and OnOK makes a packet of the text and sends it before closing; Cancel
 * closes without sending.
 */
#include "TolkRemoteDialogs/SerialNumberDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkRemote/Packets.h"
#include "TolkRemoteDialogs/InstrumentCommands.h"
#include "TolkRemoteDialogs/RemoteResources.h"

namespace res = remote_resources;

// m_instrument is a copy, so the caller's entry need not outlive the constructor.
SerialNumberDialog::SerialNumberDialog(const InstrumentInfo& instrument, QWidget* parent)
    : QDialog(parent), m_instrument(instrument), m_edit(new QLineEdit(this)) {
    setWindowTitle("Enter new serial number");
    tolk::DialogUnits units(font());
    // The field's prompt stands above it; the rest keeps its places, lower
    // by the prompt's line.
    constexpr int kPromptLine = 10;
    setFixedSize(units.X(158), units.Y(54 + kPromptLine));

    auto* prompt = new QLabel("New &serial number:", this);
    // The buddy makes Alt+S, from the label's ampersand, move the focus to the edit.
    prompt->setBuddy(m_edit);
    units.Place(prompt, 7, 6, 144, 8);
    tolk::SetControlId(m_edit, res::kSerialNumberEdit);
    m_edit->setMaxLength(kMaxTyped);
    units.Place(m_edit, 7, 7 + kPromptLine, 144, 14);

    const DialogButtons buttons = AddOkCancel(this, units, 27, 81, 33 + kPromptLine);
    connect(buttons.ok, &QPushButton::clicked, this, &SerialNumberDialog::OnOK);
}

void SerialNumberDialog::OnOK() {
    // The text is converted to UTF-8, where a character outside ASCII takes several bytes, so the
    // packet's 83 bytes may hold fewer than 83 characters.
    SerialNumberPacket packet(m_edit->text().toStdString().c_str());
    SendToInstrument(m_instrument, kSetSerialNumberCommand, packet);
    accept();
}
