// AnalogModel: the values of an Ixtal pump's "Analog" page (template 228,
// `CAnalogPage` of the design; the widget is AnalogPage): what the pump's
// two chart outputs carry (`Analog1`, `Analog2` of "Vordel<slot+1>"), each
// a choice of its schema list.
#pragma once

#include <vector>

#include "TolkEditMgr/pages/ChoicePositions.h"
#include "TolkEditMgr/pages/PageModel.h"

class IxtalParameters;

class AnalogModel : public PageModel {
public:
    AnalogModel(PageOwner& owner, int slot);

    int Slot() const { return m_slot; }
    // The chart out 1 and 2 positions.
    std::vector<int>& Positions() { return m_positions; }
    IxtalParameters& Module();
    static ChoiceVariables Outputs(IxtalParameters& module);

    void LoadFromMethod() override;
    void SaveToMethod() override;
    bool CompleteEdit() override;

private:
    int m_slot;
    std::vector<int> m_positions{-1, -1};
};
