// The dual interfaces that scripts and automation clients reach by name:
// `IVordelServer` of the host's local server and `IZolan` of the pump-system
// server. Both have the same five members with the same dispatch
// identifiers: statusDetail (1, a property), startRivokDiagnostics (2),
// startIxtalDiagnostics (3), getInactivitySeconds (4) and identify (5). Their
// IDispatch side is the table of DispatchTable.h: an object derives from
// tolk::TableDispatch<IVordelServer> (or <IZolan>) and implements the five.
#pragma once

#include "Platform/com/DispatchTable.h"

struct IVordelServer : IDispatch {
    // The status-detail XML (a new BSTR; null when there is none).
    virtual HRESULT get_statusDetail(BSTR* statusDetail) = 0;
    virtual HRESULT startRivokDiagnostics() = 0;
    // Starts the Ixtal diagnostics for pump `m` (0 to 3).
    virtual HRESULT startIxtalDiagnostics(LONG m) = 0;
    virtual HRESULT getInactivitySeconds(LONG* seconds) = 0;
    virtual HRESULT identify(BSTR configurationName, LONG desiredOptions) = 0;
};

struct IZolan : IDispatch {
    virtual HRESULT get_statusDetail(BSTR* statusDetail) = 0;
    virtual HRESULT startRivokDiagnostics() = 0;
    virtual HRESULT startIxtalDiagnostics(LONG m) = 0;
    virtual HRESULT getInactivitySeconds(LONG* seconds) = 0;
    virtual HRESULT identify(BSTR configurationName, LONG desiredOptions) = 0;
};

inline constexpr IID IID_IVordelServer = {
    0xC77D05D6, 0xC61E, 0x440E, {0x9A, 0x5E, 0x3E, 0xD6, 0x4C, 0x49, 0x91, 0x40}};
inline constexpr IID IID_IZolan = {
    0x0B2E2061, 0x629A, 0x474D, {0xBB, 0xBC, 0x04, 0xD7, 0xDE, 0x2B, 0x5C, 0x46}};
TOLK_INTERFACE_ID(IVordelServer, IID_IVordelServer);
TOLK_INTERFACE_ID(IZolan, IID_IZolan);

template <>
const tolk::DispatchTable<IVordelServer>& tolk::DispatchTableOf<IVordelServer>();
template <>
const tolk::DispatchTable<IZolan>& tolk::DispatchTableOf<IZolan>();
