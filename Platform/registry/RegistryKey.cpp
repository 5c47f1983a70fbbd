/*
 * Turns each operation on a key into one read or one change of the store. A key holds just its
 * split path, and ReadKey and ChangeKey look the node up from the root inside every call, so no
 * pointer into the tree outlives the store's callback. Open and Create share Bind, which fills the
 * key in only after the path has been reached. Changes report through `changed` whether the file
 * needs writing, which keeps calls without effect from rewriting it.
 */
#include "Platform/registry/RegistryKey.h"

#include "Platform/registry/RegistryStore.h"

namespace tolk {

namespace {

using Names = std::vector<std::string>;

// `read` runs inside the store's Read, on its own tree, so it must copy out what it needs and keep
// no reference to the node.
RegistryStatus ReadKey(const Names& names,
                       const std::function<RegistryStatus(const RegistryNode&)>& read) {
    return RegistryStore::Instance().Read([&](const RegistryNode& root) {
        const RegistryNode* node = root.FindKey(names);
        return node ? read(*node) : RegistryStatus::NotFound;
    });
}

// A missing key is not created here: setting a value on a key that another process deleted gives
// NotFound instead of bringing the key back.
RegistryStatus ChangeKey(const Names& names,
                         const std::function<RegistryStatus(RegistryNode&, bool&)>& change) {
    return RegistryStore::Instance().Change([&](RegistryNode& root, bool& changed) {
        RegistryNode* node = root.FindKey(names);
        return node ? change(*node, changed) : RegistryStatus::NotFound;
    });
}

}  // namespace

// On failure `key` is left closed, even if it named another key before.
RegistryStatus RegistryKey::Bind(const std::string& path, RegistryKey& key,
                                 const std::function<RegistryStatus(const Names&)>& reach) {
    key = RegistryKey();
    Names names;
    RegistryStatus status = SplitKeyPath(path, names);
    if (status == RegistryStatus::Ok) status = reach(names);
    if (status != RegistryStatus::Ok) return status;
    key.m_open = true;
    // "Software\Halvor\\" becomes "Software\Halvor". For "" or backslashes alone the search gives
    // npos, and npos + 1 wraps to 0, so the path is empty.
    key.m_path = path.substr(0, path.find_last_not_of('\\') + 1);
    key.m_names = std::move(names);
    return RegistryStatus::Ok;
}

// Looking the key up is the whole test; the callback has nothing to read.
RegistryStatus RegistryKey::Open(const std::string& path, RegistryKey& key) {
    return Bind(path, key, [](const Names& names) {
        return ReadKey(names, [](const RegistryNode&) { return RegistryStatus::Ok; });
    });
}

// Walks down from the root, adding the names that are missing. With "A\B\C" and only A present, B
// and C are made in the same change, so no other process sees B without C.
RegistryStatus RegistryKey::Create(const std::string& path, RegistryKey& key) {
    return Bind(path, key, [](const Names& names) {
        return RegistryStore::Instance().Change([&](RegistryNode& root, bool& changed) {
            RegistryNode* node = &root;
            for (const auto& name : names) {
                RegistryNode* sub = node->FindSubKey(name);
                if (!sub) {
                    sub = &node->AddSubKey(name);
                    // Stays false when the whole path exists, and then nothing is written.
                    changed = true;
                }
                node = sub;
            }
            return RegistryStatus::Ok;
        });
    });
}

namespace {

// QueryValue on the node of its key.
RegistryStatus CopyValue(const RegistryNode& node, const std::string& name, RegistryValue& value,
                         size_t bufferSize, size_t* requiredSize) {
    const RegistryValue* found = node.FindValue(name);
    if (!found) return RegistryStatus::NotFound;
    // Set before the size test, so the caller learns the length from a MoreData answer and can ask
    // again with enough room. A missing value leaves it untouched.
    if (requiredSize) *requiredSize = found->data.size();
    if (found->data.size() > bufferSize) {
        value = RegistryValue{found->type, {}};
        return RegistryStatus::MoreData;
    }
    value = *found;
    return RegistryStatus::Ok;
}

}  // namespace

RegistryStatus RegistryKey::QueryValue(const std::string& name, RegistryValue& value,
                                       size_t bufferSize, size_t* requiredSize) const {
    if (!m_open) return RegistryStatus::NotFound;
    return ReadKey(m_names, [&](const RegistryNode& node) {
        return CopyValue(node, name, value, bufferSize, requiredSize);
    });
}

RegistryStatus RegistryKey::GetValue(const std::string& path, const std::string& name,
                                     RegistryValue& value, size_t bufferSize) {
    Names names;
    RegistryStatus status = SplitKeyPath(path, names);
    if (status != RegistryStatus::Ok) return status;
    return ReadKey(names, [&](const RegistryNode& node) {
        return CopyValue(node, name, value, bufferSize, nullptr);
    });
}

RegistryStatus RegistryKey::SetValue(const std::string& name, const RegistryValue& value) const {
    if (!m_open) return RegistryStatus::NotFound;
    if (!IsValidValueName(name)) return RegistryStatus::InvalidName;
    if (value.data.size() > kMaxValueDataBytes) return RegistryStatus::TooLarge;
    return ChangeKey(m_names, [&](RegistryNode& node, bool& changed) {
        const RegistryValue* old = node.FindValue(name);
        // Type and data both count in the comparison's operands; setting an equal value succeeds
        // without writing the file.
        changed = !old || !(*old == value);
        if (changed) node.SetValue(name, value);
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryKey::DeleteValue(const std::string& name) const {
    if (!m_open) return RegistryStatus::NotFound;
    return ChangeKey(m_names, [&](RegistryNode& node, bool& changed) {
        changed = node.RemoveValue(name);
        return changed ? RegistryStatus::Ok : RegistryStatus::NotFound;
    });
}

RegistryStatus RegistryKey::SubKeyNames(std::vector<std::string>& names) const {
    // Cleared before the open test, so a failed call leaves no names from an earlier one.
    names.clear();
    if (!m_open) return RegistryStatus::NotFound;
    return ReadKey(m_names, [&](const RegistryNode& node) {
        for (const auto& [name, sub] : node.SubKeys()) names.push_back(name);
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryKey::ValueNames(std::vector<std::string>& names) const {
    names.clear();
    if (!m_open) return RegistryStatus::NotFound;
    return ReadKey(m_names, [&](const RegistryNode& node) {
        for (const auto& v : node.Values()) names.push_back(v.name);
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryKey::DeleteSubKey(const std::string& relativePath) const {
    return DeleteBelow(relativePath, false);
}

RegistryStatus RegistryKey::DeleteSubKeyTree(const std::string& relativePath) const {
    return DeleteBelow(relativePath, true);
}

// Splits the relative path into parent and last name, since a node is removed through its parent.
// On key "A", the path "B\C" gives the parent A, B and the name C.
RegistryStatus RegistryKey::DeleteBelow(const std::string& relativePath, bool wholeTree) const {
    if (!m_open) return RegistryStatus::NotFound;
    std::vector<std::string> relative;
    RegistryStatus status = SplitKeyPath(relativePath, relative);
    if (status != RegistryStatus::Ok) return status;
    // An empty path would name this key itself, and back() needs at least one name.
    if (relative.empty()) return RegistryStatus::InvalidName;
    std::string last = relative.back();
    relative.pop_back();
    Names parentNames = m_names;
    parentNames.insert(parentNames.end(), relative.begin(), relative.end());
    return ChangeKey(parentNames, [&](RegistryNode& parent, bool& changed) {
        const RegistryNode* victim = parent.FindSubKey(last);
        if (!victim) return RegistryStatus::NotFound;
        // Tested before the removal, so a refused deletion leaves the tree and the file as they
        // were.
        if (!wholeTree && !victim->SubKeys().empty()) return RegistryStatus::HasSubKeys;
        changed = parent.RemoveSubKey(last);
        return RegistryStatus::Ok;
    });
}

}  // namespace tolk
