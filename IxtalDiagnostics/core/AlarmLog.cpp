#include "IxtalDiagnostics/core/AlarmLog.h"

#include <fstream>
#include <iterator>

#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace ixtal {

std::string AlarmLogFileName() {
    std::string folder;
    const std::string fallback = tolk::JoinPath(LogData::GetLogPath(folder), "alarm.txt");
    // The key is made when missing, so that the default is written there.
    tolk::RegistryKey key;
    tolk::RegistryKey::Create(kInstrumentsRegistryKey, key);
    std::string name = fallback;
    if (!GetAlarmLogName(name)) return fallback;
    return name;
}

std::optional<std::string> ReadAlarmLog(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace ixtal
