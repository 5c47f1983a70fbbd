/*
 * Carries IDispatch calls between a client's proxy and a server's object. The Write functions
 * build a request from the client's arguments, CallDispatchStub passes it to the stub of its
 * method number, and the stub decodes it, calls the object and writes the reply that the Read
 * functions take apart. The two sides share no description of the layout, so a field added or
 * moved on one side must change on the other as well. For Invoke, the by-reference arguments
 * decide which values come back, and both sides walk them in index order.
 */
#include "Platform/rpc/DispatchMarshal.h"

#include <vector>

namespace tolk::rpc {
namespace {

// How an argument of Invoke travels: by value, as a reference to a typed
// variable, or as a reference to a VARIANT.
constexpr VARTYPE kByValue = 0;
// The bare flag stands for any typed reference; the type itself travels inside the VARIANT that
// follows.
constexpr VARTYPE kByTypedReference = VT_BYREF;
constexpr VARTYPE kByVariantReference = VT_BYREF | VT_VARIANT;

// The reference kind of an argument and a copy of its value (the caller
// clears it); false when the argument cannot cross.
bool TakeArgument(const VARIANTARG& argument, VARTYPE& reference, VARIANT& value) {
    // Done before any test, so that the caller can clear `value` even when this returns false.
    VariantInit(&value);
    // Must come before the VT_BYREF test below, which a reference to a VARIANT would also pass.
    if (argument.vt == kByVariantReference) {
        reference = kByVariantReference;
        return argument.pvarVal && VariantCrosses(argument.pvarVal->vt) &&
               SUCCEEDED(VariantCopy(&value, argument.pvarVal));
    }
    if (argument.vt & VT_BYREF) {
        reference = kByTypedReference;
        // The type behind the reference: VT_BYREF | VT_I4 (0x4003) gives VT_I4 (3).
        const VARTYPE type = argument.vt & ~VT_BYREF;
        // VT_EMPTY and VT_NULL hold no data that a typed reference could point to, and StubInvoke
        // refuses them too. VariantCopyInd follows the pointer, so `value` holds the data and not
        // the client's address.
        return argument.byref && type != VT_EMPTY && type != VT_NULL && VariantCrosses(type) &&
               SUCCEEDED(VariantCopyInd(&value, &argument));
    }
    reference = kByValue;
    return VariantCrosses(argument.vt) && SUCCEEDED(VariantCopy(&value, &argument));
}

// Puts the new value of a referenced variable into the client's variable;
// `value` is taken over. A value of another type than a typed variable's is
// dropped.
void StoreReference(VARIANTARG& argument, VARIANT& value) {
    if (argument.vt == kByVariantReference) {
        // Frees what the client's VARIANT held before the plain copy overwrites it.
        VariantClear(argument.pvarVal);
        *argument.pvarVal = value;
        // The client's VARIANT owns the contents now; emptying `value` keeps a string from having
        // two owners.
        VariantInit(&value);
        return;
    }
    // The pointer in `argument` fits only its declared type. If the client passed VT_BYREF | VT_I4
    // and a VT_BSTR comes back, storing it would write a pointer into a 32-bit variable.
    if (value.vt != (argument.vt & ~VT_BYREF)) {
        VariantClear(&value);
        return;
    }
    switch (value.vt) {
        case VT_I2:
            *argument.piVal = value.iVal;
            break;
        case VT_I4:
            *argument.plVal = value.lVal;
            break;
        case VT_R4:
            *argument.pfltVal = value.fltVal;
            break;
        case VT_R8:
            *argument.pdblVal = value.dblVal;
            break;
        case VT_BOOL:
            *argument.pboolVal = value.boolVal;
            break;
        case VT_BSTR:
            // The variable's old string is freed, then the new one is taken over without a copy.
            SysFreeString(*argument.pbstrVal);
            *argument.pbstrVal = value.bstrVal;
            break;
        default:
            break;
    }
    // Not VariantClear: that would free the string just handed to the client's variable.
    VariantInit(&value);
}

// The field order must match ReadException. The strings stay the caller's to free.
void WriteException(WireWriter& out, const EXCEPINFO& exception) {
    out.UInt16(exception.wCode);
    out.Bstr(exception.bstrSource);
    out.Bstr(exception.bstrDescription);
    out.Bstr(exception.bstrHelpFile);
    out.UInt32(exception.dwHelpContext);
    out.Int32(exception.scode);
}

void ReadException(WireReader& in, EXCEPINFO& exception) {
    // The reset also nulls pvReserved and pfnDeferredFillIn, which are not sent. The strings read
    // below belong to the client afterwards.
    exception = EXCEPINFO{};
    exception.wCode = in.UInt16();
    exception.bstrSource = in.Bstr();
    exception.bstrDescription = in.Bstr();
    exception.bstrHelpFile = in.Bstr();
    exception.dwHelpContext = in.UInt32();
    exception.scode = in.Int32();
}

// SysFreeString accepts null, so a record the object never filled can be passed too.
void FreeException(EXCEPINFO& exception) {
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

HRESULT StubGetTypeInfoCount(IDispatch* object, WireReader& in, WireWriter& out) {
    const bool present = Present(in.Presence(), 0);
    // Bytes left over mean a malformed request, which is failed before the object is called.
    if (!in.AtEnd()) {
        in.Fail();
        return E_INVALIDARG;
    }
    UINT count = 0;
    HRESULT hr = object->GetTypeInfoCount(present ? &count : nullptr);
    // Sent whatever `hr` is, under the same condition under which the proxy reads it.
    if (present) out.UInt32(count);
    return hr;
}

HRESULT StubGetIDsOfNames(IDispatch* object, WireReader& in, WireWriter& out) {
    const IID iid = in.Guid();
    const LCID locale = in.UInt32();
    std::vector<BSTR> names(in.Count(1), nullptr);
    for (BSTR& name : names) name = in.Bstr();
    HRESULT hr = E_INVALIDARG;
    if (in.AtEnd()) {
        // Names the object leaves unresolved go back as DISPID_UNKNOWN (-1): if it sets only the
        // first of two identifiers, to 7, the reply holds 7 and -1.
        std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
        hr = object->GetIDsOfNames(iid, names.data(), static_cast<UINT>(names.size()), locale,
                                   ids.data());
        for (DISPID id : ids) out.Int32(id);
    } else {
        in.Fail();
    }
    // Reached on both paths, as the decoded strings belong to the stub and not to the object.
    for (BSTR name : names) SysFreeString(name);
    return hr;
}

// A by-value argument lies in `arguments`; a by-reference one points into
// `referenced`, whose values go back after the call.
HRESULT StubInvoke(IDispatch* object, WireReader& in, WireWriter& out) {
    const DISPID member = in.Int32();
    const IID iid = in.Guid();
    const LCID locale = in.UInt32();
    const WORD flags = in.UInt16();
    const uint32_t count = in.Count(4);
    // Sized once and never grown, because by-reference arguments keep pointers into `referenced`
    // until the reply is written.
    std::vector<VARIANT> arguments(count), referenced(count);
    std::vector<bool> byReference(count, false);
    // Every entry is made valid first, so the clean-up at the end can clear those that a failed
    // decoding never reached.
    for (uint32_t i = 0; i < count; ++i) {
        VariantInit(&arguments[i]);
        VariantInit(&referenced[i]);
    }
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const VARTYPE reference = in.UInt16();
        referenced[i] = in.Variant();
        if (reference == kByValue) {
            // The value moves to `arguments`; the emptied source keeps it from being freed twice.
            arguments[i] = referenced[i];
            VariantInit(&referenced[i]);
        } else if (reference == kByVariantReference) {
            arguments[i].vt = kByVariantReference;
            arguments[i].pvarVal = &referenced[i];
            byReference[i] = true;
        } else if (reference == kByTypedReference && referenced[i].vt != VT_EMPTY &&
                   referenced[i].vt != VT_NULL) {
            // Rebuilds the client's type: a VT_I4 value (3) becomes VT_BYREF | VT_I4 (0x4003),
            // pointing at the stub's own copy.
            arguments[i].vt = VT_BYREF | referenced[i].vt;
            arguments[i].byref = &referenced[i].lVal;  // every field lies at the union's start
            byReference[i] = true;
        } else {
            // Reached for an unknown reference kind or a typed reference to VT_EMPTY or VT_NULL;
            // it also ends the loop through in.Ok().
            in.Fail();
        }
    }
    std::vector<DISPID> named(in.Count(4));
    for (DISPID& id : named) id = in.Int32();
    const uint32_t present = in.Presence();
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    HRESULT hr = E_INVALIDARG;
    // Named arguments are the first entries of the argument array, so there cannot be more of them
    // than arguments.
    if (in.AtEnd() && named.size() <= count) {
        DISPPARAMS params{arguments.data(), named.data(), count, static_cast<UINT>(named.size())};
        hr = object->Invoke(member, iid, locale, flags, &params,
                            Present(present, 0) ? &result : nullptr,
                            Present(present, 1) ? &exception : nullptr,
                            Present(present, 2) ? &argumentError : nullptr);
        // Only referenced values go back, without an index: for by-value, by-reference, by-value,
        // just argument 1 is written. ReadInvokeReply finds its place from the client's own
        // argument types.
        for (uint32_t i = 0; i < count; ++i)
            if (byReference[i]) out.Variant(referenced[i]);
        if (Present(present, 0)) out.Variant(result);
        if (Present(present, 1)) WriteException(out, exception);
        if (Present(present, 2)) out.UInt32(argumentError);
    } else {
        in.Fail();
    }
    for (uint32_t i = 0; i < count; ++i) {
        // A by-reference argument owns nothing; its value is freed through `referenced`.
        if (!byReference[i]) VariantClear(&arguments[i]);
        VariantClear(&referenced[i]);
    }
    VariantClear(&result);
    FreeException(exception);
    return hr;
}

// The downcast relies on `object` being an IDispatch pointer, as this stub is registered for
// IID_IDispatch.
HRESULT CallPlainDispatch(IUnknown* object, uint32_t method, WireReader& in, WireWriter& out) {
    return CallDispatchStub(static_cast<IDispatch*>(object), method, in, out);
}

const MarshallerRegistration g_dispatch({IID_IDispatch,
                                         MakeProxy<IDispatch, DispatchProxy<IDispatch>>,
                                         CallPlainDispatch});

}  // namespace

// On failure the request may be half written, and the proxy must drop it, as DispatchProxy does.
HRESULT WriteNamesRequest(WireWriter& in, REFIID iid, LPOLESTR* names, UINT count, LCID locale) {
    if (count > 0 && !names) return E_POINTER;
    in.Guid(iid);
    in.UInt32(locale);
    in.UInt32(count);
    for (UINT i = 0; i < count; ++i) {
        BSTR name = names[i] ? SysAllocString(names[i]) : nullptr;
        // A null name is sent as null; only a null result for a real name means that memory ran
        // out.
        if (names[i] && !name) return E_OUTOFMEMORY;
        in.Bstr(name);
        SysFreeString(name);
    }
    return S_OK;
}

// The reply carries no count of its own: the stub sends one identifier for each name asked.
void ReadNamesReply(WireReader& out, UINT count, DISPID* ids) {
    for (UINT i = 0; i < count; ++i) ids[i] = out.Int32();
}

HRESULT WriteInvokeRequest(WireWriter& in, DISPID member, REFIID iid, LCID locale, WORD flags,
                           const DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           UINT* argumentError) {
    // A null array is accepted when its count is 0.
    if (!params || (params->cArgs > 0 && !params->rgvarg) ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
        return E_POINTER;
    if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
    in.Int32(member);
    in.Guid(iid);
    in.UInt32(locale);
    in.UInt16(flags);
    in.UInt32(params->cArgs);
    for (UINT i = 0; i < params->cArgs; ++i) {
        VARTYPE reference = kByValue;
        VARIANT value;
        const bool crosses = TakeArgument(params->rgvarg[i], reference, value);
        if (crosses) {
            in.UInt16(reference);
            in.Variant(value);
        }
        // Needed on both paths, as TakeArgument may leave a copied string in `value`.
        VariantClear(&value);
        if (!crosses) {
            // The index is that of rgvarg, which holds the arguments last to first: of three
            // arguments, index 0 is the last.
            if (argumentError) *argumentError = i;
            return DISP_E_TYPEMISMATCH;
        }
    }
    in.UInt32(params->cNamedArgs);
    for (UINT i = 0; i < params->cNamedArgs; ++i) in.Int32(params->rgdispidNamedArgs[i]);
    // The positions 0, 1 and 2 are those StubInvoke tests, so the order in this list is part of
    // the format.
    in.Presence({result, exception, argumentError});
    return S_OK;
}

void ReadInvokeReply(WireReader& out, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                     UINT* argumentError) {
    for (UINT i = 0; i < params.cArgs; ++i) {
        // The stub sends nothing for by-value arguments. Reading one here would shift everything
        // after it, so `params` must keep the types it had when the request was written.
        if ((params.rgvarg[i].vt & VT_BYREF) == 0) continue;
        VARIANT value = out.Variant();
        // After a failed read the client's variable keeps its old value.
        if (out.Ok())
            StoreReference(params.rgvarg[i], value);
        else
            VariantClear(&value);
    }
    if (result) *result = out.Variant();
    if (exception) ReadException(out, *exception);
    if (argumentError) *argumentError = out.UInt32();
}

// The proxy's method numbers arrive here unchanged; those without a case fail the request without
// touching the object.
HRESULT CallDispatchStub(IDispatch* object, uint32_t method, WireReader& in, WireWriter& out) {
    switch (method) {
        case kGetTypeInfoCount:
            return StubGetTypeInfoCount(object, in, out);
        case kGetIDsOfNames:
            return StubGetIDsOfNames(object, in, out);
        case kInvoke:
            return StubInvoke(object, in, out);
        default:  // GetTypeInfo is answered by the proxy and never sent
            in.Fail();
            return E_NOTIMPL;
    }
}

}  // namespace tolk::rpc
