/*
 * Builds a detector whose one reply is fixed at construction, as a scripted answer to "ID". The
 * factory checks the settings first; the constructor takes its arguments unchecked.
 */
#include "Simulators/gpibbus/models/DetectorModel.h"

namespace tolk::sim {

namespace {

bool IsDetectorName(const std::string& name) {
    return name == "Sethra" || name == "Varrow" || name == "Quillon";
}

bool IsVersion(const std::string& version) {
    // Looks at the characters alone: "5.1.2" passes, an empty text does not.
    return !version.empty() && version.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

DetectorModel::DetectorModel(const std::string& name, const std::string& version) {
    SetEcho(false);
    // With the defaults the reply is "ID,DETVarrow,5".
    On("ID", "ID,DET" + name + "," + version);
}

std::shared_ptr<BusDevice> MakeDetectorModel(const ModelSettings& settings, std::string* why) {
    if (!OnlyKnownSettings(settings, {"name", "version"}, why)) return nullptr;
    std::string name = "Varrow";
    std::string version = "5";
    // A setting left out keeps its default, which passes the checks below.
    if (auto it = settings.find("name"); it != settings.end()) name = it->second;
    if (auto it = settings.find("version"); it != settings.end()) version = it->second;
    if (!IsDetectorName(name)) {
        if (why) *why = "name must be Sethra, Varrow or Quillon, not \"" + name + "\"";
        return nullptr;
    }
    if (!IsVersion(version)) {
        if (why) *why = "version must be digits and dots, not \"" + version + "\"";
        return nullptr;
    }
    return std::make_shared<DetectorModel>(name, version);
}

}  // namespace tolk::sim
