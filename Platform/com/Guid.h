// GUID: the 128-bit identifier of COM classes and interfaces, and its text
// form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "Platform/com/HResult.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) {
    return a == b;
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return a == b;
}

// Fills *guid with a new random identifier (version 4); E_POINTER for null.
HRESULT CoCreateGuid(GUID* guid);

namespace tolk {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string GuidToString(const GUID& guid);
// Parses that form (hex digits in either case, braces required, nothing
// around it). On failure returns false and leaves `guid` untouched.
bool GuidFromString(std::string_view text, GUID& guid);

}  // namespace tolk
