/*
 * Hands the event page pointers into its slot's module, looked up anew on each call.
 */
#include "TolkEditMgr/pages/FennickEventModel.h"

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

FennickParameters& FennickEventModel::Module() {
    return *Method().GetFennickModule(m_slot, true);
}

EventPageValues FennickEventModel::ModuleValues() {
    return SwitchesAndEvents(Module());
}
