#include "IxtalDiagnostics/core/AlarmLog.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Platform/paths/Paths.h"
#include "Platform/process/StartProgram.h"
#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/ProgramStartFailure.h"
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
    const ProgramStartFailure reason = ProgramStartFailureOf(error);
    // The dialog's own wording: a capital for the mode, the system's text
    // for any other reason.
    if (reason == ProgramStartFailure::InvalidMode) return "Mode argument is invalid";
    if (reason == ProgramStartFailure::Other) return std::generic_category().message(error);
    return ProgramStartFailureText(reason, editor);
}

std::optional<std::string> OpenInTextEditor(const std::string& file) {
    const std::string editor = tolk::FindOnPath("xdg-open");
    if (editor.empty()) return EditorStartFailureText(ENOENT, file);
    std::error_code error;
    if (tolk::StartDetachedProgram({editor, file}, {}, &error)) return std::nullopt;
    return EditorStartFailureText(error.value(), editor);
}

}  // namespace ixtal
