// TamberMobilePhaseModel: the values of a Tamber pump controller's "Mobile
// Phase" page (template 241, `CGeneralTamberPage` of the design; the widget
// is TamberMobilePhasePage): the names of solvents A to D, which of them are
// sparged and the sparge rate, the pressure limits in the locale's unit and
// the gradient table (time, flow, %B to %D, curve) of the module
// "Tamber-<slot+1>". The largest flow the grid takes is what the module's
// configured head size gave its table.
//
// Any difference, a different number of rows alone included, writes every
// value of the page and the whole gradient table again. Leaving any solvent
// combo stores the solvent list at once; completing the edit puts the four
// names at its head, D first.
#pragma once

#include <array>
#include <string>

#include "TolkEditMgr/pages/MobilePhaseModel.h"

class TamberParameters;

class TamberMobilePhaseModel : public MobilePhaseModel {
public:
    static constexpr int kSolventCount = 4;

    TamberMobilePhaseModel(PageOwner& owner, int slot)
        : MobilePhaseModel(owner, GradientGrid::kTamber, slot, kSolventCount) {}

    TamberParameters& Module();

    // The page's values (local pressure units; mL/min).
    int highLimit = 6000;
    int lowLimit = 0;
    std::array<std::string, kSolventCount> solvents;  // A to D
    std::array<int, kSolventCount> sparge{};          // 0 or 1
    int spargeRate = 0;

    void LoadFromMethod() override;
    void SaveToMethod() override;

private:
    bool Differs(TamberParameters& module);
};
