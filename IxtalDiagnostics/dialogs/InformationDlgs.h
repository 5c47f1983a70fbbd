// The dialogs that show what the pump tells about itself: Life Counters
// (template 130), Pressure Transducers Offsets (144) and System Information
// (132). Each opening reads its reply into a new packet through the
// mailbox; the fields show "---" until the read has been served without
// failure (InformationTexts.h).
#pragma once

#include <QDialog>
#include <initializer_list>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;

namespace ixtal {

class CVordelDiagnosticsView;

// One reading dialog: value fields with their identifiers, a Done button.
class CReadingDlg : public QDialog {
    Q_OBJECT
public:
    // Fields back to "---", the read queued, the dialog run modally.
    int Open();

protected:
    // A labelled value field with its identifier (and unit).
    struct ValueRow {
        const char* label;
        int id;
        const char* unit = nullptr;
    };

    CReadingDlg(CVordelDiagnosticsView& view, const char* title, QWidget* parent);
    // Rows of value fields, in reading order, in a group box with `title`
    // (none: without a box).
    QWidget* AddRows(const char* title, std::initializer_list<ValueRow> rows);
    // Queues the read whose served reply fills the fields.
    virtual void QueueRead() = 0;
    void Fill(const std::vector<std::string>& texts);
    // Lays the dialog out: the groups, then Done.
    void Finish(QLayout* body);

    CVordelDiagnosticsView& m_view;

private:
    std::vector<QLabel*> m_values;
};

class CLifeCountersDlg : public CReadingDlg {
    Q_OBJECT
public:
    CLifeCountersDlg(CVordelDiagnosticsView& view, QWidget* parent);

private:
    void QueueRead() override;
};

class CPressureOffsetsDlg : public CReadingDlg {
    Q_OBJECT
public:
    CPressureOffsetsDlg(CVordelDiagnosticsView& view, QWidget* parent);

private:
    void QueueRead() override;
};

class CSystemInfoDlg : public CReadingDlg {
    Q_OBJECT
public:
    CSystemInfoDlg(CVordelDiagnosticsView& view, QWidget* parent);

private:
    void QueueRead() override;
};

}  // namespace ixtal
