// IDispatch: late-bound calls by member name, for scripting clients of the
// suite's dual interfaces. A client turns a name into a dispatch identifier
// (GetIDsOfNames) and calls the member with its arguments packed in VARIANTs
// (Invoke). The arguments lie in DISPPARAMS in reverse order: rgvarg[0] is
// the last argument. An out-argument is a VT_BYREF variant that points at
// the client's variable; a member's return value (a property's value) comes
// back in the result variant.
//
// Type information is not offered: GetTypeInfoCount answers 0. The suite's
// own implementation is the table-driven one of DispatchTable.h.
#pragma once

#include "Platform/com/Unknown.h"
#include "Platform/com/Variant.h"

using DISPID = LONG;

// The identifier answered for a name that is not known.
inline constexpr DISPID DISPID_UNKNOWN = -1;
// The named argument that carries the value of a property put.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

// What kind of call Invoke makes (flags, combined with |).
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
    VARIANTARG* rgvarg;         // the arguments, last first
    DISPID* rgdispidNamedArgs;  // the identifiers of the first cNamedArgs of them
    UINT cArgs;
    UINT cNamedArgs;
};

// What a member that failed tells its client when Invoke answers
// DISP_E_EXCEPTION. The texts belong to the client once answered.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    HRESULT scode;  // the member's failing result
};

// Type descriptions are never handed out; the type is named for the
// signature of GetTypeInfo only.
struct ITypeInfo;

struct IDispatch : IUnknown {
    // *count = how many type descriptions the object offers (0 or 1).
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    // Sets ids[i] to the identifier of names[i]: names[0] is a member, the
    // others its parameters. `iid` must be IID_NULL. DISP_E_UNKNOWNNAME when
    // a name is not known (its identifier then DISPID_UNKNOWN).
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                  DISPID* ids) = 0;
    // Calls the member `member` as `flags` says. `result` (may be null) gets
    // the member's value; `exception` (may be null) is filled when the answer
    // is DISP_E_EXCEPTION; `argumentError` (may be null) gets the index in
    // rgvarg of an argument answered with DISP_E_TYPEMISMATCH.
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;
};

inline constexpr IID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
TOLK_INTERFACE_ID(IDispatch, IID_IDispatch);
