// One typed registry value: its type and its data bytes. Text is UTF-8; the
// string types hold their text followed by a zero byte, a multi-string holds
// each string with its zero and one more zero at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolk {

// The value types of the registry, with their Windows numbers (the number
// also appears in the file as "hex(N):"). Other numbers are kept as they are.
enum class RegistryType : uint32_t {
    None = 0,
    String = 1,        // REG_SZ
    ExpandString = 2,  // REG_EXPAND_SZ
    Binary = 3,        // REG_BINARY
    Dword = 4,         // REG_DWORD
    MultiString = 7,   // REG_MULTI_SZ
};

struct RegistryValue {
    RegistryType type = RegistryType::None;
    std::vector<uint8_t> data;

    static RegistryValue FromString(const std::string& text,
                                    RegistryType type = RegistryType::String);
    static RegistryValue FromMultiString(const std::vector<std::string>& strings);
    static RegistryValue FromDword(uint32_t value);
    static RegistryValue FromBinary(std::vector<uint8_t> bytes);

    // The number of a DWORD value of four bytes; nothing for any other value.
    std::optional<uint32_t> Dword() const;
    // The data up to its first zero byte, whatever the type.
    std::string Text() const;
    // The strings of the data read as a multi-string, up to the empty string
    // that ends it.
    std::vector<std::string> Strings() const;

    bool operator==(const RegistryValue&) const = default;
};

}  // namespace tolk
