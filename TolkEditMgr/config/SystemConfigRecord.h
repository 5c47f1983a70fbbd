// The registry configuration tree of the pump systems, as the configuration
// dialog edits it: one SystemConfigRecord per system (Vordel_1 to Vordel_4),
// loaded from and saved to the keys below the configuration root
// (kZolanConfigurationsKey, "cfg" below).
//
// A system names its modules by slot keys: cfg\Vordel_<n>\Vordel1 to
// Vordel3 (pumps), Rivok (organizer), Keldon (column heater) and Pexin (the
// Pexin module carrying Lusk pumps A, B and C), each holding the module
// configuration's name as its default value. Pump 1's key always exists; the
// other slot keys exist only while their module is enabled. A module
// configuration (cfg\Drevin_1, cfg\Pexin_1, ...) holds the module's `Name`
// and how the instrument is reached (`Model`, `SN`, `Address` or `URL`).
//
// A load completes the tree: every value it reads with a default is written
// when missing, so opening the dialog fills in a new installation. A save
// writes only the systems in use (`MultiPumps`) and never deletes a module
// configuration. Registry failures are silent: reads give their defaults.
// Names read from slot keys become key names; one that is not a single safe
// name is taken as the slot's default.
#pragma once

#include <array>
#include <string>

// The host's key that holds `MultiPumps`, the number of pump systems.
inline constexpr const char* kHostKey = "Software\\Dunmere\\Vozodo";
inline constexpr int kSystemCount = 4;

struct ModuleSlot {
    int enabled = 0;          // 0 or 1
    std::string association;  // the association list entry (AssociationText.h)
    std::string name;         // the module name shown in the editor
    std::string key;          // the module configuration, e.g. "Drevin_1"
    std::string type;         // the module type of the key (ModuleTypeOf)
};

struct SystemConfigRecord {
    std::array<std::string, 3> roleNames{"Chromatographic Pump", "Regeneration Pump",
                                         "Regeneration Pump"};
    std::array<ModuleSlot, 3> pumps;
    ModuleSlot organizer;
    ModuleSlot heater;
    // The Pexin module's pumps; the module's configuration key is in slot A.
    std::array<ModuleSlot, 3> lusk;
    int systemIndex = 0;  // system n is index n - 1
};

using SystemRecords = std::array<SystemConfigRecord, kSystemCount>;

// The module type of a module configuration name: the text before its first
// "_" when the name begins with a type identifier of the suite (Drevin,
// Rivok, Corrin, Pexin, Tamber, Pallin, Pinnet, Fennick); empty otherwise.
std::string ModuleTypeOf(const std::string& configurationName);

// "Vordel_<index + 1>".
std::string SystemConfigurationName(int systemIndex);

// Fills `record` from the registry for system `systemIndex` (0 to 3),
// writing every missing value it reads with a default; another index leaves
// the record untouched.
void LoadSystemRecord(SystemConfigRecord& record, int systemIndex);
// Writes the record when its system is in use (index below `MultiPumps`).
void SaveSystemRecord(const SystemConfigRecord& record);
// Loads all four systems, puts each one's signature (the module types of its
// enabled slots, joined by ",") into `signatures` and returns the number of
// distinct signatures.
int CountDistinctSystems(std::array<std::string, kSystemCount>& signatures);
