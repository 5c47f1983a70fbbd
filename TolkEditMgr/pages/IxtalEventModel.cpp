#include "TolkEditMgr/pages/IxtalEventModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

IxtalParameters& IxtalEventModel::Module() {
    return *Method().GetIxtalModule(m_slot, true);
}

EventPageValues IxtalEventModel::ModuleValues() {
    IxtalParameters& module = Module();
    EventPageValues values;
    for (HalvorXmlEnum& output : module.InitialSwitch) values.choices.push_back(&output);
    values.choices.push_back(&module.VentValve);
    values.runEvents = &module.RunEvents;
    values.events = &module.Events;
    return values;
}
