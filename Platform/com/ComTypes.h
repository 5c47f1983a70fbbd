// The fixed-width scalar types of the COM interfaces the suite speaks. They
// keep the design's names so that interface declarations read as designed;
// widths are those of the original 32-bit platform (LONG and ULONG are 32 bits).
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using INT = int32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using FLOAT = float;
using DOUBLE = double;
using LCID = uint32_t;
using BOOL = int32_t;
// The two values of a BOOL (a library that defines them as macros wins).
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// The user's default locale, as passed to the comparison and conversion
// calls. The suite's conversions never depend on it (see Variant.h).
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
