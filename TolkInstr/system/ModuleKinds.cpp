/*
 * Maps each module kind to the functions and names that Identify needs for it. For a pump slot,
 * PumpKind turns the configuration name into a kind and ModuleKindOf fetches its row; the modules
 * with a slot of their own are found by walking ModuleKinds. The row's maker then builds the
 * adapter over its part of the system method, and the row's identification function gives the name
 * to identify it with. The table is constant, so the lookups share no changing state.
 */
#include "TolkInstr/system/ModuleKinds.h"

#include <array>
#include <stdexcept>

#include "Platform/paths/Paths.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/driver/CorrinInstrObjectCommon.h"
#include "TolkInstr/driver/FennickInstrObjectCommon.h"
#include "TolkInstr/driver/PexinInstrObjectCommon.h"
#include "TolkInstr/driver/TamberInstrObjectCommon.h"
#include "TolkInstr/generic/GenericInstrObjectCommon.h"
#include "TolkInstr/ixtal/IxtalInstrObjectCommon.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/rivok/RivokInstrObjectCommon.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

using Kind = CZolanSystem::ModuleKind;
using Adapter = std::unique_ptr<CModuleInstrObjectCommon>;

// The "SN" value of the module configuration that fills the module's slot;
// empty without one. A serial number that would not stay one name in the
// adapter's registry path counts as none (logged).
std::string SlotSerialNumber(const ConfiguredModule& module) {
    // The slot key is resolved to a configuration name first, because the serial number is stored
    // under the module's own key and not under the slot.
    const std::string name =
        ZolanSlotConfiguration(module.configuration.c_str(), module.slotKey.c_str());
    if (name.empty()) return {};
    std::string serial = GetRegistryString(ZolanModuleKey(name), "SN", "");
    if (!serial.empty() && !tolk::IsSafeName(serial)) {
        DiagnosticLog(DiagError, "DEBUG", "Failed: serial number of %s is not a name",
                      name.c_str());
        return {};
    }
    return serial;
}

// Identification names.
std::optional<std::string> AsConfigured(const ConfiguredModule& module) {
    // Never empty, so a module of such a kind is always passed on to its adapter's Identify.
    return module.name;
}

// "Drevin#<serial>"; none without a serial number.
std::optional<std::string> IxtalIdentification(const ConfiguredModule& module) {
    const std::string serial = SlotSerialNumber(module);
    // An empty result makes IdentifyModule return no verdict: the adapter exists by then but is
    // not identified, and the result of the pump before it stands.
    if (serial.empty()) return std::nullopt;
    return std::string(CIxtalInstrObjectCommon::kModelCode) + "#" + serial;
}

// "Rivok#<serial>" with the serial number of its own configuration, even an
// empty one.
std::optional<std::string> RivokIdentification(const ConfiguredModule& module) {
    // Reads the key of the configured name directly, without the slot lookup and name check of
    // SlotSerialNumber. With no serial number the identification ends in "#", and Identify is
    // still called.
    const std::string serial = GetRegistryString(ZolanModuleKey(module.name), "SN", "");
    return std::string(CRivokInstrObjectCommon::kModelCode) + "#" + serial;
}

// "<model>_<n>" is identified as "<model>#<serial>" with the serial number of
// its configuration; "<model>#<serial>" as it stands; none without a serial
// number.
std::optional<std::string> GenericIdentification(const ConfiguredModule& module) {
    const std::string& name = module.name;
    const size_t underscore = name.find('_');
    const size_t hash = name.find('#');
    std::string serial;
    std::string identification = name;
    // The underscore is tested first, so a name with both separators takes its serial number from
    // the registry. "Abc_2" with the serial number 123 becomes "Abc#123"; "Abc#77" keeps its text
    // and yields 77. A separator at position 0 leaves no model in front of it and does not count.
    // A name without a usable separator ends with an empty serial number and so with no
    // identification.
    if (underscore != std::string::npos && underscore > 0) {
        serial = SlotSerialNumber(module);
        identification = name.substr(0, underscore) + "#" + serial;
    } else if (hash != std::string::npos && hash > 0) {
        serial = name.substr(hash + 1);
    }
    if (serial.empty()) return std::nullopt;
    return identification;
}

// Adapter makers, over the system method's part of each kind.
Adapter MakeIxtal(CZolanSystem& system, int slot, const std::string&) {
    // The slot indexes the method's array here, so it must be a real pump slot counted from 0,
    // never the kPumpSlot marker of the table.
    return std::make_unique<CIxtalInstrObjectCommon>(&system, slot,
                                                     &system.SystemMethod()->m_ixtal[slot]);
}
Adapter MakeTamber(CZolanSystem& system, int slot, const std::string&) {
    return std::make_unique<CTamberInstrObjectCommon>(&system, slot,
                                                      &system.SystemMethod()->m_tamber[slot]);
}
Adapter MakeFennick(CZolanSystem& system, int slot, const std::string&) {
    return std::make_unique<CFennickInstrObjectCommon>(&system, slot,
                                                       &system.SystemMethod()->m_fennick[slot]);
}
// The one maker that uses the configuration name; it hands the adapter that name instead of a part
// of the system method.
Adapter MakeGeneric(CZolanSystem& system, int slot, const std::string& name) {
    return std::make_unique<CGenericInstrObjectCommon>(&system, slot, name);
}
Adapter MakeRivok(CZolanSystem& system, int slot, const std::string&) {
    // The method has a single part for this kind, so the slot does not select anything in it and
    // is just passed to the adapter.
    return std::make_unique<CRivokInstrObjectCommon>(&system, slot,
                                                     &system.SystemMethod()->m_rivok);
}
Adapter MakePexin(CZolanSystem& system, int slot, const std::string&) {
    return std::make_unique<CPexinInstrObjectCommon>(&system, slot,
                                                     &system.SystemMethod()->m_pexin);
}
Adapter MakeCorrin(CZolanSystem& system, int slot, const std::string&) {
    return std::make_unique<CCorrinInstrObjectCommon>(&system, slot,
                                                      &system.SystemMethod()->m_corrin);
}

// Marks a row whose slot is not fixed: Identify passes the index of its own pump loop for these
// rows and reads the slot column just for rows with a slot key.
constexpr int kPumpSlot = -1;

// Columns: kind, log name, pump name prefix, slot key, slot, failure name,
// registered, adapter maker, identification.
// clang-format off
const std::array kRows = {
    ModuleKindRow{Kind::Ixtal,    "Drevin",   "Drevin",   nullptr,   kPumpSlot,                                    nullptr,            true,   &MakeIxtal,    &IxtalIdentification},
    ModuleKindRow{Kind::Tamber,   "Tamber",   "Tamber",   nullptr,   kPumpSlot,                                    nullptr,            true,   &MakeTamber,   &AsConfigured},
    ModuleKindRow{Kind::Fennick,  "Fennick",  "Fennick",  nullptr,   kPumpSlot,                                    nullptr,            true,   &MakeFennick,  &AsConfigured},
    ModuleKindRow{Kind::Generic,  "Generic",  "",         nullptr,   kPumpSlot,                                    nullptr,            false,  &MakeGeneric,  &GenericIdentification},
    ModuleKindRow{Kind::Rivok,    "Rivok",    nullptr,    "Rivok",   CModuleInstrObjectCommon::kRivokModuleSlot,   "Rivok",            true,   &MakeRivok,    &RivokIdentification},
    ModuleKindRow{Kind::Pexin,    "Pexin",    nullptr,    "Pexin",   CModuleInstrObjectCommon::kPexinModuleSlot,   "Pexin",            true,   &MakePexin,    &AsConfigured},
    ModuleKindRow{Kind::Corrin,   "Corrin",   nullptr,    "Keldon",  CModuleInstrObjectCommon::kCorrinModuleSlot,  "Keldon (Corrin)",  true,   &MakeCorrin,   &AsConfigured},
};
// clang-format on

}  // namespace

std::span<const ModuleKindRow> ModuleKinds() {
    return kRows;
}

const ModuleKindRow& ModuleKindOf(CZolanSystem::ModuleKind kind) {
    for (const ModuleKindRow& row : kRows)
        if (row.kind == kind) return row;
    // Reached when a kind is added to the enumeration without a row in the table.
    throw std::logic_error("a module kind without a row");
}

CZolanSystem::ModuleKind CZolanSystem::PumpKind(const std::string& name) {
    const ModuleKindRow* anyName = nullptr;
    // The row with the empty prefix is remembered and not returned at once, so its place in the
    // table cannot hide a more specific prefix after it. "Tamber_2" gives Tamber, while "Abc_1"
    // matches no prefix and falls to Generic. Among the specific prefixes the first match in table
    // order wins, which matters if one prefix is ever the start of another.
    for (const ModuleKindRow& row : kRows) {
        const char* prefix = row.pumpNamePrefix;
        // Rows without a prefix are not pumps; this test must come before the prefix is
        // dereferenced below.
        if (!prefix) continue;
        if (!*prefix)
            anyName = &row;
        else if (name.rfind(prefix, 0) == 0)
            return row.kind;
    }
    if (!anyName) throw std::logic_error("no pump kind takes every name");
    return anyName->kind;
}

std::unique_ptr<CModuleInstrObjectCommon> CZolanSystem::MakeAdapter(CZolanSystem& system,
                                                                    ModuleKind kind, int slot,
                                                                    const std::string& name) {
    return ModuleKindOf(kind).makeAdapter(system, slot, name);
}
