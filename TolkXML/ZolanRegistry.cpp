#include "TolkXML/ZolanRegistry.h"

#include "Platform/com/CComBSTR.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

std::string ZolanSlotConfiguration(const char* configuration, const char* slot) {
    CComBSTR name;
    name.Attach(GetSecondaryConfigurationName(configuration ? configuration : "", "Zolan", slot));
    std::string text = name.ToUtf8();
    return tolk::IsSafeName(text) ? text : std::string();
}

std::string ZolanModuleKey(const std::string& moduleConfiguration) {
    return std::string(kZolanConfigurationsKey) + "\\" + moduleConfiguration;
}

std::string ZolanPexinPumpKey(const char* configuration, int pump) {
    std::string pexin;
    if (!ZolanXmlStatusDetail::FindKeyInRegistry(
            kZolanConfigurationsKey, configuration ? configuration : "", "Pexin", &pexin) ||
        !tolk::IsSafeName(pexin)) {
        // Also a name that would not stay one key name: values are written
        // below it.
        pexin = "Pexin_1";
    }
    return tolk::Format("%s\\%c", pexin.c_str(), 'A' + pump);
}
