// Per-thread COM error information: the description, source, help reference
// and failing interface that go with a failing HRESULT. A method that fails
// fills an error object (CreateErrorInfo), sets it as its thread's
// (SetErrorInfo) and returns the HRESULT; the caller collects it on the same
// thread with GetErrorInfo, which hands it over and clears the slot.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

// The error as the caller reads it. Each getter returns a new BSTR (the
// caller frees it; null when the text was never set); E_POINTER for a null
// out-pointer.
struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* iid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

// The error as the failing method fills it in (texts are copied).
struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID iid) = 0;
    virtual HRESULT SetSource(LPCOLESTR source) = 0;
    virtual HRESULT SetDescription(LPCOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

// Answered by an object whose interfaces set error information: S_OK for an
// interface that does, S_FALSE for any other.
struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};

inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
TOLK_INTERFACE_ID(IErrorInfo, IID_IErrorInfo);
TOLK_INTERFACE_ID(ICreateErrorInfo, IID_ICreateErrorInfo);
TOLK_INTERFACE_ID(ISupportErrorInfo, IID_ISupportErrorInfo);

// A new, empty error object (one reference, which the caller owns). Ask it
// for IErrorInfo to set it. E_POINTER for a null out-pointer,
// E_OUTOFMEMORY.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Makes `info` (null clears) this thread's error information, replacing
// what was there; takes its own reference. `reserved` must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands this thread's error information to the caller (who releases it) and
// clears the slot: S_OK with the object, S_FALSE with null when there is
// none. `reserved` must be 0.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
