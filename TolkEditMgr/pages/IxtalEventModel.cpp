/*
 * Supplies the event page with its module's values, appending the vent valve after the shared ones
 * so that it comes last.
 */
#include "TolkEditMgr/pages/IxtalEventModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

IxtalParameters& IxtalEventModel::Module() {
    return *Method().GetIxtalModule(m_slot, true);
}

EventPageValues IxtalEventModel::ModuleValues() {
    IxtalParameters& module = Module();
    EventPageValues values = SwitchesAndEvents(module);
    values.choices.push_back(&module.VentValve);
    return values;
}
