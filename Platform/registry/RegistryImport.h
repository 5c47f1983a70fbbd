// Importing a ".reg"-style text (RegistryText.h) into the registry, as an
// installation imports a prepared configuration: every key of the text is
// made where missing and every value of it set, in one change of the store;
// keys and values the text does not name stay as they are.
#pragma once

#include <string>

#include "Platform/registry/RegistryStatus.h"

namespace tolk {

enum class ImportMode {
    SetEveryValue,  // a value of the text replaces one of the same name
    OnlyMissing,    // a value already there stays (defaults an installation ships)
};

// Merges `text` into the registry. A text that does not parse changes
// nothing: DamagedFile with the line and reason in *why; nor does one that
// names no key (an empty text among them): NotFound, with *why.
RegistryStatus ImportRegistryText(const std::string& text, std::string* why,
                                  ImportMode mode = ImportMode::SetEveryValue);

}  // namespace tolk
