#include "IxtalDiagnostics/core/AlarmLog.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "Platform/paths/Paths.h"
#include "Platform/process/StartProgram.h"
#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"

namespace ixtal {

std::string AlarmLogFileName() {
    std::string folder;
    const std::string fallback = LogData::FileInLogFolder(LogData::GetLogPath(folder), "alarm.txt");
    // Without a log folder there is no default to write back: only a stored
    // name is used.
    if (fallback.empty()) {
        std::string stored;
        tolk::ReadStoredText(kInstrumentsRegistryKey, "AlarmLogFile", tolk::kRegistryPathBufferSize,
                             stored);
        return stored;
    }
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

std::string EditorStartFailureText(int error, const std::string& editor) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "File or path is not found: " + editor;
        case E2BIG:
            return "Argument list exceeds 1024 bytes";
        case ENOEXEC:
        case EACCES:
            return "Specified file is not executable or has invalid executable-file format";
        case ENOMEM:
        case EAGAIN:
            return "Not enough memory is available to execute new process";
        case EINVAL:
            return "Mode argument is invalid";
        default:
            return std::generic_category().message(error);
    }
}

std::optional<std::string> OpenInTextEditor(const std::string& file) {
    const std::string editor = tolk::FindOnPath("xdg-open");
    if (editor.empty()) return EditorStartFailureText(ENOENT, file);
    std::error_code error;
    if (tolk::StartDetachedProgram({editor, file}, {}, &error)) return std::nullopt;
    return EditorStartFailureText(error.value(), editor);
}

}  // namespace ixtal
