// FennickMobilePhaseModel: the values of a Fennick pump's "Mobile Phase"
// page (template 250, `CGeneralFennickPage` of the design; the widget is
// FennickMobilePhasePage): the two solvent names, the pressure limits in the
// locale's unit and the gradient table of the module "Fennick-<slot+1>".
// The largest flow the grid takes is what the module's configured head size
// gave its table; the page reads no head size itself.
//
// Only leaving solvent A's combo stores the solvent list at once; solvent
// B's name reaches the list then or when the edit completes, which puts
// both names at its head, B first.
#pragma once

#include <string>

#include "TolkEditMgr/pages/MobilePhaseModel.h"

class FennickParameters;

class FennickMobilePhaseModel : public MobilePhaseModel {
public:
    FennickMobilePhaseModel(PageOwner& owner, int slot)
        : MobilePhaseModel(owner, GradientGrid::kFennick, slot, 2) {}

    FennickParameters& Module();

    // The page's values (local pressure units).
    std::string solventA;
    std::string solventB;
    int highLimit = 0;
    int lowLimit = 0;

    void LoadFromMethod() override;
    void SaveToMethod() override;

private:
    bool Differs(FennickParameters& module);
};
