// Reading registry values the way the suite's registry functions do: with a
// data buffer of a fixed size, into which the value must fit.
#pragma once

#include <cstddef>
#include <string>

#include "Platform/registry/RegistryKey.h"

namespace tolk {

// The buffer the registry functions read a value into, unless they say otherwise.
inline constexpr size_t kRegistryBufferSize = 100;

// Opens `subKey` and reads the value into a buffer of `bufferSize` bytes.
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

}  // namespace tolk
