// The dialogs of the Rivok diagnostics program: Set Serial Number (133),
// the About box and, opened by a click on the About box's icon, the
// Security Check Point (130) through which a service engineer shows or
// hides the method buttons. Each runs modally (tolk::RunModal).
#pragma once

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace rivok {

class CRivokDiagnosticsApp;
class RivokWorker;

// "Enter Password:"; OK hands the text to the app's service-code check.
class CSecurityCheckDlg : public QDialog {
    Q_OBJECT
public:
    CSecurityCheckDlg(CRivokDiagnosticsApp& app, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }

private:
    void OnOK();

    CRivokDiagnosticsApp& m_app;
    QLineEdit* m_edit;
};

// "New Serial Number:"; OK hands the text (at most 79 characters) to the
// worker, asks for it to be sent and empties the edit.
class CSerialNumberDlg : public QDialog {
    Q_OBJECT
public:
    CSerialNumberDlg(CRivokDiagnosticsApp& app, RivokWorker& worker, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }

private:
    void OnOK();

    CRivokDiagnosticsApp& m_app;
    RivokWorker& m_worker;
    QLineEdit* m_edit;
};

// The program's name and version; its icon opens the Security Check Point.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(CRivokDiagnosticsApp& app, QWidget* parent = nullptr);
    QToolButton* Icon() const { return m_icon; }

private:
    CRivokDiagnosticsApp& m_app;
    QToolButton* m_icon;
};

}  // namespace rivok
