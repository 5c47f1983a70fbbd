/*
 * Validates the system records in stages and reports the first problem as a message.
 * FirstConfigurationError drives the order: associations and names across all records, then
 * duplicate names and reused modules system by system, and bus addresses last. The association and
 * address checks share one list of labelled slots, so both look at the same modules. The later
 * comparisons of enabled pumps, organizers and heaters rely on the first stage having refused
 * unset associations, since two unset texts would compare equal. No record is changed.
 */
#include "TolkEditMgr/config/ConfigurationChecks.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Platform/text/Format.h"
#include "TolkEditMgr/config/AssociationText.h"

namespace {

std::string ReusedMessage(const char* kind) {
    return tolk::Format("Each enabled %s must be associated\nwith a different system.", kind);
}

bool IsBlank(const std::string& name) {
    return name.find_first_not_of(' ') == std::string::npos;
}

bool AnyLuskEnabled(const SystemConfigRecord& record) {
    return std::any_of(record.lusk.begin(), record.lusk.end(),
                       [](const ModuleSlot& slot) { return slot.enabled != 0; });
}

// The modules whose association identifies an instrument, with the labels
// the messages use.
struct LabelledSlot {
    // Points into the record passed to AssociatedSlots, so it must not be used after that record
    // is gone.
    const ModuleSlot* slot;
    std::string label;
};
std::vector<LabelledSlot> AssociatedSlots(const SystemConfigRecord& record) {
    std::vector<LabelledSlot> labelled;
    for (size_t i = 0; i < record.pumps.size(); ++i) {
        labelled.push_back({&record.pumps[i], tolk::Format("Pump %zu", i + 1)});
    }
    labelled.push_back({&record.organizer, "Column/Rivok"});
    labelled.push_back({&record.heater, "Corrin Column Heater"});
    // The first Lusk slot carries the association that stands for the Pexin; the other Lusk slots
    // are left out here and have just their names checked.
    labelled.push_back({&record.lusk[0], "Pexin"});
    return labelled;
}

}  // namespace

bool CheckAssociations(const SystemRecords& records, std::string& message) {
    int unassociated = 0;
    int unnamed = 0;
    std::string label;
    for (const SystemConfigRecord& record : records) {
        for (const LabelledSlot& labelled : AssociatedSlots(record)) {
            const ModuleSlot& slot = *labelled.slot;
            if (!slot.enabled) continue;
            if (IsUnsetAssociation(slot.association)) {
                ++unassociated;
                // Overwritten by each unassociated module, which does no harm because the label is
                // used just when the count is exactly one.
                label = labelled.label;
            } else if (IsBlank(slot.name)) {
                ++unnamed;
            }
        }
        // Starts at 1 because slot 0 was already handled through AssociatedSlots.
        for (size_t i = 1; i < record.lusk.size(); ++i) {
            if (record.lusk[i].enabled && IsBlank(record.lusk[i].name)) ++unnamed;
        }
    }
    // Missing associations take precedence over missing names: with one unset pump and three
    // unnamed modules, the message names the pump alone.
    if (unassociated == 1) {
        message = tolk::Format("%s is not associated with an instrument.", label.c_str());
    } else if (unassociated > 1) {
        message = "Enabled modules should be associated with instruments.";
    } else if (unnamed > 0) {
        message = "All enabled modules should have module names.";
    } else {
        return false;
    }
    return true;
}

bool CheckDuplicateNames(const SystemRecords& records, int system, std::string& message) {
    const SystemConfigRecord& record = records[static_cast<size_t>(system)];
    const std::array<const std::string*, 6> names{&record.pumps[0].name, &record.organizer.name,
                                                  &record.heater.name,   &record.lusk[0].name,
                                                  &record.lusk[1].name,  &record.lusk[2].name};
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            // The comparison is exact, so letter case and blanks count, and two empty names are
            // equal.
            if (*names[i] != *names[j]) continue;
            message = "Cannot have duplicate module names in a system.";
            return true;
        }
    }
    return false;
}

bool IsPumpAssociationReused(const SystemRecords& records, int system, int slot) {
    const ModuleSlot& pump = records[static_cast<size_t>(system)].pumps[static_cast<size_t>(slot)];
    if (!pump.enabled) return false;
    for (int s = system; s < kSystemCount; ++s) {
        const auto& pumps = records[static_cast<size_t>(s)].pumps;
        // Looks forward from the slot, so a pair is not compared with itself or twice. For system
        // 1, slot 0 the search covers slots 1 and up of system 1, then all slots of systems 2 and
        // 3.
        for (int other = s == system ? slot + 1 : 0; other < static_cast<int>(pumps.size());
             ++other) {
            const ModuleSlot& candidate = pumps[static_cast<size_t>(other)];
            if (candidate.enabled && candidate.association == pump.association) return true;
        }
    }
    return false;
}

bool IsSharedModuleReused(const SystemRecords& records, int system, std::string& kind) {
    const SystemConfigRecord& record = records[static_cast<size_t>(system)];
    for (int s = 0; s < kSystemCount; ++s) {
        if (s == system) continue;
        const SystemConfigRecord& other = records[static_cast<size_t>(s)];
        // Another system counts as in use when its first pump is enabled; its other modules are
        // ignored otherwise.
        const bool otherInUse = other.pumps[0].enabled != 0;
        // Set before each comparison, so `kind` has a meaning for the caller just when the result
        // is true.
        kind = "Rivok";
        // The organizer comparison also needs this system's own first pump enabled; the heater and
        // Pexin comparisons do not.
        if (record.pumps[0].enabled && record.organizer.enabled && otherInUse &&
            other.organizer.enabled &&
            other.organizer.association == record.organizer.association) {
            return true;
        }
        kind = "Keldon";
        if (record.heater.enabled && otherInUse && other.heater.enabled &&
            other.heater.association == record.heater.association) {
            return true;
        }
        kind = "Pexin";
        // One enabled Lusk pump is enough to bring the Pexin into use, but the association
        // compared is that of slot 0.
        if (AnyLuskEnabled(record) && otherInUse && AnyLuskEnabled(other) &&
            other.lusk[0].association == record.lusk[0].association) {
            return true;
        }
    }
    return false;
}

bool FindDuplicateBusAddress(const SystemRecords& records, int& address) {
    std::map<int, int> uses;  // ordered: the lowest address comes first
    for (const SystemConfigRecord& record : records) {
        for (const LabelledSlot& labelled : AssociatedSlots(record)) {
            if (!labelled.slot->enabled) continue;
            const int found = AddressOfAssociation(labelled.slot->association);
            // Associations by serial number give -1 and are not counted. Two enabled modules with
            // "@ 5" give uses[5] = 2, and 5 is reported.
            if (found >= 0) ++uses[found];
        }
    }
    for (const auto& [bus, count] : uses) {
        if (count < 2) continue;
        address = bus;
        return true;
    }
    return false;
}

std::string FirstConfigurationError(const SystemRecords& records, int systemCount) {
    std::string message;
    if (CheckAssociations(records, message)) return message;
    // Keeps the index within the records when the editor has more systems than there are records.
    const int systems = std::min(systemCount, kSystemCount);
    for (int system = 0; system < systems; ++system) {
        if (CheckDuplicateNames(records, system, message)) return message;
        for (int slot = 0; slot < 3; ++slot) {
            if (IsPumpAssociationReused(records, system, slot)) {
                return ReusedMessage("pump");
            }
        }
        std::string kind;
        if (IsSharedModuleReused(records, system, kind)) {
            return ReusedMessage(kind.c_str());
        }
    }
    int address = 0;
    // Runs over all records, including those beyond `systemCount`, as the association check does.
    if (FindDuplicateBusAddress(records, address)) {
        return tolk::Format("There is more than one module configured at IEEE address %d", address);
    }
    return "";
}
