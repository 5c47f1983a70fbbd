/*
 * Parses the whole text into a tree of its own before the store is touched, then merges that tree
 * into the registry within a single change.
 */
#include "Platform/registry/RegistryImport.h"

#include "Platform/registry/RegistryStore.h"
#include "Platform/registry/RegistryText.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// Recurses key by key; under OnlyMissing a key already there still gains the values it lacks.
void Merge(RegistryNode& target, const RegistryNode& source, ImportMode mode) {
    for (const RegistryNamedValue& value : source.Values()) {
        if (mode == ImportMode::OnlyMissing && target.FindValue(value.name)) continue;
        target.SetValue(value.name, value.value);
    }
    for (const auto& [name, sub] : source.SubKeys()) Merge(target.AddSubKey(name), sub, mode);
}

}  // namespace

RegistryStatus ImportRegistryText(const std::string& text, std::string* why, ImportMode mode) {
    RegistryNode imported;
    RegistryParseError error;
    if (!ParseRegistryText(text, imported, error)) {
        if (why) *why = Format("line %d: %s", error.line, error.reason.c_str());
        return RegistryStatus::DamagedFile;
    }
    // A text with only the header or the bare hive section ends here.
    if (imported.SubKeys().empty() && imported.Values().empty()) {
        if (why) *why = "it holds no key";
        return RegistryStatus::NotFound;
    }
    return RegistryStore::Instance().Change([&](RegistryNode& root, bool& changed) {
        Merge(root, imported, mode);
        // Set without comparing, so an import writes the file even when it alters nothing.
        changed = true;
        return RegistryStatus::Ok;
    });
}

}  // namespace tolk
