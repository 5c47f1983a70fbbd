// The device models the bus program can host, by name, and the way a
// "--device" argument names one: "ADDRESS=MODEL[:KEY=VALUE,...]". The
// settings after the colon are the model's own; each model refuses a key or
// a value it does not know, so a typing error never passes unnoticed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Simulators/gpibbus/BusDevice.h"

namespace tolk::sim {

// A model's settings by key.
using ModelSettings = std::map<std::string, std::string>;

struct DeviceSpec {
    int primary = 0;  // 1..30
    std::string model;
    ModelSettings settings;
};

// Reads "ADDRESS=MODEL[:KEY=VALUE,...]"; nothing, with the reason in `why`,
// when the address is not 1..30, the model name is empty, a setting is not
// KEY=VALUE or a key repeats. Whether the model exists is not checked here.
std::optional<DeviceSpec> ParseDeviceSpec(std::string_view text, std::string* why);

// A new device of the named model with the given settings; null, with the
// reason in `why`, for an unknown model or a setting the model refuses.
std::shared_ptr<BusDevice> MakeModel(const std::string& name, const ModelSettings& settings,
                                     std::string* why);

// The names of the models, in table order.
std::vector<std::string> ModelNames();

// For the models' makers: false, with the reason in `why`, when `settings`
// hold a key not among `known`.
bool OnlyKnownSettings(const ModelSettings& settings, const std::vector<std::string>& known,
                       std::string* why);

}  // namespace tolk::sim
