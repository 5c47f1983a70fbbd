#include "TolkXML/ZolanRegistry.h"

#include "Platform/com/CComBSTR.h"
#include "Platform/paths/Paths.h"
#include "TolkCommon/services/RegistryAccess.h"

std::string ZolanSlotConfiguration(const char* configuration, const char* slot) {
    CComBSTR name;
    name.Attach(GetSecondaryConfigurationName(configuration ? configuration : "", "Zolan", slot));
    std::string text = name.ToUtf8();
    return tolk::IsSafeName(text) ? text : std::string();
}

std::string ZolanModuleKey(const std::string& moduleConfiguration) {
    return std::string(kZolanConfigurationsKey) + "\\" + moduleConfiguration;
}
