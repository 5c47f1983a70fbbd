/*
 * Reads the editor settings from the registry in layers and derives the bottom row from them.
 * ReadEditorSettings starts from the defaults, lays the system key's values over them, then those
 * of the system type, and last resolves the launch program against the root folder.
 * LayOutBottomRow works on the finished settings and reads nothing itself.
 */
#include "TolkEditMgr/EditorSettings.h"

#include <filesystem>
#include <system_error>

#include "Platform/paths/Paths.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"
#include "TolkEditMgr/EditorSlots.h"

namespace {

bool FileExists(const std::string& path) {
    // The overload with an error code does not throw for a path that can't be examined; the answer
    // is then false.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// A text value read into a path-sized buffer; `fallback` when the key or
// the value is missing or too long.
std::string ReadPathText(const std::string& key, const std::string& name,
                         const std::string& fallback) {
    tolk::RegistryValue value;
    if (tolk::ReadRegistryValue(key, name, tolk::kRegistryPathBufferSize, value) !=
        tolk::RegistryStatus::Ok) {
        return fallback;
    }
    return tolk::TextInBuffer(value, tolk::kRegistryPathBufferSize);
}

// Reads the values of `key` over what `settings` holds.
void ReadSettingsOf(const std::string& key, EditorSettings& settings) {
    // Each current value is passed as its own fallback, so a value missing below `key` keeps what
    // an earlier layer set.
    settings.launch = ReadPathText(key, "Launch", settings.launch);
    settings.label = GetRegistryString(key, "Label", settings.label);
    settings.showConfig = GetRegistryInt(key, "ShowConfig", settings.showConfig);
    settings.showMode = GetRegistryInt(key, "ShowMode", settings.showMode);
}

}  // namespace

std::string ReadRootFolderSetting() {
    return ReadPathText(kInstrumentsRegistryKey, "HTMLDirectory", "");
}

EditorSettings ReadEditorSettings() {
    EditorSettings settings;
    // Read first because the type names the key of the second layer.
    settings.systemType = GetRegistryString(kEditorSystemKey, "", "");
    ReadSettingsOf(kEditorSystemKey, settings);
    // The type becomes part of a key path, hence the name check; a type that fails it stays in the
    // settings but adds no layer.
    if (!settings.systemType.empty() && tolk::IsSafeName(settings.systemType)) {
        ReadSettingsOf(std::string(kEditorSystemKey) + "\\Types\\" + settings.systemType, settings);
    }
    settings.launch = FindLaunchProgram(settings.launch, ReadRootFolderSetting());
    return settings;
}

std::string FindLaunchProgram(const std::string& launch, const std::string& rootFolder) {
    if (launch.empty() || FileExists(launch)) return launch;
    const size_t html = tolk::FindHtmlComponent(rootFolder);
    if (html == std::string::npos || html == 0) return launch;
    // `html` is the position of the slash before the html folder: in "/opt/tolk/html" it is 9, and
    // the first 10 characters are "/opt/tolk/".
    const std::string beside = rootFolder.substr(0, html + 1) + "bin/" + launch;
    return FileExists(beside) ? beside : launch;
}

BottomRow LayOutBottomRow(const EditorSettings& settings) {
    BottomRow row;
    row.placeSystemControls = !settings.systemType.empty();
    if (row.placeSystemControls) {
        // A ShowMode of 2 shows Modify here but not in the branch without a system type, which
        // asks for exactly 1.
        row.showModify = settings.showMode != 0;
        if (row.showModify) row.modifyText = settings.label;
    } else {
        row.showModify = settings.showMode == 1;
    }
    row.showConfig = settings.showConfig == 1;
    // Needs exactly 0 and 1: with ShowConfig 2, Config is hidden too, yet Modify keeps its own
    // place.
    row.modifyInConfigPlace = settings.showConfig == 0 && settings.showMode == 1;
    return row;
}
