// TamberMobilePhasePage: the "Mobile Phase" page of a Tamber pump slot
// (template 241, `CGeneralTamberPage` of the design) over its
// TamberMobilePhaseModel: solvent combos A-D 412-415 with the list editor
// "..." 494 for all four, sparge boxes A-D 483-486 and the sparge rate 470,
// pressure limits low 393 and high 394 with their unit texts 450 and 451,
// the gradient label 401 and the seven-column grid 379. Leaving any solvent
// combo stores the solvent list. Qt's own tooltips and help.
#pragma once

#include <array>

#include "TolkEditMgr/pages/MobilePhasePage.h"
#include "TolkEditMgr/pages/TamberMobilePhaseModel.h"

class QCheckBox;

class TamberMobilePhasePage : public MobilePhasePage {
    Q_OBJECT

public:
    // The template and its controls besides the shared ones.
    enum : unsigned { kTemplate = 241, kSpargeRate = 470, kSolventListButton = 494 };
    // The solvent combos and the sparge boxes of solvents A to D.
    static constexpr std::array<unsigned, TamberMobilePhaseModel::kSolventCount> kSolvents{
        kSolventA, kSolventB, 414, 415};
    static constexpr std::array<unsigned, TamberMobilePhaseModel::kSolventCount> kSparge{483, 484,
                                                                                         485, 486};

    TamberMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    TamberMobilePhaseModel& Model() { return static_cast<TamberMobilePhaseModel&>(BaseModel()); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    std::array<QComboBox*, TamberMobilePhaseModel::kSolventCount> m_solvents{};
    std::array<QCheckBox*, TamberMobilePhaseModel::kSolventCount> m_sparge{};
    QLineEdit* m_spargeRate;
};
