/*
 * Turns a device argument into a device in two steps. ParseDeviceSpec splits the text into
 * address, model name and settings, and MakeModel looks the name up in a constant table and passes
 * the settings to that row's maker. The makers judge the settings, since parsing checks only their
 * form. A failure travels back as an empty result, with the reason in `why`.
 */
#include "Simulators/gpibbus/ModelTable.h"

#include <charconv>

#include "Simulators/gpibbus/ScriptedDevice.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/DetectorModel.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"

namespace tolk::sim {

namespace {

using Maker = std::shared_ptr<BusDevice> (*)(const ModelSettings&, std::string*);

// Takes no settings, so any key is refused. A fresh ScriptedDevice already echoes, so nothing
// needs to be set up.
std::shared_ptr<BusDevice> MakeEcho(const ModelSettings& settings, std::string* why) {
    if (!OnlyKnownSettings(settings, {}, why)) return nullptr;
    return std::make_shared<ScriptedDevice>();
}

// The maker must return null and fill `why` when it refuses the settings, because MakeModel passes
// its result on unchanged.
struct Model {
    const char* name;
    Maker make;
};

// One row per model.
constexpr Model kModels[] = {
    {"echo", MakeEcho},          {"pexin", MakePexinModel},       {"tamber", MakeTamberModel},
    {"corrin", MakeCorrinModel}, {"detector", MakeDetectorModel},
};

// Returns false so that a caller can report and return in one statement. A null `why` just drops
// the reason.
bool Fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// "KEY=VALUE,..." into `settings`.
bool ParseSettings(std::string_view text, ModelSettings* settings, std::string* why) {
    // Each pass takes one item up to the next comma: "a=1,b=2" gives a=1, then b=2, and the item
    // without a comma ends the loop. A trailing comma leaves an empty item, which is refused.
    while (true) {
        auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        auto equals = item.find('=');
        // An empty key is refused but an empty value is not: "a=" stores "". Only the first '='
        // splits, so "a=b=c" stores "b=c".
        if (equals == std::string_view::npos || equals == 0) {
            return Fail(why, "setting \"" + std::string(item) + "\" is not KEY=VALUE");
        }
        std::string key(item.substr(0, equals));
        // emplace leaves an existing key untouched and says so, which reveals the repeat.
        if (!settings->emplace(key, std::string(item.substr(equals + 1))).second) {
            return Fail(why, "setting " + key + " given twice");
        }
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

std::optional<DeviceSpec> ParseDeviceSpec(std::string_view text, std::string* why) {
    DeviceSpec spec;
    auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        Fail(why, "expected ADDRESS=MODEL");
        return std::nullopt;
    }
    std::string_view address = text.substr(0, equals);
    auto [end, error] =
        std::from_chars(address.data(), address.data() + address.size(), spec.primary);
    // from_chars stops at the first character that is not part of the number, so "5x" parses as 5
    // and only the `end` check refuses it. An empty address fails with an error code.
    if (error != std::errc() || end != address.data() + address.size() || spec.primary < 1 ||
        spec.primary > 30) {
        Fail(why, "address \"" + std::string(address) + "\" is not 1..30");
        return std::nullopt;
    }
    std::string_view model = text.substr(equals + 1);
    auto colon = model.find(':');
    // Without a colon the count is npos and the whole rest is the name; "echo" and "echo:" differ,
    // as the latter goes on to fail on an empty setting.
    spec.model = std::string(model.substr(0, colon));
    if (spec.model.empty()) {
        Fail(why, "no model name");
        return std::nullopt;
    }
    if (colon != std::string_view::npos &&
        !ParseSettings(model.substr(colon + 1), &spec.settings, why)) {
        return std::nullopt;
    }
    return spec;
}

std::shared_ptr<BusDevice> MakeModel(const std::string& name, const ModelSettings& settings,
                                     std::string* why) {
    for (const Model& model : kModels) {
        // The comparison is exact, including upper and lower case.
        if (name == model.name) return model.make(settings, why);
    }
    Fail(why, "unknown model \"" + name + "\"");
    return nullptr;
}

std::vector<std::string> ModelNames() {
    std::vector<std::string> names;
    for (const Model& model : kModels) names.emplace_back(model.name);
    return names;
}

bool OnlyKnownSettings(const ModelSettings& settings, const std::vector<std::string>& known,
                       std::string* why) {
    // The map is sorted by key, so of several unknown keys the first in that order is reported.
    for (const auto& [key, value] : settings) {
        bool found = false;
        for (const std::string& name : known) found = found || name == key;
        if (!found) return Fail(why, "unknown setting \"" + key + "\"");
    }
    return true;
}

}  // namespace tolk::sim
