// ColumnHeaterModel: the values of the column heater's page (template 252,
// `CGeneralCorrinPage` of the design; the widget is ColumnHeaterPage):
// whether the method controls the column temperature, the set point and the
// low and high temperature limits in °C, all in the module "Corrin".
//
// Completing the edit refuses inverted limits and a set point outside them,
// with a message and the focus on the field to mend, whether or not
// temperature control is enabled; a set point on a limit and equal limits
// pass. A failed reading of the controls keeps the edit open too.
#pragma once

#include "TolkEditMgr/pages/PageModel.h"

class CorrinParameters;

class ColumnHeaterModel : public PageModel {
public:
    // The controls of the page's template.
    enum Control : unsigned {
        kLowLimit = 478,
        kHighLimit = 479,
        kSetPoint = 480,
        kSetPointUnit = 481,
        kEnable = 482,
    };

    explicit ColumnHeaterModel(PageOwner& owner) : PageModel(owner) {}

    CorrinParameters& Module();

    // The page's values.
    int enable = 1;
    float highLimit = 0;
    float lowLimit = 0;
    float setPoint = 0;

    void LoadFromMethod() override;
    void SaveToMethod() override;
    bool CompleteEdit() override;
    // Leaving the page: the controls read.
    bool OnKillActive() { return UpdateData(true); }

private:
    // The first limit check that fails: its message shown and the focus on
    // its field; true when all pass.
    bool CheckLimits();
};
