// The members of each parameter module in the order the libraries that read
// them expect, with the element each is bound to ("Table/Row" for a table).
#pragma once

#include <string>
#include <vector>

#include "TolkXML/ModuleParameters.h"

namespace tolk::testing {

// Pairs a variable with the element name it should be bound to. The pointer refers into the
// parameters object given to MembersOf and owns nothing, so the list must not outlive that object.
struct ModuleMember {
    HalvorXmlVariable* variable;
    std::string element;
};
using ModuleMembers = std::vector<ModuleMember>;

// Adds one entry for each array item, numbered from 1: item 0 with prefix "InitialSwitch" becomes
// "InitialSwitch1". The count must not exceed the array's length, since the items are addressed
// directly.
inline void AddSwitches(ModuleMembers& members, HalvorXmlEnum* switches, int count,
                        const char* prefix) {
    for (int i = 0; i < count; ++i) {
        members.push_back({&switches[i], prefix + std::to_string(i + 1)});
    }
}

// Takes the module by reference because the list keeps the addresses of its members; a copy would
// leave them dangling. The order of entries matters: ParameterModulesTest expects each address to
// be higher than the one before, so a new member has to be listed at the place where its class
// declares it.
inline ModuleMembers MembersOf(IxtalParameters& m) {
    ModuleMembers members = {
        {&m.FlowSourceA, "FlowSourceA"},           {&m.FlowSourceB, "FlowSourceB"},
        {&m.SolventNameA, "SolventNameA"},         {&m.SolventNameB, "SolventNameB"},
        {&m.LowPressureLimit, "LowPressureLimit"}, {&m.HighPressureLimit, "HighPressureLimit"},
        {&m.SealWashPeriod, "SealWashPeriod"}};
    // The array lies between SealWashPeriod and VentValve, so its items are added here and the
    // rest of the list follows in a second step.
    AddSwitches(members, m.InitialSwitch, 4, "InitialSwitch");
    // Tables are given as table name and row name, because that is what the test puts together
    // from TableName and VariableName. A plain variable has just its element name.
    members.insert(members.end(), {{&m.VentValve, "VentValve"},
                                   {&m.Analog1, "Analog1"},
                                   {&m.Analog2, "Analog2"},
                                   {&m.Gradient, "GradientTable/GradientRow"},
                                   {&m.RunEvents, "RunEvents"},
                                   {&m.Events, "EventTable/EventRow"}});
    return members;
}

// This module lists all four solvent names before the four sparge switches, grouped by kind and
// not by solvent letter. It has one Analog, where the Ixtal module has Analog1 and Analog2.
inline ModuleMembers MembersOf(TamberParameters& m) {
    ModuleMembers members = {{&m.SolventNameA, "SolventNameA"},
                             {&m.SolventNameB, "SolventNameB"},
                             {&m.SolventNameC, "SolventNameC"},
                             {&m.SolventNameD, "SolventNameD"},
                             {&m.SpargeA, "SpargeA"},
                             {&m.SpargeB, "SpargeB"},
                             {&m.SpargeC, "SpargeC"},
                             {&m.SpargeD, "SpargeD"},
                             {&m.SpargeRate, "SpargeRate"},
                             {&m.LowPressureLimit, "LowPressureLimit"},
                             {&m.HighPressureLimit, "HighPressureLimit"}};
    AddSwitches(members, m.InitialSwitch, 4, "InitialSwitch");
    members.insert(members.end(), {{&m.ColumnTemperature, "ColumnTemperature"},
                                   {&m.ColumnTemperatureLimit, "ColumnTemperatureLimit"},
                                   {&m.Analog, "Analog"},
                                   {&m.Gradient, "GradientTable/GradientRow"},
                                   {&m.RunEvents, "RunEvents"},
                                   {&m.Events, "EventTable/EventRow"}});
    return members;
}

// The switches come straight after the pressure limits, and the gradient straight after the
// switches; this module lists no analog outputs or valves in between.
inline ModuleMembers MembersOf(FennickParameters& m) {
    ModuleMembers members = {{&m.SolventNameA, "SolventNameA"},
                             {&m.SolventNameB, "SolventNameB"},
                             {&m.LowPressureLimit, "LowPressureLimit"},
                             {&m.HighPressureLimit, "HighPressureLimit"}};
    AddSwitches(members, m.InitialSwitch, 4, "InitialSwitch");
    members.insert(members.end(), {{&m.Gradient, "GradientTable/GradientRow"},
                                   {&m.RunEvents, "RunEvents"},
                                   {&m.Events, "EventTable/EventRow"}});
    return members;
}

// Without arrays or tables the whole list can be returned at once.
inline ModuleMembers MembersOf(CorrinParameters& m) {
    return {{&m.Enable, "Enable"},
            {&m.Temperature, "Temperature"},
            {&m.LowTemperatureLimit, "LowTemperatureLimit"},
            {&m.HighTemperatureLimit, "HighTemperatureLimit"}};
}

// The valves are enums in an array too, so AddSwitches serves for them with another prefix and
// gives InitialValve1 to InitialValve3. This module has events but no gradient.
inline ModuleMembers MembersOf(RivokParameters& m) {
    ModuleMembers members;
    AddSwitches(members, m.InitialSwitch, 6, "InitialSwitch");
    AddSwitches(members, m.InitialValve, 3, "InitialValve");
    members.insert(members.end(), {{&m.ColumnName, "ColumnName"},
                                   {&m.RunEvents, "RunEvents"},
                                   {&m.Events, "EventTable/EventRow"}});
    return members;
}

// Values that exist for A, B and C are grouped by kind: all flows, then all names, then all low
// limits, and so on. Listing them letter by letter would break the rising address order.
inline ModuleMembers MembersOf(PexinParameters& m) {
    ModuleMembers members = {
        {&m.FlowA, "FlowA"},
        {&m.FlowB, "FlowB"},
        {&m.FlowC, "FlowC"},
        {&m.SolventNameA, "SolventNameA"},
        {&m.SolventNameB, "SolventNameB"},
        {&m.SolventNameC, "SolventNameC"},
        {&m.LowPressureLimitA, "LowPressureLimitA"},
        {&m.LowPressureLimitB, "LowPressureLimitB"},
        {&m.LowPressureLimitC, "LowPressureLimitC"},
        {&m.HighPressureLimitA, "HighPressureLimitA"},
        {&m.HighPressureLimitB, "HighPressureLimitB"},
        {&m.HighPressureLimitC, "HighPressureLimitC"},
        {&m.FlowContributionA, "FlowContributionA"},
        {&m.FlowContributionB, "FlowContributionB"},
        {&m.FlowContributionC, "FlowContributionC"},
    };
    AddSwitches(members, m.InitialSwitch, 4, "InitialSwitch");
    // Events is the only table here; flows are single values of the module and not columns of a
    // gradient.
    members.insert(members.end(),
                   {{&m.RunEvents, "RunEvents"}, {&m.Events, "EventTable/EventRow"}});
    return members;
}

}  // namespace tolk::testing
