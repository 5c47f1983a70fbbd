/*
 * Initialises, clears and copies VARIANT values. VariantCopyInd reads through a reference into a
 * borrowed local variant and passes it to VariantCopy, which clears the target and then duplicates
 * the string or adds a reference to the interface. The type checks come before that work, because
 * the tag decides which union member is read and what is released.
 */
#include "Platform/com/Variant.h"

#include "Platform/com/Dispatch.h"

namespace {

bool IsValueType(VARTYPE type) {
    switch (type) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BSTR:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return true;
        default:
            return false;
    }
}

bool IsKnownType(VARTYPE type) {
    if ((type & VT_BYREF) == 0) return IsValueType(type);
    // 0x4003 is VT_BYREF | VT_I4: the mask leaves 3, a value type. 0x4000 alone leaves VT_EMPTY
    // and is refused, as there is no value to point at.
    VARTYPE target = type & ~VT_BYREF;
    return target == VT_VARIANT || (IsValueType(target) && target != VT_EMPTY && target != VT_NULL);
}

// The variant's interface, for the types that hold one.
IUnknown* HeldInterface(const VARIANTARG& value) {
    // Compares the whole tag, so a VT_BYREF variant yields null and the caller's interface is
    // neither released nor counted.
    if (value.vt == VT_UNKNOWN) return value.punkVal;
    if (value.vt == VT_DISPATCH) return value.pdispVal;
    return nullptr;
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
    if (IUnknown* held = HeldInterface(*value)) held->Release();
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* target, const VARIANTARG* source) {
    if (!target || !source) return E_INVALIDARG;
    // Must come before the clear, which would free the very string to be copied.
    if (target == source) return IsKnownType(source->vt) ? S_OK : DISP_E_BADVARTYPE;
    if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) return hr;
    if (source->vt == VT_BSTR && source->bstrVal) {
        // Copied by byte length, so embedded nulls and an odd byte count survive. A null BSTR
        // takes the other branch and stays null.
        BSTR copy = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                          SysStringByteLen(source->bstrVal));
        // The clear above has already left `target` VT_EMPTY.
        if (!copy) return E_OUTOFMEMORY;
        *target = *source;
        target->bstrVal = copy;
    } else {
        if (IUnknown* held = HeldInterface(*source)) held->AddRef();
        *target = *source;
    }
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* target, const VARIANTARG* source) {
    if (!target || !source) return E_INVALIDARG;
    if ((source->vt & VT_BYREF) == 0) return VariantCopy(target, source);
    if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
    // The pointer members share one union, so this one test covers each type below.
    if (!source->byref) return E_INVALIDARG;
    VARIANT value;
    VariantInit(&value);
    value.vt = source->vt & ~VT_BYREF;
    switch (value.vt) {
        case VT_VARIANT:
            // A reference to a reference is refused, so at most one further variant is read.
            if (source->pvarVal->vt & VT_BYREF) return E_INVALIDARG;
            return VariantCopy(target, source->pvarVal);
        case VT_I2:
            value.iVal = *source->piVal;
            break;
        case VT_I4:
            value.lVal = *source->plVal;
            break;
        case VT_R4:
            value.fltVal = *source->pfltVal;
            break;
        case VT_R8:
            value.dblVal = *source->pdblVal;
            break;
        case VT_BOOL:
            value.boolVal = *source->pboolVal;
            break;
        case VT_BSTR:
            value.bstrVal = *source->pbstrVal;
            break;
        case VT_UNKNOWN:
            value.punkVal = *source->ppunkVal;
            break;
        case VT_DISPATCH:
            value.pdispVal = *source->ppdispVal;
            break;
    }
    // `value` borrows what the caller's variable holds; the copy owns its own.
    return VariantCopy(target, &value);
}
