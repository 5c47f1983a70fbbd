// The system configuration dialog (template 240, "Tolkware Configuration"):
// the widgets of a SystemConfigModel, which holds the rules. Each row is an
// enable box, a module name edit and, for most rows, an instrument list and
// a "..." button; above them the radio buttons of systems 1 to 4 in the
// group "System" (shown only with four systems); below them Scan, OK and
// Cancel. The dialog tells the model what the user did and copies the
// model's state into the widgets afterwards; the lists are the model's own
// (through their ComboBoxControls).
//
// Constructing the dialog opens it (scan, load, suspend the pump-system
// servers); destroying it resumes them. The "..." buttons run the pump model
// dialog and the Pexin module dialog modally.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "TolkEditMgr/config/SystemConfigModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tolk {
class DialogUnits;
class QtComboBoxControl;
}  // namespace tolk

class SystemConfigDialog : public QDialog {
    Q_OBJECT

public:
    SystemConfigDialog(int clientOptions, int systemCount, QWidget* parent = nullptr);
    ~SystemConfigDialog() override;

    SystemConfigModel& Model() { return *m_model; }

    QCheckBox* Box(int row) const { return m_rows[static_cast<size_t>(row)].box; }
    QLineEdit* NameEdit(int row) const { return m_rows[static_cast<size_t>(row)].name; }
    // Null for a row without a list or without a "..." button.
    QComboBox* List(int row) const { return m_rows[static_cast<size_t>(row)].list; }
    QPushButton* ModelButton(int row) const { return m_rows[static_cast<size_t>(row)].button; }
    QRadioButton* Radio(int system) const { return m_radios[static_cast<size_t>(system)]; }
    QGroupBox* SystemGroup() const { return m_group; }
    QPushButton* ScanButton() const { return m_scan; }

public slots:
    void accept() override;

private:
    struct RowWidgets {
        QCheckBox* box = nullptr;
        QLineEdit* name = nullptr;
        QComboBox* list = nullptr;
        QPushButton* button = nullptr;
    };

    void BuildRows(const tolk::DialogUnits& units);
    // Copies the model's state into the widgets.
    void Refresh();
    void OnModelButton(int row);

    std::array<RowWidgets, SystemConfigModel::kRowCount> m_rows;
    std::array<QRadioButton*, kSystemCount> m_radios{};
    QGroupBox* m_group = nullptr;
    QPushButton* m_scan = nullptr;
    std::array<std::unique_ptr<tolk::QtComboBoxControl>, AssociationLists::kListCount> m_lists;
    std::unique_ptr<SystemConfigModel> m_model;
};

// Runs the dialog modally, as the method editor opens it; true after OK.
bool RunSystemConfigDialog(int clientOptions, int systemCount, QWidget* parent = nullptr);
