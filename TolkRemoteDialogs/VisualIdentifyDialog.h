// The visual-identify dialog: the user chooses for how many seconds (1 to
// 600) a listed instrument's display flashes. It starts with the time chosen
// last ("VisualIDSecs", 10 when that is missing or out of range); OK checks
// the entry, shows what to type and stays open when it is not a number in
// range, otherwise stores it and closes with OK. Sending is the caller's.
#pragma once

#include <QDialog>

class QLineEdit;

class VisualIdentifyDialog : public QDialog {
    Q_OBJECT

public:
    explicit VisualIdentifyDialog(QWidget* parent);

    // The seconds accepted by OK (the stored time before that).
    unsigned Seconds() const { return m_seconds; }
    QLineEdit* Edit() const { return m_edit; }

private:
    void OnOK();

    unsigned m_seconds;
    QLineEdit* m_edit;
};
