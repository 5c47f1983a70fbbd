/*
 * Builds the paths and file names of the installation from the model identifier, the root folder
 * and the registry, and keeps the console help up to date. GetXMLPath and the two document name
 * functions ask for the model identifier first, and without one they empty their result and return
 * false. GetXMLPath also supplies the source folder of CopyLatestConsoleHelp, which takes its
 * culture from the language functions. The temporary folder and help functions catch standard
 * exceptions, so a file system error does not reach their callers as one.
 */
#include "TolkCommon/services/Folders.h"

#include <cerrno>
#include <filesystem>

#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Language.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"

namespace {

// These give "1.0.0", "1.0" and "0" in GetVersionString.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionBuild = 0;

namespace fs = std::filesystem;

// A missing file counts as older than any other.
fs::file_time_type ModifiedAt(const std::string& path) {
    std::error_code error;
    auto time = fs::last_write_time(path, error);
    // Any error counts, not just a missing file, so a source that cannot be examined never looks
    // newer than its target.
    return error ? fs::file_time_type::min() : time;
}

// Adds the owner's write permission and leaves the others alone; a failure, such as for a file
// that does not exist, is ignored.
void MakeWritable(const std::string& path) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
}

}  // namespace

std::string GetVersionString(std::string& version, std::string* majorMinor, std::string* build) {
    version = tolk::Format("%d.%d.%d", kVersionMajor, kVersionMinor, kVersionBuild);
    if (majorMinor) *majorMinor = tolk::Format("%d.%d", kVersionMajor, kVersionMinor);
    if (build) *build = tolk::Format("%d", kVersionBuild);
    return version;
}

bool GetXMLPath(std::string& path) {
    const std::string model = GetInstrumentModelID();
    if (model.empty()) {
        path.clear();
        return false;
    }
    std::string root;
    if (!GetRootXMLPath(root)) return false;
    path = tolk::JoinPath(root, model);
    std::error_code error;
    // The overload with an error code turns a missing or unreachable folder into a plain false
    // instead of an exception; `path` stays filled.
    return fs::is_directory(path, error);
}

bool GetHalvorTempPath(std::string& path) {
    try {
        const std::string installation = GetRootIcsPath();
        bool result;
        if (installation.empty()) {
            // Without a root folder there is no default (it would be "/temp"):
            // only a "Temp" setting names the folder, and nothing is written back.
            path.clear();
            if (!tolk::ReadStoredText(kInstrumentsRegistryKey, "Temp",
                                      tolk::kRegistryPathBufferSize, path) ||
                path.empty()) {
                return false;
            }
            result = true;
        } else {
            // The default must be in `path` before the call, which writes it back when the value
            // is missing and otherwise replaces it.
            path = installation + "/temp";
            result = tolk::ReadOrWriteBackText(kInstrumentsRegistryKey, "Temp",
                                               tolk::kRegistryPathBufferSize, path);
        }
        // The folder is made even when the registry step failed, so `path` can name an existing
        // folder although the result is false.
        if (!tolk::EnsureFolder(path)) {
            DiagnosticLog(DiagDebug, "Temp", "Error %d when attempting to create '%.50s'", errno,
                          path.c_str());
            result = false;
        }
        return result;
    } catch (const std::exception&) {
        return false;
    }
}

bool GetAlarmLogName(std::string& name) {
    return tolk::ReadOrWriteBackText(kInstrumentsRegistryKey, "AlarmLogFile",
                                     tolk::kRegistryPathBufferSize, name);
}

bool GetDefaultXMLFileName(std::string& name, const char* documentType, bool withExtension, bool) {
    std::string modelName;
    if (GetInstrumentModelID(&modelName).empty()) {
        name.clear();
        return false;
    }
    const std::string type = documentType ? documentType : "";
    // The full type picks the state, before the name is cut to 16 characters. With the model name
    // "M5", "Config" gives "M5-Config-~Current.xml" and "Alarm" gives "M5-Alarm-Default.xml"; a
    // null type gives "M5--Default.xml".
    const char* state = type == "Config" || type == "StatusDetail" ? "~Current" : "Default";
    name = tolk::Format("%.16s-%.16s-%s%s", modelName.c_str(), type.c_str(), state,
                        withExtension ? ".xml" : "");
    return true;
}

bool GetXSLFileName(std::string& name, const char* documentType) {
    std::string modelName;
    if (GetInstrumentModelID(&modelName).empty()) {
        name.clear();
        return false;
    }
    name =
        tolk::Format("%.16s-%.16s-r100.xsl", modelName.c_str(), documentType ? documentType : "");
    return true;
}

void CopyLatestConsoleHelp(const char* helpFile) {
    if (!helpFile) return;
    try {
        std::string culture;
        GetLocalLanguageSuffix(3, &culture);
        std::string xmlFolder;
        GetXMLPath(xmlFolder);
        const std::string source = tolk::JoinPath(tolk::JoinPath(xmlFolder, culture), helpFile);
        const std::string targetFolder = tolk::JoinPath(GetRootIcsPath() + "/help", culture);
        const std::string target = tolk::JoinPath(targetFolder, helpFile);
        // Equal times end here too, including two missing files, which both count as oldest. A
        // missing target lets an existing source through.
        if (ModifiedAt(source) <= ModifiedAt(target)) return;
        MakeWritable(source);
        // overwrite_existing does not lift a read-only mark, so the target must be writable before
        // the copy.
        MakeWritable(target);
        tolk::EnsureFolder(targetFolder);
        // Throws when the target folder could not be made or the source cannot be read; the
        // handler below logs that and the caller learns nothing of it.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        DiagnosticLog(DiagDebug, "Help", "Copied newer console help from %s", source.c_str());
    } catch (const std::exception&) {
        DiagnosticLog(DiagDebug, "Help", "Error in CopyLatestConsoleHelp()");
    }
}
