/*
 * Lets the user choose a flashing time and remembers it. The constructor fills the edit from the
 * stored time, and OnOK passes the text to ReadSecondsEntry, which decides between a message and a
 * number. An accepted number goes to both m_seconds and the registry, so the caller and the next
 * dialog see the same time.
 */
#include "TolkRemoteDialogs/VisualIdentifyDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkRemoteDialogs/InstrumentCommands.h"
#include "TolkRemoteDialogs/RemoteResources.h"

namespace res = remote_resources;

// m_seconds is read from the registry before the body runs, because the edit's starting text is
// made from it.
VisualIdentifyDialog::VisualIdentifyDialog(QWidget* parent)
    : QDialog(parent), m_seconds(StoredVisualIdentifySeconds()), m_edit(new QLineEdit(this)) {
    setWindowTitle("Visual Identify");
    tolk::DialogUnits units(font());
    setFixedSize(units.X(221), units.Y(103));

    auto* about = new QLabel(
        "Many instrument modules support a \"Visual Identify\" mode in which the display will "
        "flash. Flashing will continue for the amount of time you request, or until it is "
        "disabled.",
        this);
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    units.Place(about, 5, 6, 209, 35);
    auto* prompt = new QLabel("Visual Identify Duration:", this);
    prompt->setAlignment(Qt::AlignRight | Qt::AlignTop);
    units.Place(prompt, 17, 54, 84, 8);
    tolk::SetControlId(m_edit, res::kDurationEdit);
    m_edit->setText(QString::number(m_seconds));
    units.Place(m_edit, 105, 51, 40, 13);
    units.Place(new QLabel("seconds", this), 150, 54, 31, 8);

    const DialogButtons buttons = AddOkCancel(this, units, 57, 114, 79);
    connect(buttons.ok, &QPushButton::clicked, this, &VisualIdentifyDialog::OnOK);
}

void VisualIdentifyDialog::OnOK() {
    const SecondsEntry entry = ReadSecondsEntry(m_edit->text().toStdString());
    // A typed "0" or "abc" brings up the message and leaves the dialog open, with the text
    // selected so that typing replaces it; " 45 " is accepted as 45.
    if (!entry.seconds) {
        tolk::ShowMessageBox(entry.message, "", tolk::MessageBoxIcon::Warning);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    // Changed only after the check, so Seconds() never returns a refused entry.
    m_seconds = *entry.seconds;
    StoreVisualIdentifySeconds(m_seconds);
    accept();
}
