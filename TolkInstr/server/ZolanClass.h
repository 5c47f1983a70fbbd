// The pump-system server's COM class "Zolan": ProgID "Halvor.ZolanDLL.1"
// (version-independent "Halvor.ZolanDLL"), served in process by the
// TolkInstr library with threading model "Both", programmable. Its objects
// are CVordelInstr (VordelInstr.h).
#pragma once

#include "Platform/com/Guid.h"

inline constexpr CLSID CLSID_Zolan = {
    0x0B03A007, 0xA2F8, 0x46AF, {0x91, 0x58, 0x77, 0xE8, 0x5D, 0xE4, 0x73, 0xC5}};
inline constexpr GUID LIBID_ZolanLib = {
    0xD149A945, 0x97EC, 0x4382, {0x91, 0xF9, 0x94, 0xD6, 0x7B, 0x65, 0xF7, 0x52}};

inline constexpr const char16_t* kZolanProgId = u"Halvor.ZolanDLL.1";
