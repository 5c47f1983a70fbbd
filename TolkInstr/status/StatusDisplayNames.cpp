#include "TolkInstr/status/StatusDisplayNames.h"

#include "Platform/text/Format.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

std::string StatusDisplayName(int pumpIndex, const std::string& slot, char pumpLetter) {
    try {
        const std::string system = tolk::Format("Vordel_%d", (pumpIndex == -1 ? 0 : pumpIndex) + 1);
        std::string configuration = ZolanSlotConfiguration(system.c_str(), slot.c_str());
        if (configuration.empty()) return "Error";
        if (pumpLetter != '\0') configuration += std::string("\\") + pumpLetter;
        return ZolanXmlStatusDetail::GetValueFromRegistry(kZolanConfigurationsKey, configuration,
                                                          "Name");
    } catch (...) {
        return "Error";
    }
}
