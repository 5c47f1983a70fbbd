/*
 * Moves one pump system at a time between the registry and a SystemConfigRecord. A load first
 * tests which slot keys exist, then follows each key to its module configuration for the name,
 * type and association text; a save takes the same path backwards through SaveSlot and SavePexin.
 * The pumps, organizer and heater have one configuration each, while the three Lusk slots share a
 * single Pexin configuration whose key sits in slot A. Reading is not passive: the getters write
 * their defaults, so loading and counting systems both change the registry.
 */
#include "TolkEditMgr/config/SystemConfigRecord.h"

#include <cstdlib>
#include <optional>

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

// Indexed in step with kPumpKeyDefaults, the record's pumps and its roleNames, so an entry moved
// here must move in all of them.
constexpr std::array<const char*, 3> kPumpSlots{"Vordel1", "Vordel2", "Vordel3"};
// The default configurations of pump slots 2 and 3 (not 2 and 3).
constexpr std::array<const char*, 3> kPumpKeyDefaults{"Drevin_1", "Drevin_3", "Drevin_4"};
constexpr std::array<const char*, 3> kLuskNames{"Lusk Pump (A)", "Lusk Pump (B)", "Lusk Pump (C)"};
// Stands in for a Pexin slot key that is unusable, and also for one that exists but is empty.
constexpr const char* kDefaultPexin = "Pexin_1";

// Matched as prefixes by ModuleTypeOf. No entry is a prefix of another, so their order does not
// matter; a new one that breaks this would make it matter.
constexpr std::array<const char*, 8> kSuiteTypes{"Drevin", "Rivok",  "Corrin", "Pexin",
                                                 "Tamber", "Pallin", "Pinnet", "Fennick"};

// The organizer's three valves as a load completes them: the valve's name
// (the key's default value), its positions and its type.
struct ValveDefaults {
    const char* valve;
    const char* name;
    std::array<const char*, 3> positions;  // null: no such position
    const char* type;
};
constexpr std::array<ValveDefaults, 3> kValveDefaults{{
    {"V1", "Analytical/Prep Valve", {"Analytical", "Prep", nullptr}, "2-Position Valve"},
    {"V2",
     "Analytic Selection Valve",
     {"Analytic Column 1", "Analytic Column 2", "Analytic Column 3"},
     "3-Position Valve"},
    {"V3",
     "Prep Selection Valve",
     {"Prep Column 1", "Prep Column 2", nullptr},
     "Regeneration Valve"},
}};

std::string Below(const std::string& key, const std::string& sub) {
    return key + "\\" + sub;
}

// A module configuration name that may be used below the configuration root.
bool IsModuleKey(const std::string& key) {
    return !key.empty() && tolk::IsSafeName(key);
}

// The module configuration a slot key names, its default written when the
// value is missing. A name that would not stay one key name gives the
// default.
std::string ReadSlotKey(const std::string& system, const char* slot, const std::string& fallback) {
    std::string key = GetConfigString(kZolanConfigurationsKey, Below(system, slot), "", fallback);
    // An empty key is passed on as it is. LoadPexin replaces it with its default; for the other
    // slots it means no type, no association and the role name as module name.
    if (key.empty() || tolk::IsSafeName(key)) return key;
    DiagnosticLog(DiagEvent, "Registry", "Slot '%s\\%s' names no single key; '%s' is used",
                  system.c_str(), slot, fallback.c_str());
    return fallback;
}

// The results of the reads are dropped on purpose: they are made only so that missing valve values
// get written.
void CompleteValves(const std::string& organizerKey) {
    for (const ValveDefaults& valve : kValveDefaults) {
        const std::string key = Below(organizerKey, valve.valve);
        GetConfigString(kZolanConfigurationsKey, key, "", valve.name);
        for (size_t i = 0; i < valve.positions.size(); ++i) {
            if (valve.positions[i] == nullptr) continue;
            // Positions count from 1 in the registry, so index 0 becomes "Position 1".
            GetConfigString(kZolanConfigurationsKey, key, tolk::Format("Position %zu", i + 1),
                            valve.positions[i]);
        }
        GetConfigString(kZolanConfigurationsKey, key, "Type", valve.type);
    }
}

// "%s @ %d" with the model and the stored address (written as 0 when missing).
std::string AddressAssociation(const std::string& model, const std::string& key) {
    const int address = GetConfigInt(kZolanConfigurationsKey, key, "Address", 0);
    return model.empty() ? tolk::Format("@ %d", address)
                         : tolk::Format("%s @ %d", model.c_str(), address);
}

// Prefers the serial number and falls back to the address when it is empty or "?". Model "Fennick"
// with serial "123" gives "Fennick SN 123"; with serial "?" and address 5 it gives "Fennick @ 5".
std::string PumpAssociation(const std::string& key) {
    const std::string serial = GetConfigString(kZolanConfigurationsKey, key, "SN", "");
    const std::string model = GetConfigString(kZolanConfigurationsKey, key, "Model", "");
    if (serial == "?" || serial.empty()) return AddressAssociation(model, key);
    return model.empty() ? tolk::Format("SN %s", serial.c_str())
                         : tolk::Format("%s SN %s", model.c_str(), serial.c_str());
}

// Fills a slot of an optional module: enabled when its slot key exists.
void LoadOptionalSlot(ModuleSlot& slot, const std::string& system, const char* slotName,
                      const char* keyDefault, const char* roleName) {
    // Existence has to be tested before ReadSlotKey runs, because that read writes the default and
    // would thereby switch on a module that was off.
    slot.enabled = ConfigKeyExists(kZolanConfigurationsKey, system, slotName) ? 1 : 0;
    slot.key = slot.enabled ? ReadSlotKey(system, slotName, keyDefault) : std::string();
    slot.type = ModuleTypeOf(slot.key);
    slot.name = IsModuleKey(slot.key)
                    ? GetConfigString(kZolanConfigurationsKey, slot.key, "Name", roleName)
                    : std::string(roleName);
}

// Gives the three Lusk slots their state from the one Pexin module. Without a Pexin slot key all
// three are disabled and carry default names.
void LoadPexin(SystemConfigRecord& record, const std::string& system) {
    std::string pexin;
    if (ConfigKeyExists(kZolanConfigurationsKey, system, "Pexin")) {
        pexin = ReadSlotKey(system, "Pexin", kDefaultPexin);
        if (pexin.empty()) pexin = kDefaultPexin;
    }
    for (size_t i = 0; i < record.lusk.size(); ++i) {
        ModuleSlot& slot = record.lusk[i];
        // Only slot A holds the key, and SavePexin reads it from there; type and association are
        // the same in all three slots.
        slot.key = i == 0 ? pexin : std::string();
        slot.type = ModuleTypeOf(pexin);
        if (pexin.empty()) {
            slot.enabled = 0;
            slot.name = kLuskNames[i];
            continue;
        }
        // Pumps live in subkeys A, B and C of the module, for example Pexin_1\B for index 1.
        const std::string pump = Below(pexin, std::string(1, static_cast<char>('A' + i)));
        slot.enabled = GetConfigInt(kZolanConfigurationsKey, pump, "Enable", 0) != 0 ? 1 : 0;
        slot.name = GetConfigString(kZolanConfigurationsKey, pump, "Name", kLuskNames[i]);
        slot.association = AddressAssociation("Pexin", pexin);
    }
}

// The address a Pexin association carries: the digits after "@ ". None for
// an association by serial number, whose bus address the scan keeps.
std::optional<int> PexinAddressOf(const std::string& association) {
    if (association.find("SN ") != std::string::npos) return std::nullopt;
    const size_t marker = association.find("@ ");
    if (marker == std::string::npos) return std::nullopt;
    // Nine characters at most keep the number within an int for atoi. "Pexin @ 12" gives 12; text
    // that does not start with a digit gives none.
    const std::string digits = association.substr(marker + 2, 9);
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
    return std::atoi(digits.c_str());
}

void SaveSlot(const ModuleSlot& slot, const std::string& system, const char* slotName) {
    // The slot key follows the enabled state, since its mere existence is what the next load takes
    // as enabled.
    SetConfigKey(slot.enabled != 0, kZolanConfigurationsKey, system, slotName, slot.key);
    if (slot.enabled && IsModuleKey(slot.key))
        SetConfigString(kZolanConfigurationsKey, slot.key, "Name", slot.name);
}

void SavePexin(const SystemConfigRecord& record, const std::string& system) {
    int enabled = 0;
    for (const ModuleSlot& slot : record.lusk) enabled += slot.enabled ? 1 : 0;
    const std::string& pexin = record.lusk[0].key;
    // One enabled pump is enough to keep the slot key. With none, the function stops after this
    // call and leaves the module's own values as they were.
    SetConfigKey(enabled > 0, kZolanConfigurationsKey, system, "Pexin", pexin);
    if (enabled == 0 || !IsModuleKey(pexin)) return;
    // Counts enabled pumps, not the highest one: A and C enabled give 2.
    SetConfigInt(kZolanConfigurationsKey, pexin, "PumpCount", enabled);
    if (auto address = PexinAddressOf(record.lusk[0].association)) {
        SetConfigInt(kZolanConfigurationsKey, pexin, "Address", *address);
    }
    for (size_t i = 0; i < record.lusk.size(); ++i) {
        const ModuleSlot& slot = record.lusk[i];
        const std::string pump = Below(pexin, std::string(1, static_cast<char>('A' + i)));
        // Written for disabled pumps too, so that a stored 1 does not survive switching one off;
        // their names stay untouched.
        SetConfigInt(kZolanConfigurationsKey, pump, "Enable", slot.enabled ? 1 : 0);
        if (slot.enabled) SetConfigString(kZolanConfigurationsKey, pump, "Name", slot.name);
    }
}

}  // namespace

std::string ModuleTypeOf(const std::string& configurationName) {
    for (const char* type : kSuiteTypes) {
        // Tests for a match at position 0 only. "Drevin_1" gives "Drevin"; a name without "_" is
        // returned whole.
        if (configurationName.rfind(type, 0) == 0) {
            return configurationName.substr(0, configurationName.find('_'));
        }
    }
    return "";
}

std::string SystemConfigurationName(int systemIndex) {
    return tolk::Format("Vordel_%d", systemIndex + 1);
}

void LoadSystemRecord(SystemConfigRecord& record, int systemIndex) {
    if (systemIndex < 0 || systemIndex >= kSystemCount) return;
    // Starting from a blank record keeps associations of an earlier load from surviving in slots
    // that are now off.
    record = SystemConfigRecord{};
    record.systemIndex = systemIndex;
    const std::string system = SystemConfigurationName(systemIndex);

    for (size_t i = 0; i < record.pumps.size(); ++i) {
        ModuleSlot& pump = record.pumps[i];
        pump.enabled =
            i == 0 || ConfigKeyExists(kZolanConfigurationsKey, system, kPumpSlots[i]) ? 1 : 0;
        pump.key = pump.enabled ? ReadSlotKey(system, kPumpSlots[i], kPumpKeyDefaults[i]) : "";
        pump.type = ModuleTypeOf(pump.key);
        const std::string& role = record.roleNames[i];
        pump.name = IsModuleKey(pump.key)
                        ? GetConfigString(kZolanConfigurationsKey, pump.key, "Name", role)
                        : role;
        if (IsModuleKey(pump.key)) pump.association = PumpAssociation(pump.key);
    }

    LoadOptionalSlot(record.organizer, system, "Rivok", "Rivok_1", "Rivok");
    if (IsModuleKey(record.organizer.key)) {
        CompleteValves(record.organizer.key);
        record.organizer.association = tolk::Format(
            "Rivok SN %s",
            GetConfigString(kZolanConfigurationsKey, record.organizer.key, "SN", "????").c_str());
    }
    // The slot key and the module type differ here: slot Keldon names a Corrin configuration.
    LoadOptionalSlot(record.heater, system, "Keldon", "Corrin_1", "Column Heater");
    if (IsModuleKey(record.heater.key)) {
        record.heater.association = AddressAssociation("Corrin", record.heater.key);
    }
    LoadPexin(record, system);
}

void SaveSystemRecord(const SystemConfigRecord& record) {
    // Read afresh on each save. With MultiPumps at 2, indexes 0 and 1 are written and 2 and 3 are
    // skipped.
    const int systemsInUse = GetRegistryInt(kHostKey, "MultiPumps", 1, 0);
    if (record.systemIndex < 0 || record.systemIndex >= systemsInUse ||
        record.systemIndex >= kSystemCount) {
        return;
    }
    const std::string system = SystemConfigurationName(record.systemIndex);
    for (size_t i = 0; i < record.pumps.size(); ++i)
        SaveSlot(record.pumps[i], system, kPumpSlots[i]);
    SaveSlot(record.organizer, system, "Rivok");
    SaveSlot(record.heater, system, "Keldon");
    SavePexin(record, system);
}

int CountDistinctSystems(std::array<std::string, kSystemCount>& signatures) {
    int distinct = 0;
    for (int i = 0; i < kSystemCount; ++i) {
        SystemConfigRecord record;
        LoadSystemRecord(record, i);
        std::string signature = record.pumps[0].type;
        for (const ModuleSlot* slot :
             {&record.pumps[1], &record.pumps[2], &record.organizer, &record.heater,
              &record.lusk[0], &record.lusk[1], &record.lusk[2]}) {
            // Disabled Lusk slots can still carry the type "Pexin", so the enabled test is needed.
            // Positions are not recorded: pump 1 with either pump 2 or pump 3, all Drevin, gives
            // "Drevin,Drevin".
            if (slot->enabled) signature += "," + slot->type;
        }
        signatures[static_cast<size_t>(i)] = signature;
        bool seen = false;
        // Compares only with signatures already filled in this run, so old contents of the array
        // do not count.
        for (int j = 0; j < i; ++j) seen = seen || signatures[static_cast<size_t>(j)] == signature;
        if (!seen) ++distinct;
    }
    return distinct;
}
