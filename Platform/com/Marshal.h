// IMarshal: how an object says that it crosses apartments by itself. There
// are no apartments here and the local-server layer marshals by interface,
// never asking an object for IMarshal; an object that the design makes
// answer it (one that aggregates the free-threaded marshaler) answers with
// the inner object of CoCreateFreeThreadedMarshaler, whose methods all
// answer E_NOTIMPL.
#pragma once

#include "Platform/com/Unknown.h"

struct IMarshal : IUnknown {
    // The stream and context arguments are opaque: nothing here marshals
    // through this interface.
    virtual HRESULT GetUnmarshalClass(REFIID iid, void* object, DWORD destContext, void* reserved,
                                      DWORD flags, CLSID* clsid) = 0;
    virtual HRESULT GetMarshalSizeMax(REFIID iid, void* object, DWORD destContext, void* reserved,
                                      DWORD flags, DWORD* size) = 0;
    virtual HRESULT MarshalInterface(void* stream, REFIID iid, void* object, DWORD destContext,
                                     void* reserved, DWORD flags) = 0;
    virtual HRESULT UnmarshalInterface(void* stream, REFIID iid, void** object) = 0;
    virtual HRESULT ReleaseMarshalData(void* stream) = 0;
    virtual HRESULT DisconnectObject(DWORD reserved) = 0;
};

inline constexpr IID IID_IMarshal = {
    0x00000003, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
TOLK_INTERFACE_ID(IMarshal, IID_IMarshal);

// Makes the marshaler that the object `outer` aggregates: *marshaler is its
// inner (non-delegating) IUnknown, which the outer object keeps and releases
// in its destructor, and whose QueryInterface answers IMarshal for the outer
// object's QueryInterface to hand out. E_INVALIDARG for a null outer,
// E_POINTER for a null marshaler.
HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler);
