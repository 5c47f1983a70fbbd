/*
 * Keeps the process's product names in memory and derives the suite's folders from one registry
 * value. The three names live in one mutex-guarded object that the setter, the getters and the
 * process reset share. The folder functions start from the default root, let the stored value
 * replace it and, for the bin and installation folders, cut the path at its html component.
 */
#include "TolkCommon/services/ModelAndRootFolder.h"

#include <mutex>

#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryValue;

namespace {

// The root folder value is read into a buffer of this size.
const char* const kRootValueName = "HTMLDirectory";

struct ModelNames {
    std::mutex mutex;
    std::string modelId;
    std::string modelName;
    std::string resourceName;
};

ModelNames& Names() {
    static ModelNames names;
    return names;
}

const tolk::ProcessStateReset g_forgetNames([] {
    ModelNames& names = Names();
    std::lock_guard lock(names.mutex);
    names.modelId.clear();
    names.modelName.clear();
    names.resourceName.clear();
});

}  // namespace

void SetInstrumentModelID(const std::string& modelId, const std::string& modelName,
                          const std::string& resourceName) {
    ModelNames& names = Names();
    std::lock_guard lock(names.mutex);
    names.modelId = modelId;
    // Resolved before the resource name, which falls back on this result: an id "A" with both
    // other names empty gives "A" for all three.
    names.modelName = modelName.empty() ? modelId : modelName;
    names.resourceName = resourceName.empty() ? names.modelName : resourceName;
}

std::string GetInstrumentModelID(std::string* modelName) {
    ModelNames& names = Names();
    std::lock_guard lock(names.mutex);
    if (modelName) *modelName = names.modelName;
    return names.modelId;
}

std::string GetInstrumentResourceName() {
    ModelNames& names = Names();
    std::lock_guard lock(names.mutex);
    return names.resourceName;
}

std::string GetDefaultRootXMLPath() {
    return tolk::JoinPath(tolk::TolkHome(), "html");
}

bool GetRootXMLPath(std::string& path) {
    try {
        // Must be set before the call below, which writes back whatever `path` holds when the
        // value is missing.
        path = GetDefaultRootXMLPath();
        return tolk::ReadOrWriteBackText(kInstrumentsRegistryKey, kRootValueName,
                                         tolk::kRegistryPathBufferSize, path);
    } catch (const std::exception&) {
        return false;
    }
}

bool SetXMLPath(const std::string& path) {
    RegistryKey key;
    // Opens and does not create, so a missing key makes the call fail.
    if (RegistryKey::Open(kInstrumentsRegistryKey, key) != RegistryStatus::Ok) return false;
    return key.SetValue(kRootValueName, RegistryValue::FromString(path)) == RegistryStatus::Ok;
}

std::string GetRootBinPath() {
    const std::string root =
        GetRegistryString(kInstrumentsRegistryKey, kRootValueName, GetDefaultRootXMLPath());
    const size_t html = tolk::FindHtmlComponent(root);
    // A component found at position 0 leaves no parent folder to put "bin" in.
    if (html == std::string::npos || html == 0) return {};
    return root.substr(0, html) + "/bin";
}

std::string GetRootIcsPath() {
    std::string root;
    // The result can be ignored: a failed read leaves the default in `root`.
    GetRootXMLPath(root);
    size_t html = tolk::FindHtmlComponent(root);
    return html != std::string::npos && html > 0 ? root.substr(0, html) : root;
}
