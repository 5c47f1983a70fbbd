// The interfaces that the local-server tests call across processes, served
// by the program RpcTestServer; their proxies and stubs are in
// RpcProbeMarshal.cpp, linked into the tests and the program alike.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

// A record of the kind the suite hands over in task memory: numbers and a
// string that the receiver owns.
struct ProbeRecord {
    INT id;
    BSTR name;
    FLOAT value;
};

struct IRpcProbe : IUnknown {
    // Hands every value back unchanged: *textOut a copy of text, *recordsOut
    // a task-memory copy of the records (their names copied too). S_FALSE
    // when any out-pointer was null (nothing is written through it).
    virtual HRESULT Echo(BSTR text, INT number, bool flag, FLOAT value, ULONG count,
                         const ProbeRecord* records, BSTR* textOut, INT* numberOut, bool* flagOut,
                         FLOAT* valueOut, ULONG* countOut, ProbeRecord** recordsOut) = 0;
    // The server's process id, how many probes it holds, and whether every
    // probe so far ended on the server's main thread.
    virtual HRESULT Describe(INT* processId, INT* liveProbes, bool* endedOnMainThread) = 0;
    // Revokes the server's class object: it refuses creations from then on.
    virtual HRESULT Revoke() = 0;
};

// An interface that the probe does not answer, though both sides can marshal it.
struct IRpcAbsent : IUnknown {
    virtual HRESULT Nothing() = 0;
};

inline constexpr IID IID_IRpcProbe = {
    0x7A3C51E0, 0x0020, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20}};
TOLK_INTERFACE_ID(IRpcProbe, IID_IRpcProbe);
inline constexpr IID IID_IRpcAbsent = {
    0x7A3C51E0, 0x0021, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21}};
TOLK_INTERFACE_ID(IRpcAbsent, IID_IRpcAbsent);

// The class that RpcTestServer serves.
inline constexpr CLSID CLSID_RpcProbe = {
    0x7A3C51E0, 0x0022, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22}};

// Frees the names of `count` records and the task-memory array.
void FreeProbeRecords(ProbeRecord* records, ULONG count);
