/*
 * Moves the two column temperatures between the Tamber module and the page's own integers, and
 * adds the chart output to the choices and events that the base model handles.
 */
#include "TolkEditMgr/pages/TamberEventModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

TamberParameters& TamberEventModel::Module() {
    return *Method().GetTamberModule(m_slot, true);
}

EventPageValues TamberEventModel::ModuleValues() {
    TamberParameters& module = Module();
    EventPageValues values = SwitchesAndEvents(module);
    // Appended last, so that its position matches the chart output list, which the page also adds
    // after its switch lists.
    values.choices.push_back(&module.Analog);
    return values;
}

void TamberEventModel::LoadOwnValues() {
    TamberParameters& module = Module();
    setPoint = module.ColumnTemperature;
    highLimit = module.ColumnTemperatureLimit;
}

bool TamberEventModel::OwnValuesDiffer() {
    TamberParameters& module = Module();
    // The casts compare the stored values as integers, the form in which the page holds them.
    return static_cast<int>(module.ColumnTemperature) != setPoint ||
           static_cast<int>(module.ColumnTemperatureLimit) != highLimit;
}

void TamberEventModel::SaveMore() {
    TamberParameters& module = Module();
    module.ColumnTemperature = setPoint;
    module.ColumnTemperatureLimit = highLimit;
}
