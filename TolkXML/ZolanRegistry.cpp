/*
 * Reads and writes single registry values for the pump system's configurations and turns a
 * configuration's slots into module names. Apart from SetIndexedValue, which works on a key its
 * caller supplies, the value helpers open or create their own handle for the one call, on a path
 * built by Join. ReadText serves the text readers and hands its status back, because a missing
 * value may be filled with the default while an unusable one has to stay as it is. Store does the
 * same work for the writers.
 */
#include "TolkXML/ZolanRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/RegistryRead.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;

namespace {

// What the number reader asks for: a 32-bit value.
constexpr size_t kNumberSize = sizeof(uint32_t);

// The pieces joined with one backslash each; empty pieces leave no segment.
std::string Join(std::initializer_list<const std::string*> pieces) {
    // The separator goes in only once the path holds something, so the pieces "R", "" and "Pexin"
    // give "R\Pexin", with no doubled backslash for the empty middle. A piece may itself contain
    // backslashes, as "Pexin_1\A" does.
    std::string path;
    for (const std::string* piece : pieces) {
        if (piece->empty()) continue;
        if (!path.empty()) path += '\\';
        path += *piece;
    }
    return path;
}

// Stores a value, making its key when missing.
void Store(const std::string& path, const std::string& valueName, const RegistryValue& value) {
    RegistryKey handle;
    if (RegistryKey::Create(path, handle) == RegistryStatus::Ok) handle.SetValue(valueName, value);
}

// A multi-string counts as text, so ReadText passes it to TextInBuffer instead of logging it as no
// text.
bool IsText(RegistryType type) {
    return type == RegistryType::String || type == RegistryType::ExpandString ||
           type == RegistryType::MultiString;
}

// A value that is there but cannot be read in the form asked for is the
// user's setting all the same: it is kept, and the log says why it is not used.
void LogUnusable(const std::string& path, const std::string& valueName, const char* reason) {
    // The precisions cut the path to 100 bytes and the value name to 40, which bounds the length
    // of the log line.
    DiagnosticLog(DiagEvent, "Registry", "'%.100s\\%.40s' %s; the default is used", path.c_str(),
                  valueName.c_str(), reason);
}

// The text of a value that is read as text: nothing when it is missing or
// unusable (logged).
std::optional<std::string> ReadText(const RegistryKey& key, const std::string& valueName,
                                    RegistryStatus& status) {
    RegistryValue value;
    status = key.QueryValue(valueName, value, tolk::kRegistryBufferSize);
    // The type is looked at before the status, so that after MoreData the log can still tell an
    // overlong text from a value of another kind.
    bool text = IsText(value.type);
    if (status == RegistryStatus::Ok && text) {
        return tolk::TextInBuffer(value, tolk::kRegistryBufferSize);
    }
    // A missing value and the remaining failures pass without a log line; the caller sees them in
    // `status` alone.
    if (status == RegistryStatus::Ok || status == RegistryStatus::MoreData) {
        LogUnusable(key.Path(), valueName, text ? "is too long" : "is no text");
    }
    return std::nullopt;
}

}  // namespace

std::string ZolanSlotConfiguration(const char* configuration, const char* slot) {
    CComBSTR name;
    // Attach hands the returned string to `name`, which frees it. A null configuration is looked
    // up as an empty one.
    name.Attach(GetSecondaryConfigurationName(configuration ? configuration : "", "Zolan", slot));
    std::string text = name.ToUtf8();
    return tolk::IsSafeName(text) ? text : std::string();
}

std::string ZolanModuleKey(const std::string& moduleConfiguration) {
    return std::string(kZolanConfigurationsKey) + "\\" + moduleConfiguration;
}

// The result is relative, for use as the sub piece beside kZolanConfigurationsKey. If the slot
// names "Pexin_2", pump 1 gives "Pexin_2\B", since 'A' + 1 is 'B'. A null configuration becomes an
// empty middle piece, which Join drops, so the slot is then sought directly below the root.
std::string ZolanPexinPumpKey(const char* configuration, int pump) {
    std::string pexin;
    if (!ConfigKeyExists(kZolanConfigurationsKey, configuration ? configuration : "", "Pexin",
                         &pexin) ||
        !tolk::IsSafeName(pexin)) {
        // Also a name that would not stay one key name: values are written
        // below it.
        pexin = "Pexin_1";
    }
    return tolk::Format("%s\\%c", pexin.c_str(), 'A' + pump);
}

int GetConfigInt(const std::string& root, const std::string& sub, const std::string& valueName,
                 int defaultValue) {
    RegistryKey handle;
    // Create rather than Open, because a missing value is written through this same handle further
    // down.
    if (RegistryKey::Create(Join({&root, &sub}), handle) != RegistryStatus::Ok) {
        return defaultValue;
    }
    RegistryValue value;
    RegistryStatus status = handle.QueryValue(valueName, value, kNumberSize);
    if (status == RegistryStatus::Ok && value.type == RegistryType::Dword) {
        // The cast keeps the bits: a stored 0xFFFFFFFF is returned as -1, and a default of -1 is
        // stored as 0xFFFFFFFF. A DWORD that yields no number falls through with status Ok and is
        // logged below.
        if (auto number = value.Dword()) return static_cast<int>(*number);
    }
    if (status == RegistryStatus::NotFound) {
        handle.SetValue(valueName, RegistryValue::FromDword(static_cast<uint32_t>(defaultValue)));
    } else if (status == RegistryStatus::Ok || status == RegistryStatus::MoreData) {
        LogUnusable(handle.Path(), valueName, "is no 32-bit number");
    }
    return defaultValue;
}

std::string GetConfigString(const std::string& root, const std::string& sub,
                            const std::string& valueName, const std::string& defaultText) {
    RegistryKey handle;
    if (RegistryKey::Create(Join({&root, &sub}), handle) != RegistryStatus::Ok) return defaultText;
    RegistryStatus status;
    // The optional keeps a stored empty text apart from no text at all, so an empty setting is not
    // mistaken for a missing one.
    if (auto text = ReadText(handle, valueName, status)) return *text;
    // An unusable value arrives here with Ok or MoreData, so this test keeps it from being
    // overwritten.
    if (status == RegistryStatus::NotFound) {
        handle.SetValue(valueName, RegistryValue::FromString(defaultText));
    }
    return defaultText;
}

std::string GetConfigString(const std::string& root, const std::string& sub,
                            const std::string& valueName) {
    RegistryKey handle;
    // Open rather than Create, so that asking leaves no key behind. The caller cannot tell a
    // stored empty text from a missing one here; ConfigKeyExists answers whether a key is there.
    if (RegistryKey::Open(Join({&root, &sub}), handle) != RegistryStatus::Ok) return "";
    RegistryStatus status;
    return ReadText(handle, valueName, status).value_or("");
}

bool ConfigKeyExists(const std::string& root, const std::string& middle, const std::string& name,
                     std::string* defaultValue) {
    RegistryKey handle;
    // Existence is judged by whether the key opens, so one that fails to open for another reason
    // also counts as missing.
    if (RegistryKey::Open(Join({&root, &middle, &name}), handle) != RegistryStatus::Ok) {
        return false;
    }
    RegistryStatus status;
    if (defaultValue != nullptr) {
        // The empty value name stands for the key's default value.
        if (auto text = ReadText(handle, "", status)) *defaultValue = *text;
    }
    return true;
}

void SetConfigKey(bool create, const std::string& root, const std::string& middle,
                  const std::string& name, const std::string& text) {
    if (create) {
        Store(Join({&root, &middle, &name}), "", RegistryValue::FromString(text));
        return;
    }
    RegistryKey handle;
    // A subkey is deleted by name through its parent, so the path stops at `middle` here, while
    // the branch above goes down to `name`.
    if (RegistryKey::Open(Join({&root, &middle}), handle) == RegistryStatus::Ok) {
        handle.DeleteSubKey(name);
    }
}

void SetConfigInt(const std::string& root, const std::string& sub, const std::string& valueName,
                  int value) {
    Store(Join({&root, &sub}), valueName, RegistryValue::FromDword(static_cast<uint32_t>(value)));
}

void SetConfigString(const std::string& root, const std::string& sub, const std::string& valueName,
                     const std::string& text) {
    Store(Join({&root, &sub}), valueName, RegistryValue::FromString(text));
}

void DeleteConfigValue(const std::string& root, const std::string& sub,
                       const std::string& valueName) {
    RegistryKey handle;
    if (RegistryKey::Open(Join({&root, &sub}), handle) == RegistryStatus::Ok) {
        handle.DeleteValue(valueName);
    }
}

int SetIndexedValue(const RegistryKey& key, const std::string& baseName, const std::string& text,
                    IndexedValueType type, int number) {
    // With the base name "Pump" and the values "Pump1", "pump7", "Pump3x" and "Pump", the highest
    // is 7 and the new value is "Pump8": "Pump3x" has a character that is no digit and "Pump" has
    // no digits. Gaps are not filled.
    if (number < 1) {
        int highest = 0;
        std::vector<std::string> names;
        key.ValueNames(names);
        for (const std::string& name : names) {
            if (!tolk::StartsWithNoCase(name, baseName)) continue;
            const std::string digits = name.substr(baseName.size());
            // Nine digits at most keep atoi and the later addition within an int: 999999999 + 1
            // still fits. Longer numbers are passed over.
            if (digits.empty() || digits.size() > 9 ||
                digits.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            highest = std::max(highest, std::atoi(digits.c_str()));
        }
        number = highest + 1;
    }
    const std::string name = tolk::Format("%s%d", baseName.c_str(), number);
    if (type == IndexedValueType::Dword) {
        // strtol stops at the first character that does not fit, so "12ab" is stored as 12.
        const auto value = static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
        key.SetValue(name, RegistryValue::FromDword(value));
    } else {
        key.SetValue(name, RegistryValue::FromString(text));
    }
    return number;
}
