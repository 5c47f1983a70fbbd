/*
 * Reads and writes configuration values so that callers get a default in place of an error. The
 * value getters use one bounded read, check the type and, on request, write the default back when
 * the outcome shows that the value itself is at fault. The setters share one helper that creates
 * the key first and drops any failure. Subkey names go into a vector that the caller has sized.
 */
#include "TolkCommon/services/RegistryAccess.h"

#include "Platform/com/Exceptions.h"
#include "TolkCommon/services/RegistryRead.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryType;
using tolk::RegistryValue;

namespace {

// A value that was looked for and is not usable: missing, of another type or
// too long. Anything else (a damaged or unreadable file, a bad path) is no
// reason to write.
bool IsUnusable(RegistryStatus status) {
    // Ok counts here because callers ask only after the type check has failed: the value was read
    // but has the wrong type.
    return status == RegistryStatus::Ok || status == RegistryStatus::NotFound ||
           status == RegistryStatus::MoreData;
}

bool IsStringType(RegistryType type) {
    return type == RegistryType::String || type == RegistryType::MultiString;
}

void SetValue(const std::string& subKey, const std::string& valueName, const RegistryValue& value) {
    RegistryKey key;
    if (RegistryKey::Create(subKey, key) == RegistryStatus::Ok) key.SetValue(valueName, value);
}

}  // namespace

int GetRegistryInt(const std::string& subKey, const std::string& valueName, int defaultValue,
                   int writeBack) {
    RegistryValue value;
    RegistryStatus status =
        tolk::ReadRegistryValue(subKey, valueName, tolk::kRegistryBufferSize, value);
    if (status == RegistryStatus::Ok) {
        if (auto number = value.Dword()) return static_cast<int>(*number);
    }
    if (writeBack && IsUnusable(status)) SetRegistryInt(subKey, valueName, defaultValue);
    return defaultValue;
}

std::string GetRegistryString(const std::string& subKey, const std::string& valueName,
                              const std::string& defaultValue, int writeBack) {
    RegistryValue value;
    RegistryStatus status =
        tolk::ReadRegistryValue(subKey, valueName, tolk::kRegistryBufferSize, value);
    // Computed ahead of the status check because the too-long case below needs the type as well.
    bool isString = IsStringType(value.type);
    if (status == RegistryStatus::Ok && isString) {
        return tolk::TextInBuffer(value, tolk::kRegistryBufferSize);
    }
    // A string too long to read is still the user's setting: leave it.
    bool tooLongString = status == RegistryStatus::MoreData && isString;
    if (writeBack && IsUnusable(status) && !tooLongString) {
        SetRegistryString(subKey, valueName, defaultValue);
    }
    return defaultValue;
}

void SetRegistryInt(const std::string& subKey, const std::string& valueName, int value) {
    // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and GetRegistryInt casts it
    // back to -1.
    SetValue(subKey, valueName, RegistryValue::FromDword(static_cast<uint32_t>(value)));
}

void SetRegistryString(const std::string& subKey, const std::string& valueName,
                       const std::string& value) {
    SetValue(subKey, valueName, RegistryValue::FromString(value));
}

int CreateRegistryKey(const std::string& subKey) {
    RegistryKey key;
    return RegistryKey::Create(subKey, key) == RegistryStatus::Ok;
}

int GetRegistrySubKeyNames(const std::string& subKey, std::vector<std::string>& names) {
    RegistryKey key;
    std::vector<std::string> found;
    if (RegistryKey::Open(subKey, key) != RegistryStatus::Ok ||
        key.SubKeyNames(found) != RegistryStatus::Ok) {
        return 0;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        // `names` is not resized: three subkeys with room for two store two names and then throw.
        // Entries past the last subkey keep their old content.
        if (i >= names.size()) throw CInvalidArgException();
        names[i] = found[i];
    }
    return static_cast<int>(found.size());
}
