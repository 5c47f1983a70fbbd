// CComVariant: a VARIANT that owns its value and clears it when it goes.
// Constructors and assignments that cannot allocate throw
// ComError(E_OUTOFMEMORY).
#pragma once

#include <string>

#include "Platform/com/Variant.h"

class CComVariant : public tagVARIANT {
public:
    CComVariant() { VariantInit(this); }
    // A copy of `value` (its BSTR is copied).
    CComVariant(const VARIANT& value);
    CComVariant(const CComVariant& value) : CComVariant(static_cast<const VARIANT&>(value)) {}
    CComVariant(CComVariant&& value) noexcept;
    CComVariant(SHORT value) : CComVariant(VT_I2) { iVal = value; }
    CComVariant(int value) : CComVariant(VT_I4) { lVal = value; }
    CComVariant(float value) : CComVariant(VT_R4) { fltVal = value; }
    CComVariant(double value) : CComVariant(VT_R8) { dblVal = value; }
    CComVariant(bool value) : CComVariant(VT_BOOL) {
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // VT_BSTR with a copy of the text (a null text gives a null BSTR).
    CComVariant(LPCOLESTR text);
    // VT_BSTR with the UTF-8 text converted.
    CComVariant(const char* text);
    CComVariant(const std::string& text);
    ~CComVariant() { Clear(); }

    CComVariant& operator=(const CComVariant& value);
    CComVariant& operator=(CComVariant&& value) noexcept;
    CComVariant& operator=(const VARIANT& value);

    HRESULT Clear() { return VariantClear(this); }
    // Replaces the value by a copy of `source`.
    HRESULT Copy(const VARIANT* source) { return VariantCopy(this, source); }
    // Converts `source` (this variant itself when null) to `type` into this
    // variant; on failure this variant is unchanged.
    HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) {
        return VariantChangeType(this, source ? source : this, 0, type);
    }
    // Clears this variant and takes over the value of `source`, which is left
    // VT_EMPTY.
    HRESULT Attach(VARIANT* source);
    // Moves this variant's value into `target` (cleared first); this variant
    // is left VT_EMPTY.
    HRESULT Detach(VARIANT* target);

    // Same type and value (texts compared character by character, interfaces
    // and references by pointer).
    bool operator==(const VARIANT& other) const;

private:
    explicit CComVariant(VARTYPE type) {
        VariantInit(this);
        vt = type;
    }
    void TakeText(BSTR text, bool sourceWasNull);
};
