/*
 * Builds the table of usable pumps from the registry and chooses the one to start with.
 * ReadPumpTable settles the key layout once, then resolves each slot to a configuration name and
 * reads that configuration's values. A rejected slot stays in the table as an empty entry, so
 * index n - 1 keeps meaning pump n. RequestedPump and SelectPump work on numbers from 1, with 0
 * for none.
 */
#include "IxtalDiagnostics/core/PumpConfiguration.h"

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/RegistryConfiguration.h"

namespace ixtal {

namespace {

constexpr int kWriteBack = 1;

// The key of pump slot `pump` (1 to 4).
std::string SlotKey(bool systemPerPump, int pump) {
    return systemPerPump ? tolk::Format("%s\\Vordel_%d\\Vordel1", kConfigurationsKey, pump)
                         : tolk::Format("%s\\Vordel_1\\Vordel%d", kConfigurationsKey, pump);
}

// The configuration the slot names, or empty when it names no Ixtal pump.
std::string SlotConfiguration(const std::string& slotKey) {
    std::string text = GetRegistryString(slotKey, "", "");
    if (text.find(kPumpType) == std::string::npos) return {};
    // The name becomes part of a registry path in ReadPumpValues, so it must not lead to another
    // key.
    if (!tolk::IsSafeName(text)) {
        DiagnosticLog(DiagError, "Diag", "Pump configuration name '%s' is no key name",
                      text.c_str());
        return {};
    }
    return text;
}

void ReadPumpValues(PumpConfiguration& pump) {
    const std::string key = tolk::Format("%s\\%s", kConfigurationsKey, pump.configuration.c_str());
    pump.model = GetRegistryString(key, "Model", "", kWriteBack);
    pump.serialNumber = GetRegistryString(key, "SN", "", kWriteBack);
    pump.name = GetRegistryString(key, "Name", "", kWriteBack);
    // The address is filed under model and serial number, so both must be read before this.
    const ethernet::InstrumentAddress found =
        ethernet::ReadInstrumentAddress(kPumpType, pump.model + "#" + pump.serialNumber);
    ethernet::LogAddressProblem(found, pump.configuration, "Diag");
    pump.url = found.address;
}

}  // namespace

PumpTable ReadPumpTable() {
    const int multiPumps = ReadMultiPumps();
    const bool systemPerPump = multiPumps >= 2 && multiPumps <= 4;
    PumpTable pumps;
    std::string previous;
    for (int n = 1; n <= kPumpCount; ++n) {
        const std::string configuration = SlotConfiguration(SlotKey(systemPerPump, n));
        // Only the slot directly before counts: Drevin_1, Drevin_1, Drevin_2 fills pumps 1 and 3,
        // and so does Drevin_1, an empty slot, Drevin_1.
        if (!configuration.empty() && (n == 1 || configuration != previous)) {
            pumps[n - 1].configuration = configuration;
            ReadPumpValues(pumps[n - 1]);
        }
        previous = configuration;
    }
    return pumps;
}

int RequestedPump(const std::string& commandLine) {
    for (int n = 1; n <= kPumpCount; ++n) {
        if (commandLine.find(tolk::Format("Vordel%d", n)) != std::string::npos) return n;
    }
    return 0;
}

int SelectPump(const std::array<bool, kPumpCount>& present, int requested) {
    int first = 0;
    for (int n = 1; n <= kPumpCount; ++n) {
        if (!present[n - 1]) continue;
        if (first == 0) first = n;
        // With pumps 1 and 3 present, a request for 2 gives 3, and a request for 4 falls through
        // to 1.
        if (n >= requested) return n;
    }
    return first;
}

}  // namespace ixtal
