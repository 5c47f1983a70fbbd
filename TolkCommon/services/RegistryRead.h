// Reading registry values the way the suite's registry functions do: with a
// data buffer of a fixed size, into which the value must fit.
#pragma once

#include <cstddef>
#include <string>

#include "Platform/registry/RegistryKey.h"

namespace tolk {

// The buffer the registry functions read a value into, unless they say otherwise.
inline constexpr size_t kRegistryBufferSize = 100;

// Reads the value of `subKey` into a buffer of `bufferSize` bytes.
RegistryStatus ReadRegistryValue(const std::string& subKey, const std::string& name,
                                 size_t bufferSize, RegistryValue& value);

// The value's data, whatever its type, as text that ends with a zero inside
// a buffer of `bufferSize` bytes: the data up to its first zero byte and
// never more than `bufferSize` - 1 bytes.
std::string TextInBuffer(const RegistryValue& value, size_t bufferSize);

// Reads the value's data as TextInBuffer does; MoreData when the data does
// not fit the buffer.
RegistryStatus ReadRegistryText(const RegistryKey& key, const std::string& name, size_t bufferSize,
                                std::string& text);

// The buffer of the suite's folder and file-name values.
inline constexpr size_t kRegistryPathBufferSize = 2048;

// Reads the value `name` of `subKey` as text (whatever its type) into
// `text`, writing nothing; true when it was read. `text` keeps what it held
// when the key or value is missing or the value does not fit the buffer.
bool ReadStoredText(const std::string& subKey, const std::string& name, size_t bufferSize,
                    std::string& text);

// Reads the value `name` of `subKey` as text (whatever its type) into
// `text`; a missing value is written with what `text` holds, as a string.
// True when the value was read or written; false when the key cannot be
// opened or the value does not fit the buffer (it is then left as it is and
// `text` keeps what it held).
bool ReadOrWriteBackText(const std::string& subKey, const std::string& name, size_t bufferSize,
                         std::string& text);

}  // namespace tolk
