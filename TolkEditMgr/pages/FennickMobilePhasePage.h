// FennickMobilePhasePage: the "Mobile Phase" page of a Fennick pump slot
// (template 250, `CGeneralFennickPage` of the design) over its
// FennickMobilePhaseModel: solvent combos A 412 and B 413 with the list
// editor "..." 494, pressure limits low 393 and high 394 with their unit
// texts 450 and 451, the gradient label 401 and grid 379. Leaving combo A
// stores the solvent list. Qt's own tooltips and help.
#pragma once

#include <memory>

#include "TolkEditMgr/pages/FennickMobilePhaseModel.h"
#include "TolkEditMgr/pages/MobilePhasePage.h"

class FennickMobilePhasePage : public MobilePhasePage {
    Q_OBJECT

public:
    // The template and its controls besides the shared ones.
    enum : unsigned { kTemplate = 250, kSolventListButton = 494 };

    FennickMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    FennickMobilePhaseModel& Model() { return static_cast<FennickMobilePhaseModel&>(BaseModel()); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
};
