// A key of the local-machine hive in the registry file, and what can be done
// with it. Paths are relative to the hive, separated by backslashes
// ("Software\Halvor\Instruments"); trailing backslashes are ignored and ""
// is the hive itself. Key and value names compare case-insensitively (ASCII
// letters) and keep the case they were created with. The value name "" is
// the key's default value.
//
// A RegistryKey names its key and holds no lock or descriptor: every call
// reads the current version of the file, so a change made by another
// process is seen at the next call. Calls on a key that has since been
// deleted answer NotFound.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/registry/RegistryStatus.h"
#include "Platform/registry/RegistryValue.h"

namespace tolk {

class RegistryKey {
public:
    static constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

    RegistryKey() = default;

    // Opens an existing key.
    static RegistryStatus Open(const std::string& path, RegistryKey& key);
    // Opens a key, creating it and every missing parent.
    static RegistryStatus Create(const std::string& path, RegistryKey& key);

    bool IsOpen() const { return m_open; }
    // The path as it was given, without trailing backslashes.
    const std::string& Path() const { return m_path; }

    // Copies the named value. When its data is longer than `bufferSize`
    // bytes the answer is MoreData, with `value.type` set, `value.data` empty
    // and `requiredSize` (when given) the length of the data.
    RegistryStatus QueryValue(const std::string& name, RegistryValue& value,
                              size_t bufferSize = kNoLimit, size_t* requiredSize = nullptr) const;
    // QueryValue of the key at `path` in one look at the store, without
    // opening it: NotFound when the key or the value is missing.
    static RegistryStatus GetValue(const std::string& path, const std::string& name,
                                   RegistryValue& value, size_t bufferSize = kNoLimit);
    // TooLarge, writing nothing, for data beyond kMaxValueDataBytes.
    RegistryStatus SetValue(const std::string& name, const RegistryValue& value) const;
    RegistryStatus DeleteValue(const std::string& name) const;

    // Names of the subkeys in case-insensitive order.
    RegistryStatus SubKeyNames(std::vector<std::string>& names) const;
    // Names of the values in the order they were first set.
    RegistryStatus ValueNames(std::vector<std::string>& names) const;

    // Deletes the subkey at the relative path, which must have no subkeys
    // (HasSubKeys otherwise); its values go with it.
    RegistryStatus DeleteSubKey(const std::string& relativePath) const;
    // Deletes the subkey at the relative path with everything below it.
    RegistryStatus DeleteSubKeyTree(const std::string& relativePath) const;

private:
    using Names = std::vector<std::string>;
    // Makes `key` name `path` once `reach` (open or create) succeeds on it.
    static RegistryStatus Bind(const std::string& path, RegistryKey& key,
                               const std::function<RegistryStatus(const Names&)>& reach);
    RegistryStatus DeleteBelow(const std::string& relativePath, bool wholeTree) const;

    bool m_open = false;
    std::string m_path;
    Names m_names;
};

}  // namespace tolk
