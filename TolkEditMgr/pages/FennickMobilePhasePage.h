// FennickMobilePhasePage: the "Mobile Phase" page of a Fennick pump slot
// (template 250, `CGeneralFennickPage` of the design) over its
// FennickMobilePhaseModel: solvent combos A 412 and B 413 with the list
// editor "..." 494, pressure limits low 393 and high 394 with their unit
// texts 450 and 451, the gradient label 401 and grid 379. Leaving combo A
// stores the solvent list. Qt's own tooltips and help.
#pragma once

#include <memory>

#include "TolkEditMgr/pages/FennickMobilePhaseModel.h"
#include "TolkEditMgr/pages/ModelPage.h"

class GradientGridView;

class FennickMobilePhasePage : public ModelPage {
    Q_OBJECT

public:
    enum : unsigned {
        kTemplate = 250,
        kLowLimit = 393,
        kHighLimit = 394,
        kGradientLabel = 401,
        kSolventA = 412,
        kSolventB = 413,
        kLowUnit = 450,
        kHighUnit = 451,
        kSolventListButton = 494,
    };

    FennickMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    FennickMobilePhaseModel& Model() { return static_cast<FennickMobilePhaseModel&>(BaseModel()); }
    GradientGridView* GridView() const { return m_gridView; }

    bool OnKillActive() override { return Model().OnKillActive(); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    QComboBox* m_solventA;
    QComboBox* m_solventB;
    QLabel* m_lowUnit;
    QLabel* m_highUnit;
    GradientGridView* m_gridView = nullptr;
};
