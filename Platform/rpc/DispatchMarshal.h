// IDispatch across to a local server, for the dual interfaces. A dual
// interface's proxy derives from DispatchProxy<I>, which answers the four
// IDispatch methods (method numbers 1 to 4), and numbers its own methods
// from kFirstDualMethod; its stub hands methods 1 to 4 to CallDispatchStub.
// IDispatch itself is registered here, so a client may also ask a server's
// object for plain IDispatch.
//
// GetIDsOfNames carries the interface, locale and names and answers the
// identifiers. Invoke carries the member, interface, locale, flags, the
// arguments (each by value, as a reference to a typed variable, or as a
// reference to a VARIANT) and the named-argument identifiers; the new
// values of the referenced variables come back into the client's
// variables, and the result, exception record and argument-error index come
// back for the out-pointers the client gave. Only values that cross the
// wire (VariantCrosses in Wire.h) go: the proxy refuses any other argument
// (an interface, a record, an array) with DISP_E_TYPEMISMATCH and names it
// in the argument-error index, as an object does with an argument it cannot
// convert. Type information does not cross: GetTypeInfo answers E_NOTIMPL.
#pragma once

#include "Platform/com/Dispatch.h"
#include "Platform/rpc/Marshallers.h"

namespace tolk::rpc {

enum DispatchMethod : uint32_t {
    kGetTypeInfoCount = 1,
    kGetTypeInfo = 2,
    kGetIDsOfNames = 3,
    kInvoke = 4,
    // The first method of a dual interface's own.
    kFirstDualMethod = 5,
};

// The proxy's side of GetIDsOfNames: the request, then the reply into `ids`.
HRESULT WriteNamesRequest(WireWriter& in, REFIID iid, LPOLESTR* names, UINT count, LCID locale);
void ReadNamesReply(WireReader& out, UINT count, DISPID* ids);
// The proxy's side of Invoke: the request (a failure for arguments that
// cannot cross), then the reply into the referenced variables and the
// out-pointers.
HRESULT WriteInvokeRequest(WireWriter& in, DISPID member, REFIID iid, LCID locale, WORD flags,
                           const DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           UINT* argumentError);
void ReadInvokeReply(WireReader& out, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                     UINT* argumentError);

// The stub of IDispatch's methods (1 to 4) on `object`; another number fails
// `in`.
HRESULT CallDispatchStub(IDispatch* object, uint32_t method, WireReader& in, WireWriter& out);

// The proxy of the dual interface I (or of IDispatch itself): it answers
// IDispatch as I.
template <class I>
class DispatchProxy : public Proxy<I> {
public:
    using Proxy<I>::Proxy;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object && iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            this->AddRef();
            return S_OK;
        }
        return Proxy<I>::QueryInterface(iid, object);
    }

    HRESULT GetTypeInfoCount(UINT* count) override {
        WireWriter in;
        in.Presence({count});
        return Proxy<I>::Invoke(kGetTypeInfoCount, in, [&](WireReader& out) {
            if (count) *count = out.UInt32();
        });
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                          DISPID* ids) override {
        WireWriter in;
        if (HRESULT hr = WriteNamesRequest(in, iid, names, count, locale); FAILED(hr)) return hr;
        if (count > 0 && !ids) return E_POINTER;
        return Proxy<I>::Invoke(kGetIDsOfNames, in,
                                [&](WireReader& out) { ReadNamesReply(out, count, ids); });
    }
    HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
        WireWriter in;
        HRESULT hr = WriteInvokeRequest(in, member, iid, locale, flags, params, result, exception,
                                        argumentError);
        if (FAILED(hr)) return hr;
        return Proxy<I>::Invoke(kInvoke, in, [&](WireReader& out) {
            ReadInvokeReply(out, *params, result, exception, argumentError);
        });
    }
};

}  // namespace tolk::rpc
