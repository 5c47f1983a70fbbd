/*
 * Reads registry values under a caller's size limit and turns them into text. Each text read
 * passes through the same cut to the buffer size, and the output text changes only after a
 * successful read. ReadOrWriteBackText relies on that: its caller's text serves as the default to
 * store when the value is missing.
 */
#include "TolkCommon/services/RegistryRead.h"

namespace tolk {

RegistryStatus ReadRegistryValue(const std::string& subKey, const std::string& name,
                                 size_t bufferSize, RegistryValue& value) {
    return RegistryKey::GetValue(subKey, name, value, bufferSize);
}

std::string TextInBuffer(const RegistryValue& value, size_t bufferSize) {
    std::string text = value.Text();
    // Leaves one byte for a terminating zero, as in a character buffer: with a size of 100, a text
    // of 100 bytes is cut to 99.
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

namespace {

RegistryStatus GetText(const std::string& subKey, const std::string& name, size_t bufferSize,
                       std::string& text) {
    RegistryValue value;
    const RegistryStatus status = RegistryKey::GetValue(subKey, name, value, bufferSize);
    if (status == RegistryStatus::Ok) text = TextInBuffer(value, bufferSize);
    return status;
}

}  // namespace

bool ReadStoredText(const std::string& subKey, const std::string& name, size_t bufferSize,
                    std::string& text) {
    return GetText(subKey, name, bufferSize, text) == RegistryStatus::Ok;
}

bool ReadOrWriteBackText(const std::string& subKey, const std::string& name, size_t bufferSize,
                         std::string& text) {
    const RegistryStatus status = GetText(subKey, name, bufferSize, text);
    if (status == RegistryStatus::Ok) return true;
    // A value too long to read is left as it is; only a value missing from
    // an existing key is written.
    if (status != RegistryStatus::NotFound) return false;
    RegistryKey key;
    // Opens and does not create: a missing key gives false and is not made here.
    if (RegistryKey::Open(subKey, key) != RegistryStatus::Ok) return false;
    return key.SetValue(name, RegistryValue::FromString(text)) == RegistryStatus::Ok;
}

}  // namespace tolk
