// The Pexin module dialog (template 249): per Lusk pump A, B, C a head size
// list (475-477) and a contribution list (478, 479, 498), over a
// PexinModuleForm; a disabled pump's lists are disabled. OK takes the
// selections (GetHeadSize, Contribution).
//
// Calling order: construct with a form after its Setup (the dialog
// initialises its copy); RunModal; on Accepted, Form().
#pragma once

#include <QDialog>
#include <array>

#include "TolkEditMgr/config/PexinModuleForm.h"

class QComboBox;

class PexinModuleDialog : public QDialog {
    Q_OBJECT

public:
    explicit PexinModuleDialog(const PexinModuleForm& form, QWidget* parent = nullptr);

    const PexinModuleForm& Form() const { return m_form; }
    QComboBox* HeadSizeList(int pump) const { return m_headSizes[static_cast<size_t>(pump)]; }
    QComboBox* ContributionList(int pump) const {
        return m_contributions[static_cast<size_t>(pump)];
    }

public slots:
    void accept() override;

private:
    PexinModuleForm m_form;
    std::array<QComboBox*, PexinModuleForm::kPumpCount> m_headSizes{};
    std::array<QComboBox*, PexinModuleForm::kPumpCount> m_contributions{};
};
