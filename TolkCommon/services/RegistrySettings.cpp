// Registry settings of particular meaning: module configurations, the
// pressure unit and scanned instruments.
#include <charconv>
#include <climits>
#include <cstdlib>

#include "Platform/locale/LocaleProvider.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryValue;

namespace {

// The buffer a module configuration's integer setting is read into.
constexpr size_t kConfigurationBufferSize = 40;
// The buffer a scanned instrument's address is read into.
constexpr size_t kAddressBufferSize = 2048;

const char* const kPressureKey = "Software\\Halvor\\Instruments\\Locale\\Pressure";

// The number at the start of the text ("14.5 psi" gives 14.5; no number
// gives 0), with '.' as the decimal point whatever the process's locale.
double LeadingNumber(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string::npos) return 0.0;
    if (text[start] == '+') ++start;
    double number = 0.0;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), number);
    return ec == std::errc{} ? number : 0.0;
}

// The factor text with the user's decimal separator taken for '.'.
double ParseFactor(std::string text) {
    std::string separator = tolk::GetLocaleProvider().UserNumberFormat().decimalSeparator;
    if (!separator.empty() && separator != ".") {
        for (size_t pos; (pos = text.find(separator)) != std::string::npos;) {
            text.replace(pos, separator.size(), ".");
        }
    }
    return LeadingNumber(text);
}

// The integer at the start of the text, limited to the range of int.
int LeadingInt(const std::string& text) {
    long number = std::strtol(text.c_str(), nullptr, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

}  // namespace

BSTR GetSecondaryConfigurationName(const std::string& configuration, const std::string& productKey,
                                   const std::string& slot) {
    // The names come from configurations: each must stay one key name.
    for (const std::string* name : {&configuration, &productKey, &slot}) {
        if (!tolk::IsSafeName(*name)) return nullptr;
    }
    std::string subKey = tolk::Format("%s\\%s\\Configurations\\%s\\%s", kInstrumentsRegistryKey,
                                      productKey.c_str(), configuration.c_str(), slot.c_str());
    std::string name = GetRegistryString(subKey, "", "");
    return name.empty() ? nullptr : tolk::BstrFromUtf8(name);
}

int GetInstrumentConfigurationInt(const std::string& moduleType,
                                  const std::string& moduleConfiguration,
                                  const std::string& valueName, int defaultValue) {
    // The names come from configurations: each must stay one key name.
    if (!tolk::IsSafeName(moduleType) || !tolk::IsSafeName(moduleConfiguration)) {
        return defaultValue;
    }
    std::string subKey = tolk::Format("%s\\%s\\Configurations\\%s", kInstrumentsRegistryKey,
                                      moduleType.c_str(), moduleConfiguration.c_str());
    RegistryValue value;
    if (tolk::ReadRegistryValue(subKey, valueName, kConfigurationBufferSize, value) ==
        RegistryStatus::Ok) {
        if (auto number = value.Dword()) return static_cast<int>(*number);
    }
    return defaultValue;
}

int GetRegistryPressureUnits(std::string& unitName, float* factor, int* precision) {
    unitName = "psi";
    if (factor) *factor = 1.0f;
    if (precision) *precision = 0;
    RegistryKey key;
    if (RegistryKey::Open(kPressureKey, key) != RegistryStatus::Ok) return 0;

    std::string text;
    const size_t size = tolk::kRegistryBufferSize;
    if (tolk::ReadRegistryText(key, "", size, text) == RegistryStatus::Ok) unitName = text;
    if (factor && tolk::ReadRegistryText(key, "Factor", size, text) == RegistryStatus::Ok) {
        *factor = static_cast<float>(ParseFactor(text));
    }
    if (precision && tolk::ReadRegistryText(key, "Precision", size, text) == RegistryStatus::Ok) {
        *precision = LeadingInt(text);
    }
    return 1;
}

std::string GetAddressFromConfigurationName(BSTR configurationName) {
    std::string name = tolk::BstrToUtf8(configurationName);
    if (!tolk::IsSafeName(name)) return {};
    RegistryKey key;
    std::string address;
    if (RegistryKey::Open(
            tolk::Format("%s\\Scanned Instruments\\%s\\", kInstrumentsRegistryKey, name.c_str()),
            key) != RegistryStatus::Ok ||
        tolk::ReadRegistryText(key, "Address", kAddressBufferSize, address) != RegistryStatus::Ok) {
        return {};
    }
    return address;
}
