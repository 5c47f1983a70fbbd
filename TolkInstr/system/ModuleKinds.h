// The module kinds the pump system serves, one row each: how Identify finds
// a module of the kind in the registry configuration, the adapter it makes
// for it and the name the adapter is identified with. This table is the one
// place of the system object that names the device families; a new family is
// a value of CZolanSystem::ModuleKind and a row here.
//
// Pump kinds fill the pump slots "Vordel1" to "Vordel4" and are told apart
// by the start of the slot's configuration name (the generic pump takes
// every name that no other pump kind claims); the other kinds each fill one
// slot of their own, identified after the pumps in table order.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "TolkInstr/system/ZolanSystem.h"

// A configured module: the system configuration, the registry slot key it
// fills ("Vordel2", "Rivok") and the module configuration name found there.
struct ConfiguredModule {
    const std::string& configuration;
    const std::string& slotKey;
    const std::string& name;
};

struct ModuleKindRow {
    CZolanSystem::ModuleKind kind;
    // The kind's name in log lines.
    const char* logName;
    // A pump kind: the start of the configuration name that picks it; "" for
    // the generic pump. Null for a module of a slot of its own.
    const char* pumpNamePrefix;
    // A module of a slot of its own: the slot key, the slot index and what a
    // failed Identify calls it. Null, -1 and null for a pump kind.
    const char* slotKey;
    int slot;
    const char* failureName;
    // Whether a configured module of the kind is announced to the network
    // registration (a generic pump is not).
    bool registered;
    // The adapter for `slot` of `system`; `name` is the module configuration
    // name. The caller owns it.
    std::unique_ptr<CModuleInstrObjectCommon> (*makeAdapter)(CZolanSystem& system, int slot,
                                                             const std::string& name);
    // The name the adapter is identified with; none when the module is left
    // unidentified (no serial number).
    std::optional<std::string> (*identification)(const ConfiguredModule& module);
};

// Every row: the pump kinds, then the modules of a slot of their own in the
// order Identify walks them.
std::span<const ModuleKindRow> ModuleKinds();
// The row of `kind`; every kind has one.
const ModuleKindRow& ModuleKindOf(CZolanSystem::ModuleKind kind);
