// TamberMobilePhasePage: the "Mobile Phase" page of a Tamber pump slot
// (template 241, `CGeneralTamberPage` of the design) over its
// TamberMobilePhaseModel: solvent combos A-D 412-415 with the list editor
// "..." 494 for all four, sparge boxes A-D 483-486 and the sparge rate 470,
// pressure limits low 393 and high 394 with their unit texts 450 and 451,
// the gradient label 401 and the seven-column grid 379. Leaving any solvent
// combo stores the solvent list. Qt's own tooltips and help.
#pragma once

#include <array>

#include "TolkEditMgr/pages/ModelPage.h"
#include "TolkEditMgr/pages/TamberMobilePhaseModel.h"

class GradientGridView;
class QCheckBox;

class TamberMobilePhasePage : public ModelPage {
    Q_OBJECT

public:
    enum : unsigned {
        kTemplate = 241,
        kLowLimit = 393,
        kHighLimit = 394,
        kGradientLabel = 401,
        kSolventA = 412,  // to 415 for D
        kLowUnit = 450,
        kHighUnit = 451,
        kSpargeRate = 470,
        kSpargeA = 483,  // to 486 for D
        kSolventListButton = 494,
    };

    TamberMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    TamberMobilePhaseModel& Model() { return static_cast<TamberMobilePhaseModel&>(BaseModel()); }
    GradientGridView* GridView() const { return m_gridView; }

    bool OnKillActive() override { return Model().OnKillActive(); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    std::array<QComboBox*, TamberMobilePhaseModel::kSolventCount> m_solvents{};
    std::array<QCheckBox*, TamberMobilePhaseModel::kSolventCount> m_sparge{};
    QLineEdit* m_spargeRate;
    QLabel* m_lowUnit;
    QLabel* m_highUnit;
    GradientGridView* m_gridView = nullptr;
};
