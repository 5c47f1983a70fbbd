// The registry held in memory: a tree of keys, each with its typed values and
// its subkeys. Names compare case-insensitively and keep the case they were
// created with; subkeys are kept in case-insensitive name order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/registry/RegistryStatus.h"
#include "Platform/registry/RegistryValue.h"

namespace tolk {

struct RegistryNamedValue {
    std::string name;  // empty for the key's default value
    RegistryValue value;
};

class RegistryNode {
    struct NameOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };

public:
    // Subkeys keyed by their names as created, in case-insensitive order.
    using SubKeyMap = std::map<std::string, RegistryNode, NameOrder>;

    RegistryNode() = default;
    explicit RegistryNode(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    // The subkeys in case-insensitive name order (name, node).
    const SubKeyMap& SubKeys() const { return m_subKeys; }
    // In the order they were first set.
    const std::vector<RegistryNamedValue>& Values() const { return m_values; }

    const RegistryNode* FindSubKey(const std::string& name) const;
    RegistryNode* FindSubKey(const std::string& name);
    // The subkey of that name, created when missing (in logarithmic time).
    RegistryNode& AddSubKey(const std::string& name);
    bool RemoveSubKey(const std::string& name);

    // The key found by following `path` from this node, or null.
    const RegistryNode* FindKey(const std::vector<std::string>& path) const;
    RegistryNode* FindKey(const std::vector<std::string>& path);

    const RegistryValue* FindValue(const std::string& name) const;
    // Sets the value; an existing value keeps the case of its name.
    void SetValue(const std::string& name, RegistryValue value);
    bool RemoveValue(const std::string& name);

private:
    std::string m_name;
    std::vector<RegistryNamedValue> m_values;
    SubKeyMap m_subKeys;
};

// The registry's usual limits: the longest key name and value name in
// characters (UTF-16 units, as the registry counts them), the deepest key
// below the hive, and the most data bytes of one value.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxValueDataBytes = size_t{1} << 20;

// Splits a key path such as "Software\Halvor\Instruments\" into its names.
// Trailing backslashes are ignored; "" is the hive itself. A leading or
// doubled backslash, an over-long name, a control character or more than
// kMaxKeyDepth names gives InvalidName.
RegistryStatus SplitKeyPath(const std::string& path, std::vector<std::string>& names);
// Whether a value name can be stored (no control characters, not too long).
bool IsValidValueName(const std::string& name);

}  // namespace tolk
