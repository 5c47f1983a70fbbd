// VARIANT: a tagged value at COM boundaries. The suite uses the types
// EMPTY, NULL, I2, I4, R4, R8, BSTR and BOOL; VT_ARRAY is known as a type
// code only (the documents name their table values with it).
//
// A VARIANT of type VT_BSTR owns its string: VariantClear frees it and
// VariantCopy copies it.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/HResult.h"

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        SHORT iVal;
        LONG lVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
    };
};
using VARIANT = tagVARIANT;
using VARIANTARG = VARIANT;

// Makes the variant VT_EMPTY without looking at what it held.
void VariantInit(VARIANTARG* value);
// Frees what the variant owns and makes it VT_EMPTY. DISP_E_BADVARTYPE (and
// the variant untouched) for a type outside the subset; E_INVALIDARG for null.
HRESULT VariantClear(VARIANTARG* value);
// Clears `target`, then makes it a copy of `source` (a BSTR is copied
// byte for byte). On failure `target` is left VT_EMPTY.
HRESULT VariantCopy(VARIANTARG* target, const VARIANTARG* source);

// Converts `source` to the type `type` into `target` (which may be `source`
// itself); `flags` are accepted and ignored. On failure `target` is
// unchanged. The rules, whatever the user's locale:
// - to integers (I2, I4): reals are rounded half to even; a value outside the
//   type's range is DISP_E_OVERFLOW (a caller that wants 16 bits of a larger
//   value converts to I4 and keeps the low 16 bits: "70000" gives 4464);
// - from text: surrounding blanks are skipped; then an optional sign, digits
//   with an optional '.' fraction and an optional exponent. Anything else,
//   also an empty text or a thousands separator, is DISP_E_TYPEMISMATCH. To
//   BOOL, "True" and "False" in any case are also read;
// - to text: integers in decimal, R4 with 7 and R8 with 15 significant digits
//   and '.' as the decimal point; BOOL as "-1" or "0"; EMPTY as "";
// - BOOL is VARIANT_TRUE (-1) for any value other than 0; EMPTY reads as 0;
// - to EMPTY or NULL only from EMPTY or NULL; NULL converts to nothing else
//   (DISP_E_TYPEMISMATCH).
HRESULT VariantChangeType(VARIANTARG* target, const VARIANTARG* source, USHORT flags, VARTYPE type);
