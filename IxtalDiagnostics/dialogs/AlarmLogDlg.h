// Instruments Alarm Log (template 146): the suite's alarm log shown whole,
// scrolled to its end. A file that cannot be opened gives "Invalid File!"
// and no dialog. "Wordpad..." opens the file in the desktop's own viewer
// (xdg-open), not waited for; a failed start is told in a box.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace ixtal {

class CAlarmLogDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAlarmLogDlg(QWidget* parent);

    // Reads the log and runs the dialog modally; 0 when the file cannot be
    // opened.
    int Open();
    const std::string& FileName() const { return m_fileName; }

private:
    void OnWordpad();

    std::string m_fileName;
    QPlainTextEdit* m_text;
};

}  // namespace ixtal
