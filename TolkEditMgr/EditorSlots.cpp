/*
 * Turns the registry configuration of a profile into slot records and derives tooltips, captions
 * and page class names from them. ReadSlotConfiguration reads the pumps first, then the other
 * modules, and last the system type, which depends on the pump kinds just set. The records come
 * from MakeEditorSlots and are reused from read to read, so a field that a reader does not assign
 * keeps its earlier value.
 */
#include "TolkEditMgr/EditorSlots.h"

#include "Platform/paths/Paths.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/config/SystemConfigRecord.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

constexpr const char* kDefaultPumpCaptions[kPumpButtonPositionCount] = {
    "Chromatographic Pump", "Regeneration Pump", "Pump 3", "Pump 4"};

struct ModuleSlotKey {
    int slot;
    const char* key;
    const char* defaultCaption;
};
// ReadSlotConfiguration looks up `key` below the system's key. SlotCaption takes `defaultCaption`
// from here, because MakeEditorSlots leaves the caption in the record empty for these slots.
constexpr ModuleSlotKey kModuleSlots[] = {
    {kRivokButtonPosition, "Rivok", "Column/Rivok"},
    {kHeaterButtonPosition, "Keldon", "Column Heater"},
    {kPexinButtonPosition, "Pexin", "Lusk Control Module"},
};

std::string InstrumentKey(const std::string& name) {
    return std::string(kInstrumentsRegistryKey) + "\\" + name;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // With start position 0, rfind can match only at index 0, so the rest of the text is not
    // searched.
    return text.rfind(prefix, 0) == 0;
}

// A generic pump of `name` in pump slot `slot`: present while its type's
// `Tolk` bit for the slot is set.
void ReadGenericPump(int slot, const std::string& name, const std::string& root,
                     EditorSlot& record) {
    // The names are stored before the checks, so a pump that is not shown still carries them,
    // while its kind stays the kIxtalPump set by ReadPumpSlot.
    record.typeName = GenericTypeName(name);
    record.configurationName = name;
    if (!tolk::IsSafeName(record.typeName)) {
        DiagnosticLog(DiagEvent, "Editor", "Pump %d of type '%.60s' is not shown: not a key name",
                      slot + 1, record.typeName.c_str());
        record.present = false;
        return;
    }
    const std::string typeKey = InstrumentKey(record.typeName);
    const int tolkBits = GetRegistryInt(typeKey, "Tolk", 0, 1);
    // Slot 2 tests the value 4: a `Tolk` of 5 (binary 101) shows the pump in slots 0 and 2 and
    // hides it in 1 and 3.
    if ((tolkBits & (1 << slot)) == 0) {
        record.present = false;
        return;
    }
    record.kind = kGenericPump;
    std::string image = GetRegistryString(typeKey, "ImageFile", "", 0);
    for (char& c : image) {
        if (c == '\\') c = '/';
    }
    // An empty `ImageFile` must stay empty; joined, it would name the root folder instead of an
    // image.
    record.imageFile = image.empty() ? std::string() : tolk::JoinPath(root, image);
}

void ReadPumpSlot(int slot, const std::string& system, const std::string& root,
                  EditorSlot& record) {
    // Kind and image are reset because the record may still describe a generic pump from an
    // earlier read.
    record.kind = kIxtalPump;
    record.imageFile.clear();
    std::string name;
    record.present = ConfigKeyExists(kZolanConfigurationsKey, system,
                                     "Vordel" + std::to_string(slot + 1), &name);
    if (!record.present) {
        // Slot 0 takes the system's own name for both names when its key is missing; the other
        // pump slots just stay absent.
        if (slot == 0) {
            record.present = true;
            record.typeName = record.configurationName = system;
        }
        return;
    }
    // "Drevin" matches no assignment here and so keeps kIxtalPump; only a name with none of the
    // known beginnings is read as a generic pump.
    if (StartsWith(name, "Tamber")) {
        record.kind = kTamberPump;
    } else if (StartsWith(name, "Fennick")) {
        record.kind = kFennickPump;
    } else if (!StartsWith(name, "Drevin")) {
        ReadGenericPump(slot, name, root, record);
    }
}

// Whether one of the Pexin module's pumps is enabled (`Enable` written 0
// where it is missing, up to the first enabled pump).
bool PexinPumpEnabled(const std::string& system) {
    for (int pump = 0; pump < 3; ++pump) {
        if (GetConfigInt(kZolanConfigurationsKey, ZolanPexinPumpKey(system.c_str(), pump), "Enable",
                         0) != 0) {
            return true;
        }
    }
    return false;
}

std::string FindSystemType(const EditorSlots& records) {
    for (const EditorSlot& slot : records) {
        // ReadGenericPump sets kGenericPump only after IsSafeName accepted the type, so after a
        // read this test also keeps unchecked names out of the key below.
        if (!slot.present || slot.kind != kGenericPump) continue;
        std::string type = GetRegistryString(InstrumentKey(slot.typeName), "SystemType", "", 0);
        if (!type.empty()) return type;
    }
    return {};
}

// The key whose subkey <configuration name> holds a pump's `Name`: the
// configurations of the type before a "#", or cfg for a name with "_";
// empty when there is none.
std::string PumpCaptionRoot(const std::string& configuration) {
    // Here "#" is tried before "_", the reverse of GenericTypeName: "Ab_1#2" leads to the
    // configurations of type "Ab_1". A separator at index 0 does not count.
    const size_t hash = configuration.find('#');
    if (hash != std::string::npos && hash > 0) {
        const std::string type = configuration.substr(0, hash);
        if (!tolk::IsSafeName(type)) return {};
        return InstrumentKey(type) + "\\Configurations";
    }
    const size_t underscore = configuration.find('_');
    if (underscore != std::string::npos && underscore > 0) return kZolanConfigurationsKey;
    return {};
}

}  // namespace

EditorSlots MakeEditorSlots() {
    EditorSlots records;
    for (int i = 0; i < kPumpButtonPositionCount; ++i)
        records[i].defaultCaption = kDefaultPumpCaptions[i];
    // The kinds of these slots are set only here; ReadSlotConfiguration leaves them as they are,
    // whereas it sets a pump's kind on each read.
    records[kRivokButtonPosition].kind = kRivokOrganizer;
    records[kHeaterButtonPosition].kind = kColumnHeater;
    records[kPexinButtonPosition].kind = kPexinModule;
    return records;
}

std::string GenericTypeName(const std::string& configurationName) {
    for (char separator : {'_', '#'}) {
        // Each separator is tried on its own, not whichever stands first: "Ab#1_2" gives "Ab#1",
        // "Ab#1" gives "Ab", and "_Ab" stays whole.
        const size_t at = configurationName.find(separator);
        if (at != std::string::npos && at > 0) return configurationName.substr(0, at);
    }
    return configurationName;
}

std::string ReadSlotConfiguration(int profile, EditorSlots& records) {
    const std::string system = SystemConfigurationName(profile);
    std::string root;
    GetRootXMLPath(root);
    for (int i = 0; i < kPumpButtonPositionCount; ++i) ReadPumpSlot(i, system, root, records[i]);
    for (const ModuleSlotKey& module : kModuleSlots) {
        EditorSlot& record = records[module.slot];
        std::string name;
        record.present = ConfigKeyExists(kZolanConfigurationsKey, system, module.key, &name);
        // Asked only when the module's key exists, since the question itself writes missing
        // `Enable` values.
        if (record.present && module.slot == kPexinButtonPosition)
            record.present = PexinPumpEnabled(system);
        if (record.present) record.typeName = record.configurationName = name;
    }
    const std::string systemType = FindSystemType(records);
    // Written even when empty, so the type of a system read earlier does not stay behind.
    SetRegistryString(kEditorSystemKey, "", systemType);
    return systemType;
}

std::vector<SlotToolTip> SlotToolTips(const EditorSlots& records) {
    std::vector<SlotToolTip> tips;
    const std::string* previous = nullptr;
    for (int i = 0; i < kButtonPositionCount; ++i) {
        // Button 510 stands in the column whether or not slot 0 is present.
        if (!records[i].present && i != 0) continue;
        const std::string& name = records[i].typeName;
        std::string text = name;
        // Only the button shown just before counts, and the number is the place among the tips,
        // not the slot. Type "X" in slots 0 and 2 with slot 1 absent gives "X" and "X2"; for "X",
        // "Y", "X" nothing is appended.
        if (previous && !name.empty() && name == *previous) {
            text += std::to_string(tips.size() + 1);
        }
        tips.push_back({i, text});
        previous = &name;
    }
    return tips;
}

std::string SlotCaption(const EditorSlots& records, int slot) {
    const EditorSlot& record = records[slot];
    if (slot < kPumpButtonPositionCount) {
        const std::string root = PumpCaptionRoot(record.configurationName);
        // Either condition gives the default caption without touching the registry, so nothing is
        // written for such a name.
        if (root.empty() || !tolk::IsSafeName(record.configurationName)) {
            return record.defaultCaption;
        }
        return GetRegistryString(root + "\\" + record.configurationName, "Name",
                                 record.defaultCaption, 1);
    }
    const char* defaultCaption = "";
    for (const ModuleSlotKey& module : kModuleSlots) {
        if (module.slot == slot) defaultCaption = module.defaultCaption;
    }
    if (!tolk::IsSafeName(record.typeName)) return defaultCaption;
    return GetRegistryString(std::string(kZolanConfigurationsKey) + "\\" + record.typeName, "Name",
                             defaultCaption, 1);
}

// The order of the names is the order of the tabs in ShowPages, and an empty list adds no page
// there.
std::vector<std::string> PageClassesOf(int kind) {
    switch (kind) {
        case kIxtalPump:
            return {"CGeneralPage", "CEventPage", "CAnalogPage"};
        case kTamberPump:
            return {"CGeneralTamberPage", "CEventTamberPage"};
        case kFennickPump:
            return {"CGeneralFennickPage", "CEventFennickPage"};
        case kRivokOrganizer:
            return {"CRivokEventPage"};
        case kColumnHeater:
            return {"CGeneralCorrinPage"};
        case kPexinModule:
            return {"CPexinPage", "CEventPexinPage"};
        default:
            return {};
    }
}
