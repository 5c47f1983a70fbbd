// BSTR: the COM string. A pointer to UTF-16 text that is preceded by its
// length in bytes (32 bits) and followed by a NUL character; it may hold
// NULs of its own. A null BSTR and an allocated empty one are different
// values (SysStringLen is 0 for both).
//
// Ownership: every BSTR returned by the functions below belongs to the caller,
// who frees it with SysFreeString. A function that fails for lack of memory,
// or for a length that cannot be represented, returns null.
#pragma once

#include <string>
#include <string_view>

#include "Platform/com/ComTypes.h"

using BSTR = OLECHAR*;

// A copy of the NUL-terminated text; null for a null text.
BSTR SysAllocString(const OLECHAR* text);
// A string of `length` characters copied from `text`, or zero-filled when
// `text` is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// A string of `length` bytes copied from `bytes` (zero-filled when null). An
// odd length is padded, so the result always ends in a whole NUL character.
BSTR SysAllocStringByteLen(const char* bytes, UINT length);

// Replace *target by a new copy of `text` (the old string is freed after the
// copy, so `text` may point into it). Return 1 on success; on failure 0 and
// *target is unchanged.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);

// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);

// Length in characters (the byte length halved, rounded down); 0 for null.
UINT SysStringLen(BSTR text);
// Length in bytes; 0 for null.
UINT SysStringByteLen(BSTR text);

// Results of VarBstrCmp.
inline constexpr int32_t VARCMP_LT = 0;
inline constexpr int32_t VARCMP_EQ = 1;
inline constexpr int32_t VARCMP_GT = 2;

// Compares two strings character by character (UTF-16 code units),
// case-sensitively; a null string equals an empty one. The locale and the
// flags are accepted for the callers' sake and do not change the result.
int32_t VarBstrCmp(BSTR left, BSTR right, LCID locale, ULONG flags);

namespace tolk {

// The BSTR's characters (all of them, embedded NULs included); empty for null.
inline std::u16string_view BstrView(BSTR text) {
    return {text ? text : u"", SysStringLen(text)};
}

// A new BSTR with the UTF-8 text converted (empty, not null, for "").
BSTR BstrFromUtf8(std::string_view text);
// The BSTR's text as UTF-8 (all of its characters, embedded NULs included);
// empty for null.
std::string BstrToUtf8(BSTR text);

}  // namespace tolk
