// Construction of the module status classes: the scalar members bound below
// the module element in the order of their declaration, then the arrays by
// their element names; and the Pexin pumps' flow contribution.
#include "TolkXML/ModuleStatus.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "TolkXML/ModuleParameters.h"
#include "TolkXML/NumberedElements.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

namespace {

// The contribution text of a Pexin pump that adds no flow.
constexpr const char* kNoContribution = "None";

// The organizer reports more than the positions the registry configures:
// states that are no position ("Unknown", "Not Installed") and the position
// a valve of another kind stands in. The method's valve choices leave them
// out; the status keeps every value it had a choice for, or it could
// neither show nor store them (a value without a choice would be written as
// the choice at that position of the list).
void KeepValveStates(HalvorXmlEnum& valve, const ChoiceList& before) {
    // Works on a copy of the list that AdaptValveChoices has just set; the valve itself changes
    // only when the merged list is handed back at the end.
    ChoiceList choices = *valve.GetChoices(0);
    for (const ListedChoice& state : before) {
        // Compares by value, not by text, so a position present in both lists keeps the name taken
        // from the registry. The search covers entries appended so far, so a value that occurs
        // twice in `before` is added once. With adapted values 1 and 2 and earlier values 1, 2 and
        // 5, only 5 is appended.
        bool listed = std::any_of(choices.begin(), choices.end(),
                                  [&](const ListedChoice& c) { return c.value == state.value; });
        // A choice that stands for its place in the list would mean something else at the end of
        // another list, so such entries are not carried over. Appending, not inserting, leaves the
        // places of the adapted choices unchanged.
        if (!state.IsByPosition() && !listed) choices.push_back(state);
    }
    valve.SetChoiceList(&choices, 0);
}

}  // namespace

IxtalXmlStatusDetail::IxtalXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      State(document, moduleName, "State", nullptr),
      Flow(document, moduleName, "Flow", nullptr),
      CompositionA(document, moduleName, "CompositionA", nullptr),
      CompositionB(document, moduleName, "CompositionB", nullptr),
      RunTime(document, moduleName, "RunTime", nullptr),
      Pressure(document, moduleName, "Pressure", nullptr),
      FlowSourceA(document, moduleName, "FlowSourceA", nullptr),
      FlowSourceB(document, moduleName, "FlowSourceB", nullptr),
      VentState(document, moduleName, "VentState", nullptr),
      Name(document, moduleName, "Name", nullptr) {}

// The four switches are separate members here, unlike the switch arrays of the other status
// classes, so they are bound in the initializer list and need no BindNumbered call.
TamberXmlStatusDetail::TamberXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      Alarm(document, moduleName, "Alarm", nullptr),
      Flow(document, moduleName, "Flow", nullptr),
      CompositionA(document, moduleName, "CompositionA", nullptr),
      CompositionB(document, moduleName, "CompositionB", nullptr),
      CompositionC(document, moduleName, "CompositionC", nullptr),
      CompositionD(document, moduleName, "CompositionD", nullptr),
      RunTime(document, moduleName, "RunTime", nullptr),
      Pressure(document, moduleName, "Pressure", nullptr),
      Temperature(document, moduleName, "Temperature", nullptr),
      SpargeRate(document, moduleName, "SpargeRate", nullptr),
      SpargeA(document, moduleName, "SpargeA", nullptr),
      SpargeB(document, moduleName, "SpargeB", nullptr),
      SpargeC(document, moduleName, "SpargeC", nullptr),
      SpargeD(document, moduleName, "SpargeD", nullptr),
      Switch1(document, moduleName, "Switch1", nullptr),
      Switch2(document, moduleName, "Switch2", nullptr),
      Switch3(document, moduleName, "Switch3", nullptr),
      Switch4(document, moduleName, "Switch4", nullptr),
      Name(document, moduleName, "Name", nullptr) {}

RivokXmlStatusDetail::RivokXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      State(document, moduleName, "State", nullptr),
      RunTime(document, moduleName, "RunTime", nullptr),
      Error(document, moduleName, "Error", nullptr),
      Name(document, moduleName, "Name", nullptr) {
    // Binds "Switch1" to "Switch6" and, below, "Valve1" to "Valve3"; the counts come from the
    // array sizes.
    BindNumbered(Switch, document, moduleName, "Switch", '1');
    BindNumbered(Valve, document, moduleName, "Valve", '1');
}

void RivokXmlStatusDetail::AdaptToRegistry(const char* configuration) {
    std::string rivok = ZolanSlotConfiguration(configuration, "Rivok");
    // Without an organizer the valves keep the choices they already have.
    if (rivok.empty()) return;
    // The array size is unsigned, while the valve index is passed on as an int, hence the cast.
    for (int valve = 0; valve < static_cast<int>(std::size(Valve)); ++valve) {
        // Has to be a copy taken before the next call: AdaptValveChoices replaces choice list 0,
        // and the earlier states could not be recovered from the valve afterwards.
        ChoiceList before = *Valve[valve].GetChoices(0);
        RivokParameters::AdaptValveChoices(valve, Valve[valve], rivok.c_str());
        // Puts back the states that the registry's choices leave out, so it must follow the
        // adaptation.
        KeepValveStates(Valve[valve], before);
    }
}

PexinXmlStatusDetail::PexinXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      State(document, moduleName, "State", nullptr),
      Error(document, moduleName, "Error", nullptr) {
    // Entry 0 is pump A, the same numbering as the `pump` argument of IsContributor.
    BindNumbered(Flow, document, moduleName, "Flow", 'A');
    BindNumbered(Pressure, document, moduleName, "Pressure", 'A');
    // These switches count from 0, so the start character must be given. With the default '1' the
    // four entries would look for "Switch1" to "Switch4", and "Switch0" would never be read.
    BindNumbered(Switch, document, moduleName, "Switch", '0');
    BindNumbered(Name, document, moduleName, "Name", 'A');
}

// Needs no document or module object: the answer comes from the registry alone and is read anew at
// each call.
bool PexinXmlStatusDetail::IsContributor(int pump, const char* configuration) {
    // Rejects a bad index before a registry key is built from it, so no defaults are stored for a
    // pump that does not exist.
    if (pump < 0 || pump > 2) return false;
    std::string pumpKey = ZolanPexinPumpKey(configuration, pump);
    // The type of the default selects the kind of value read: 1u a number, the std::string below a
    // text. Since missing values are stored, this query can write to the registry.
    uint32_t enable =
        ZolanXmlStatusDetail::GetValueFromRegistry(kZolanConfigurationsKey, pumpKey, "Enable", 1u);
    std::string contributor = ZolanXmlStatusDetail::GetValueFromRegistry(
        kZolanConfigurationsKey, pumpKey, "Contributor", std::string(kNoContribution));
    // Both conditions must hold. With nothing configured, Enable reads 1 and Contributor "None",
    // so the pump does not count until a contributor is set. The text comparison is exact and
    // case-sensitive: any text other than "None" counts.
    return enable != 0 && contributor != kNoContribution;
}

BrannockXmlStatusDetail::BrannockXmlStatusDetail(HalvorXmlDocument* document,
                                                 const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      LeftValve(document, moduleName, "LeftValve", nullptr),
      RightValve(document, moduleName, "RightValve", nullptr) {}

CorrinXmlStatusDetail::CorrinXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      Alarm(document, moduleName, "Alarm", nullptr),
      Temperature(document, moduleName, "Temperature", nullptr),
      SetPoint(document, moduleName, "SetPoint", nullptr),
      LowLimit(document, moduleName, "LowLimit", nullptr),
      HighLimit(document, moduleName, "HighLimit", nullptr) {}

// Switch is declared between Error and Flow but is absent from this list; its entries exist
// unbound from that point until the body names them.
FennickXmlStatusDetail::FennickXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      State(document, moduleName, "State", nullptr),
      Error(document, moduleName, "Error", nullptr),
      Flow(document, moduleName, "Flow", nullptr),
      Pressure(document, moduleName, "Pressure", nullptr),
      CompositionA(document, moduleName, "CompositionA", nullptr),
      CompositionB(document, moduleName, "CompositionB", nullptr),
      Name(document, moduleName, "Name", nullptr) {
    // Binds "Switch1" to "Switch4", counting from 1 by the explicit start character, unlike the
    // Pexin switches.
    BindNumbered(Switch, document, moduleName, "Switch", '1');
}
