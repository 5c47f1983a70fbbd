#include "Platform/com/Variant.h"

namespace {

bool IsKnownType(VARTYPE type) {
    switch (type) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BSTR:
        case VT_BOOL:
            return true;
        default:
            return false;
    }
}

}  // namespace

void VariantInit(VARIANTARG* value) {
    value->vt = VT_EMPTY;
    value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
}

HRESULT VariantClear(VARIANTARG* value) {
    if (!value) return E_INVALIDARG;
    if (!IsKnownType(value->vt)) return DISP_E_BADVARTYPE;
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* target, const VARIANTARG* source) {
    if (!target || !source) return E_INVALIDARG;
    if (target == source) return IsKnownType(source->vt) ? S_OK : DISP_E_BADVARTYPE;
    if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) return hr;
    if (source->vt == VT_BSTR && source->bstrVal) {
        BSTR copy = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                          SysStringByteLen(source->bstrVal));
        if (!copy) return E_OUTOFMEMORY;
        *target = *source;
        target->bstrVal = copy;
    } else {
        *target = *source;
    }
    return S_OK;
}
