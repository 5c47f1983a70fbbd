/*
 * Moves and copies VARIANT values so that each owned value has exactly one variant to clear it.
 * Copies go through VariantCopy, and a failure becomes an exception. Moves copy the raw fields and
 * then reset the source with VariantInit, which releases nothing, because the value now belongs to
 * the other side.
 */
#include "Platform/com/CComVariant.h"

#include <memory>

#include "Platform/com/ComError.h"

CComVariant::CComVariant(const VARIANT& value) : CComVariant() {
    tolk::ThrowIfFailed(VariantCopy(this, &value));
}

CComVariant::CComVariant(CComVariant&& value) noexcept : tagVARIANT(value) {
    VariantInit(&value);
}

CComVariant::CComVariant(LPCOLESTR text) : CComVariant() {
    TakeText(SysAllocString(text), text == nullptr);
}

CComVariant::CComVariant(const char* text) : CComVariant() {
    TakeText(text ? tolk::BstrFromUtf8(text) : nullptr, text == nullptr);
}

CComVariant::CComVariant(const std::string& text) : CComVariant() {
    TakeText(tolk::BstrFromUtf8(text), false);
}

// Takes ownership of `text`. The type is set only after the check, so when this throws the variant
// is still VT_EMPTY and its destructor has nothing to free.
void CComVariant::TakeText(BSTR text, bool sourceWasNull) {
    if (!text && !sourceWasNull) throw ComError(E_OUTOFMEMORY);
    vt = VT_BSTR;
    bstrVal = text;
}

CComVariant& CComVariant::operator=(const CComVariant& value) {
    return *this = static_cast<const VARIANT&>(value);
}

CComVariant& CComVariant::operator=(CComVariant&& value) noexcept {
    if (this != std::addressof(value)) Attach(&value);
    return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& value) {
    tolk::ThrowIfFailed(VariantCopy(this, &value));
    return *this;
}

HRESULT CComVariant::Attach(VARIANT* source) {
    if (!source) return E_INVALIDARG;
    // Without this check, attaching a variant to itself would clear the very value it is meant to
    // keep.
    if (source == this) return S_OK;
    HRESULT hr = Clear();
    if (FAILED(hr)) return hr;
    static_cast<tagVARIANT&>(*this) = *source;
    VariantInit(source);
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* target) {
    if (!target) return E_POINTER;
    if (target == this) return S_OK;
    // The old value of `target` is released first, so `target` must be an initialized variant. If
    // that fails, this variant keeps its value.
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) return hr;
    *target = *this;
    VariantInit(this);
    return S_OK;
}

bool CComVariant::operator==(const VARIANT& other) const {
    if (vt != other.vt) return false;
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
            return true;
        case VT_I2:
            return iVal == other.iVal;
        case VT_I4:
            return lVal == other.lVal;
        case VT_R4:
            return fltVal == other.fltVal;
        case VT_R8:
            return dblVal == other.dblVal;
        case VT_BOOL:
            return boolVal == other.boolVal;
        // A null BSTR equals an empty one here, since both give an empty view.
        case VT_BSTR:
            return tolk::BstrView(bstrVal) == tolk::BstrView(other.bstrVal);
        case VT_UNKNOWN:
            return punkVal == other.punkVal;
        case VT_DISPATCH:
            return pdispVal == other.pdispVal;
        // References match when they point to the same address; the values behind them are not
        // read.
        default:
            return (vt & VT_BYREF) != 0 && byref == other.byref;
    }
}
