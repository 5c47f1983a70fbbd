// ZolanXmlStatusDetail: the status-detail document of the pump system.
//
// Registry helpers (StatusDetailRegistry.cpp): single values below the
// local-machine hive, on a key path that the caller gives in pieces; "key\sub"
// joins the first two with a backslash, "key\sub\name" adds a third. Unlike
// the general registry functions (TolkCommon/services/RegistryAccess.h) they
// create the key when they write a default.
//
// The readers take a value only in its own form (a DWORD of four bytes, a
// text of at most 99 bytes). A value that is there in another form or is
// too long is left as it is, logged, and answered with the default; only a
// missing value is written with the default. Every other failure (a key that
// cannot be opened or made, a damaged registry file) is silent: readers give
// their fallback, writers and deleters do nothing.
#pragma once

#include <cstdint>
#include <string>

class ZolanXmlStatusDetail {
public:
    // The DWORD `valueName` of key\sub, the key made when missing. A missing
    // value is stored as `defaultValue` (REG_DWORD), which is returned.
    static uint32_t GetValueFromRegistry(const std::string& key, const std::string& sub,
                                         const std::string& valueName, uint32_t defaultValue);
    // The text of `valueName` of key\sub, the key made when missing. A
    // missing value is stored as `defaultText` (REG_SZ), which is returned.
    static std::string GetValueFromRegistry(const std::string& key, const std::string& sub,
                                            const std::string& valueName,
                                            const std::string& defaultText);
    // The text of `valueName` of key\sub; empty when the key or a usable
    // value is missing. Creates and writes nothing.
    static std::string GetValueFromRegistry(const std::string& key, const std::string& sub,
                                            const std::string& valueName);

    // Whether the key key\sub\name (key\name for an empty sub) exists. When
    // it does and `defaultValue` is given, the key's default value is copied
    // into it when that is a text of at most 99 bytes; otherwise
    // `defaultValue` keeps what it held.
    static bool FindKeyInRegistry(const std::string& key, const std::string& sub,
                                  const std::string& name, std::string* defaultValue = nullptr);
    // With `create`: makes key\sub\name when missing and stores `text` as its
    // default value. Without: deletes the subkey `name` of key\sub, which
    // stays when it has subkeys of its own.
    static void PutKeyInRegistry(bool create, const std::string& key, const std::string& sub,
                                 const std::string& name, const std::string& text);
    // Store `valueName` of key\sub as REG_DWORD or REG_SZ, the key made when
    // missing.
    static void SetRegistryValue(const std::string& key, const std::string& sub,
                                 const std::string& valueName, uint32_t value);
    static void SetRegistryValue(const std::string& key, const std::string& sub,
                                 const std::string& valueName, const std::string& text);
    // Deletes `valueName` of key\sub.
    static void DeleteRegistryValue(const std::string& key, const std::string& sub,
                                    const std::string& valueName);
};
