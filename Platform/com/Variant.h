// VARIANT: a tagged value at COM boundaries. The suite uses the types
// EMPTY, NULL, I2, I4, R4, R8, BSTR, BOOL, UNKNOWN and DISPATCH, and
// VT_BYREF combined with one of I2, I4, R4, R8, BSTR, BOOL, VARIANT, UNKNOWN
// and DISPATCH (how a dispatch client hands over an out-argument); VT_ARRAY
// is known as a type code only (the documents name their table values with
// it).
//
// Ownership: a VARIANT of type VT_BSTR owns its string (VariantClear frees
// it, VariantCopy copies it); one of type VT_UNKNOWN or VT_DISPATCH owns one
// reference (VariantClear releases it, VariantCopy takes another). A
// VT_BYREF variant owns nothing: it points at the caller's variable, which
// VariantClear leaves alone.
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
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;  // only with VT_BYREF
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

struct IUnknown;
struct IDispatch;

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
        IUnknown* punkVal;
        IDispatch* pdispVal;
        // VT_BYREF | the type: where the caller's variable lies.
        SHORT* piVal;
        LONG* plVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        tagVARIANT* pvarVal;
        void* byref;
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
// byte for byte, an interface gets a further reference, a VT_BYREF variant
// copies the pointer). On failure `target` is left VT_EMPTY.
HRESULT VariantCopy(VARIANTARG* target, const VARIANTARG* source);
// As VariantCopy, but a VT_BYREF source is followed: `target` gets a copy
// of the value it points at (a VT_BYREF | VT_VARIANT source: of that
// variant, which must not be a reference itself; E_INVALIDARG else, and for
// a null pointer).
HRESULT VariantCopyInd(VARIANT* target, const VARIANTARG* source);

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
//   (DISP_E_TYPEMISMATCH);
// - an interface (UNKNOWN, DISPATCH) converts only to its own type, and
//   nothing converts to one (DISP_E_TYPEMISMATCH);
// - a VT_BYREF source is read through its pointer (VariantCopyInd); the
//   result is never a reference (DISP_E_BADVARTYPE for a VT_BYREF `type`).
HRESULT VariantChangeType(VARIANTARG* target, const VARIANTARG* source, USHORT flags, VARTYPE type);
