/*
 * Finds the organizer the program serves in two stages: the slot names a configuration, and that
 * configuration's key supplies the name, serial number and model from which the address is looked
 * up. ReadOrganizer builds on ReadOrganizerName and takes an empty configuration field as the sign
 * to stop.
 */
#include "RivokDiagnostics/core/OrganizerConfiguration.h"

#include "Platform/paths/Paths.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkXML/ZolanRegistry.h"

namespace rivok {

namespace {
constexpr char kSlot[] = "Vordel_1\\Rivok";
}  // namespace

OrganizerConfiguration ReadOrganizerName() {
    OrganizerConfiguration organizer;
    std::string configuration = GetConfigString(kZolanConfigurationsKey, kSlot, "", "");
    if (configuration.empty()) return organizer;
    // The name serves as a registry key below, so one that fails the check is logged and dropped
    // before a read uses it. The caller gets the same empty result as for an unset slot.
    if (!tolk::IsSafeName(configuration)) {
        DiagnosticLog(DiagError, "Diag", "Organizer configuration name '%s' is no key name",
                      configuration.c_str());
        return organizer;
    }
    organizer.configuration = std::move(configuration);
    // The local string was moved from above, so the key has to come from the field.
    organizer.name = GetConfigString(kZolanConfigurationsKey, organizer.configuration, "Name", "");
    return organizer;
}

OrganizerConfiguration ReadOrganizer() {
    OrganizerConfiguration organizer = ReadOrganizerName();
    if (organizer.configuration.empty()) return organizer;
    const std::string& key = organizer.configuration;
    organizer.serialNumber = GetConfigString(kZolanConfigurationsKey, key, "SN", "");
    organizer.model = GetConfigString(kZolanConfigurationsKey, key, "Model", "");
    // Needs the model and serial number read above: model "M" with number "5" looks up "M#5".
    const ethernet::InstrumentAddress found = ethernet::ReadInstrumentAddress(
        kOrganizerType, organizer.model + "#" + organizer.serialNumber);
    ethernet::LogAddressProblem(found, organizer.configuration, "Diag");
    organizer.address = found.address;
    return organizer;
}

}  // namespace rivok
