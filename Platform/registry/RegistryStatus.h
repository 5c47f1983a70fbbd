// Results of the registry store's operations.
#pragma once

namespace tolk {

enum class RegistryStatus {
    Ok,
    NotFound,     // the key or the value does not exist (or the key was deleted)
    MoreData,     // the value's data does not fit the caller's buffer
    InvalidName,  // an empty, over-long or malformed key path or name
    HasSubKeys,   // a key that still has subkeys cannot be deleted on its own
    TooLarge,     // a value's data beyond kMaxValueDataBytes (RegistryTree.h)
    DamagedFile,  // the registry file does not parse; it is left untouched
    FileError,    // the registry file could not be read, locked or written
};

const char* RegistryStatusText(RegistryStatus status);

}  // namespace tolk
