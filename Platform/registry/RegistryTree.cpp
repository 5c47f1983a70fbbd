/*
 * Looks up, adds and removes keys and values in the registry tree, and checks names before they
 * are used in it. A textual path goes through SplitKeyPath first, and FindKey then walks the
 * resulting names one subkey at a time. The node methods check neither names nor data sizes, so
 * SplitKeyPath and IsValidValueName have to run before a name is added. Nothing here locks, so
 * threads that share a tree need a lock around it.
 */
#include "Platform/registry/RegistryTree.h"

#include <algorithm>

#include "Platform/text/Format.h"

namespace tolk {

namespace {

bool HasControlCharacter(const std::string& name) {
    // The cast matters where char is signed: the bytes of a UTF-8 character beyond ASCII would be
    // negative there and pass for control characters.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The name's length as the registry counts it: UTF-16 units, so a character
// beyond the basic plane counts twice.
size_t NameLength(const std::string& name) {
    size_t units = 0;
    // "é" (C3 A9) counts 1, from its lead byte alone; a four-byte character such as F0 9F 98 80
    // counts 2, both from the F0.
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a lead or single byte starts a character
        if (byte >= 0xF0) ++units;           // four bytes: a surrogate pair
    }
    return units;
}

// One body for the const and the mutable FindKey. An empty path answers the starting node itself.
template <typename Node>
Node* FindKeyIn(Node& root, const std::vector<std::string>& path) {
    Node* node = &root;
    for (const auto& name : path) {
        node = node->FindSubKey(name);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

const char* RegistryStatusText(RegistryStatus status) {
    switch (status) {
        case RegistryStatus::Ok:
            return "ok";
        case RegistryStatus::NotFound:
            return "not found";
        case RegistryStatus::MoreData:
            return "data does not fit";
        case RegistryStatus::InvalidName:
            return "invalid name";
        case RegistryStatus::HasSubKeys:
            return "key has subkeys";
        case RegistryStatus::TooLarge:
            // Spells out kMaxValueDataBytes, so the two must change together.
            return "value data over 1 MiB";
        case RegistryStatus::DamagedFile:
            return "registry file damaged";
        case RegistryStatus::FileError:
            return "registry file error";
    }
    return "unknown";
}

bool RegistryNode::NameOrder::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

const RegistryNode* RegistryNode::FindSubKey(const std::string& name) const {
    auto it = m_subKeys.find(name);
    return it == m_subKeys.end() ? nullptr : &it->second;
}

RegistryNode* RegistryNode::FindSubKey(const std::string& name) {
    auto it = m_subKeys.find(name);
    return it == m_subKeys.end() ? nullptr : &it->second;
}

RegistryNode& RegistryNode::AddSubKey(const std::string& name) {
    // The name is passed twice, as the map key and for the node's own copy. If a key differing
    // only in case exists, it is returned untouched with its old spelling.
    return m_subKeys.try_emplace(name, name).first->second;
}

bool RegistryNode::RemoveSubKey(const std::string& name) {
    // Erasing the node destroys its whole subtree; subkeys are not checked for here.
    return m_subKeys.erase(name) > 0;
}

const RegistryNode* RegistryNode::FindKey(const std::vector<std::string>& path) const {
    return FindKeyIn(*this, path);
}

RegistryNode* RegistryNode::FindKey(const std::vector<std::string>& path) {
    return FindKeyIn(*this, path);
}

const RegistryValue* RegistryNode::FindValue(const std::string& name) const {
    for (const auto& v : m_values) {
        // This points into the vector, so a later SetValue or RemoveValue on the same key can
        // invalidate it.
        if (EqualsNoCase(v.name, name)) return &v.value;
    }
    return nullptr;
}

void RegistryNode::SetValue(const std::string& name, RegistryValue value) {
    for (auto& v : m_values) {
        if (EqualsNoCase(v.name, name)) {
            v.value = std::move(value);
            return;
        }
    }
    m_values.push_back({name, std::move(value)});
}

bool RegistryNode::RemoveValue(const std::string& name) {
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const RegistryNamedValue& v) { return EqualsNoCase(v.name, name); });
    if (it == m_values.end()) return false;
    m_values.erase(it);
    return true;
}

RegistryStatus SplitKeyPath(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    // For "Software\Halvor\" the last other character is at 14; the cut drops the final backslash
    // and the loop yields "Software" and "Halvor".
    size_t end = path.find_last_not_of('\\');
    if (end == std::string::npos)
        return path.empty() ? RegistryStatus::Ok : RegistryStatus::InvalidName;
    std::string trimmed = path.substr(0, end + 1);
    size_t start = 0;
    while (true) {
        size_t sep = trimmed.find('\\', start);
        std::string name = trimmed.substr(start, sep == std::string::npos ? sep : sep - start);
        // The depth is tested before the push, so 512 names pass and a 513th is refused.
        if (name.empty() || NameLength(name) > kMaxKeyNameLength || HasControlCharacter(name) ||
            names.size() == kMaxKeyDepth) {
            names.clear();
            return RegistryStatus::InvalidName;
        }
        names.push_back(std::move(name));
        if (sep == std::string::npos) return RegistryStatus::Ok;
        start = sep + 1;
    }
}

bool IsValidValueName(const std::string& name) {
    // An empty name passes, since it stands for the default value; backslashes are allowed too,
    // unlike in key names.
    return NameLength(name) <= kMaxValueNameLength && !HasControlCharacter(name);
}

}  // namespace tolk
