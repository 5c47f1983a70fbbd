/*
 * Builds a configuration's registry path from two checked names and hands the key back in `key`,
 * trying creation before a plain open.
 */
#include "TolkCommon/connections/ConfigurationKey.h"

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"

bool OpenConfigurationKey(const std::string& typeName, const std::string& configuration,
                          tolk::RegistryKey& key) {
    // Checked before the path is built, so a refused name never creates a key.
    if (!tolk::IsSafeName(typeName) || !tolk::IsSafeName(configuration)) return false;
    std::string path = tolk::Format("%s\\%s\\Configurations\\%s", kInstrumentsRegistryKey,
                                    typeName.c_str(), configuration.c_str());
    return tolk::RegistryKey::Create(path, key) == tolk::RegistryStatus::Ok ||
           tolk::RegistryKey::Open(path, key) == tolk::RegistryStatus::Ok;
}
