#include "TolkXML/InstalledData.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace fs = std::filesystem;

namespace {

// The product folder below the root folder that the data files belong to.
constexpr const char* kProductFolder = "Zolan";

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

std::string InstalledDataFolder() {
    const fs::path library =
        tolk::ModuleFileOf(reinterpret_cast<const void*>(&InstalledDataFolder));
    if (library.empty()) return "";
    const fs::path folder = library.parent_path();
    // Installed, the data lies at a fixed place from this library's folder,
    // whatever the prefix.
    std::error_code error;
    const std::string data =
        fs::equivalent(folder, TOLK_BUILD_BIN_DIR, error)
            ? TOLK_ZOLAN_BUILD_DATA_DIR
            : (folder / TOLK_ZOLAN_DATA_FROM_LIBRARY).lexically_normal().string();
    return IsFolder(data) ? data : "";
}

bool ProvideInstalledData() {
    std::string root;
    GetRootXMLPath(root);
    // An empty root folder names no folder: nothing is written (its
    // "Zolan" would land in whatever the current folder is).
    if (root.empty()) return false;
    std::string target = tolk::JoinPath(root, kProductFolder);
    // Every document makes this call; the folder is filled once a process.
    static std::mutex lock;
    static std::set<std::string> provided;
    std::lock_guard guard(lock);
    if (provided.count(target)) return true;
    std::string source = InstalledDataFolder();
    if (source.empty() || !tolk::EnsureFolder(target)) return false;
    std::error_code listError;
    fs::directory_iterator files(source, listError);
    bool complete = !listError;
    for (const fs::directory_entry& entry : files) {
        std::error_code error;
        fs::path copy = fs::path(target) / entry.path().filename();
        if (!entry.is_regular_file(error) || fs::exists(copy, error)) continue;
        if (!fs::copy_file(entry.path(), copy, error)) {
            DiagnosticLog(DiagError, "Common", "Error %d copying '%.80s' to '%.80s'", error.value(),
                          entry.path().c_str(), target.c_str());
            complete = false;
        }
    }
    if (complete) provided.insert(target);
    return complete;
}
