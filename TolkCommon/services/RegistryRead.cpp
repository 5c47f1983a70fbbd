#include "TolkCommon/services/RegistryRead.h"

namespace tolk {

RegistryStatus ReadRegistryValue(const std::string& subKey, const std::string& name,
                                 size_t bufferSize, RegistryValue& value) {
    RegistryKey key;
    RegistryStatus status = RegistryKey::Open(subKey, key);
    return status == RegistryStatus::Ok ? key.QueryValue(name, value, bufferSize) : status;
}

std::string TextInBuffer(const RegistryValue& value, size_t bufferSize) {
    std::string text = value.Text();
    if (bufferSize > 0 && text.size() >= bufferSize) text.resize(bufferSize - 1);
    return text;
}

RegistryStatus ReadRegistryText(const RegistryKey& key, const std::string& name, size_t bufferSize,
                                std::string& text) {
    RegistryValue value;
    RegistryStatus status = key.QueryValue(name, value, bufferSize);
    if (status != RegistryStatus::Ok) return status;
    text = TextInBuffer(value, bufferSize);
    return RegistryStatus::Ok;
}

bool ReadOrWriteBackText(const std::string& subKey, const std::string& name, size_t bufferSize,
                         std::string& text) {
    RegistryKey key;
    if (RegistryKey::Open(subKey, key) != RegistryStatus::Ok) return false;
    std::string found;
    RegistryStatus status = ReadRegistryText(key, name, bufferSize, found);
    if (status == RegistryStatus::Ok) {
        text = found;
        return true;
    }
    // A value too long to read is left as it is; only a missing one is written.
    if (status != RegistryStatus::NotFound) return false;
    return key.SetValue(name, RegistryValue::FromString(text)) == RegistryStatus::Ok;
}

}  // namespace tolk
