// The gradient flow limit of a Tamber or Fennick pump follows the size of its
// pump heads, which the pump's registry configuration gives as `HeadSize`
// (microlitres).
#include <cctype>
#include <cstdint>
#include <string>

#include "Platform/registry/RegistryKey.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

// The upper flow limit (mL/min) that a head size gives, or none.
struct HeadSizeLimit {
    uint32_t headSize;
    float maximumFlow;
};

constexpr HeadSizeLimit kTamberLimits[] = {
    {50, 10.0f}, {100, 20.0f}, {225, 45.0f}, {500, 150.0f}, {1000, 300.0f}};
constexpr HeadSizeLimit kFennickLimits[] = {{100, 20.0f}, {225, 45.0f}};

// "Vordel<d>" for a module named `prefix` and a digit d, else "Vordel1".
std::string PumpSlotName(const std::string& moduleName, const std::string& prefix) {
    size_t digit = prefix.size();
    if (moduleName.size() > digit && moduleName.compare(0, digit, prefix) == 0 &&
        std::isdigit(static_cast<unsigned char>(moduleName[digit]))) {
        return std::string("Vordel") + moduleName[digit];
    }
    return "Vordel1";
}

// The pump's `HeadSize`; 0 when its key or a 4-byte value cannot be read.
uint32_t ReadHeadSize(const std::string& pumpConfiguration) {
    tolk::RegistryKey key;
    tolk::RegistryValue value;
    if (tolk::RegistryKey::Open(ZolanModuleKey(pumpConfiguration), key) !=
            tolk::RegistryStatus::Ok ||
        key.QueryValue("HeadSize", value, sizeof(uint32_t)) != tolk::RegistryStatus::Ok) {
        return 0;
    }
    return value.Dword().value_or(0);
}

// Sets the flow column's limits to 0 and the head size's maximum (the
// current maximum when the head size is not in `limits`).
template <size_t N>
void AdaptFlowToHeadSize(HalvorXmlFloat& flow, const std::string& moduleName, const char* prefix,
                         const char* configuration, const HeadSizeLimit (&limits)[N]) {
    std::string pump =
        ZolanSlotConfiguration(configuration, PumpSlotName(moduleName, prefix).c_str());
    if (pump.empty()) return;
    uint32_t headSize = ReadHeadSize(pump);
    float maximum = flow.MaxValue();
    for (const HeadSizeLimit& limit : limits) {
        if (limit.headSize == headSize) maximum = limit.maximumFlow;
    }
    flow.SetRange(0.0f, maximum);
}

}  // namespace

void TamberParameters::AdaptToRegistry(const char* configuration) {
    AdaptFlowToHeadSize(Gradient.Flow, Name(), "Tamber-", configuration, kTamberLimits);
}

void FennickParameters::AdaptToRegistry(const char* configuration) {
    AdaptFlowToHeadSize(Gradient.Flow, Name(), "Fennick-", configuration, kFennickLimits);
}
