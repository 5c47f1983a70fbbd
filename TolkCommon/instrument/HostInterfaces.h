// The host's instrument interfaces, through which the host data system (and
// the suite's own adapters, towards the instrument servers of generic pumps)
// drives an instrument: `IInstrument` (identify, method, run control,
// status, error list, describe, print), `IInstrument2` (the same operations
// in the same slots, asked for by its own identifier), and `IInstrumentData`
// (data channels), with the records they pass.
//
// Layouts are natural C++ structs (a `bool` is one byte); the records cross
// a process boundary only through the interfaces' proxies, never as bytes.
//
// Ownership, as COM has it: an in-BSTR stays the caller's; every BSTR and
// every array an operation answers through an out-pointer belongs to the
// caller, arrays allocated with the COM task allocator (CoTaskMemFree) and
// their BSTRs with SysAllocString (SysFreeString). A null out-pointer is the
// callee's to answer (the suite's servers answer E_POINTER or log it and
// answer S_OK). Across processes (HostWire.h) every present out-pointer is
// written: with null or 0 where the callee left it alone.
#pragma once

#include "Platform/com/Dispatch.h"
#include "TolkCommon/instrument/InstrDataFormat.h"
#include "TolkCommon/instrument/InstrStatus.h"
#include "TolkCommon/services/XmlTransform.h"

// What Describe answers of an instrument; the callee zeroes the record
// first, and a text it leaves empty stays null.
struct _InstrDescription {
    BSTR fullName;
    BSTR shortName;
    BSTR serialNumber;
    BSTR version1;
    BSTR version2;
    int32_t hostClass;
    bool flags[5];
    int32_t value;
    BSTR text1;
    BSTR text2;
    BSTR text3;
};

// One immediate function the instrument offers (GetFunctions): RunFunctions
// runs it with `functionXml`.
struct _InstrFunction {
    int32_t id;
    BSTR name;
    BSTR functionXml;
    bool flags[2];
};

// One data channel (GetChannels). The host defines what the words mean; the
// suite passes them on unchanged.
struct _InstrChannelInfo {
    uint32_t words[14];
};

// Option bits of IInstrument::Identify that only pass a request to the
// pump-system server's shared status area: reset the communication at the
// next status poll, mark it suspended, or no longer suspended.
inline constexpr LONG kIdentifyResetComms = 0x40000000;
inline constexpr LONG kIdentifySuspendComms = 0x20000000;
inline constexpr LONG kIdentifyResumeComms = 0x10000000;

struct IInstrument : IUnknown {
    // 1. Identifies the instrument by its configuration name; `options` are
    // the option bits (ResetComms 0x40000000, SuspendComms 0x20000000,
    // ResumeComms 0x10000000, simulated 2).
    virtual HRESULT Identify(BSTR configurationName, LONG options) = 0;
    // 2. The current method, as the instrument holds it.
    virtual HRESULT RetrieveMethod(BSTR* methodXml) = 0;
    // 3. The method as printable text in the layout `printType`.
    virtual HRESULT PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                                BSTR* printedText) = 0;
    // 4. Sends the method (and goes to its initial conditions when asked).
    virtual HRESULT SetupMethod(BSTR methodXml, bool goToInitialConditions, bool flag,
                                LONG value) = 0;
    // 5.
    virtual HRESULT SupplyMethodParameters(LONG value) = 0;
    // 6.
    virtual HRESULT PrintMethodParameters(LONG value1, LONG value2, BSTR* text) = 0;
    // 7.
    virtual HRESULT AtMethodConditions(bool* atConditions) = 0;
    // 8.
    virtual HRESULT PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) = 0;
    // 9. Runs the immediate functions of a function document.
    virtual HRESULT RunFunctions(BSTR functionXml) = 0;
    // 10. Arms the run.
    virtual HRESULT EnableRun(bool waitForWireTrigger, float runTimeMinutes) = 0;
    // 11. Starts the armed run.
    virtual HRESULT TriggerMethod() = 0;
    // 12.
    virtual HRESULT Stop(LONG reserved) = 0;
    // 13. Fills the description and answers the host interfaces the
    // instrument offers (`count` identifiers in a task-memory array).
    virtual HRESULT Describe(_InstrDescription* description, SHORT* count, IID** interfaces) = 0;
    // 14. The status poll: state, error flag and the status-detail XML.
    virtual HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* statusDetail) = 0;
    // 15. The stored state, without touching the instrument.
    virtual HRESULT GetStatus(_InstrStatus* state, bool* hasErrors) = 0;
    // 16. Hands out the error list (`count` entries in a task-memory array)
    // and empties it. The value of *count on entry is the room the caller
    // would like; the suite's servers do not read it.
    virtual HRESULT GetErrorInfo(LONG* count, _InstrErrorInfo** entries) = 0;
    // 17.
    virtual HRESULT ShowControlPanel(LONG reserved) = 0;
    // 18.
    virtual HRESULT GetPostRunReport(BSTR* report) = 0;
    // 19.
    virtual HRESULT PrintPostRunReport(LONG reserved1, LONG reserved2, BSTR* text) = 0;
    // 20.
    virtual HRESULT GetConfiguration(LONG reserved) = 0;
    // 21.
    virtual HRESULT PrintConfiguration(LONG reserved, BSTR* text) = 0;
    // 22. The immediate functions (`count` records in a task-memory array).
    virtual HRESULT GetFunctions(LONG* count, _InstrFunction** functions) = 0;
    // 23. Images of the instrument (`count` BSTRs in a task-memory array).
    virtual HRESULT GetInstrumentImages(LONG reserved, LONG* count, BSTR** images) = 0;
    // 24. Ends the session with the instrument.
    virtual HRESULT Terminate() = 0;
    // 25.
    virtual HRESULT RequestExclusive(LONG value1, bool* granted, LONG value2) = 0;
    // 26.
    virtual HRESULT ReleaseExclusive() = 0;
};

// The second instrument interface: the operations of IInstrument in the
// same slots. An object that offers it answers both identifiers.
struct IInstrument2 : IInstrument {};

struct IInstrumentData : IUnknown {
    // The data channels that the method `methodXml` produces (`count`
    // records in a task-memory array).
    virtual HRESULT GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) = 0;
    virtual HRESULT SpecifyChannels(LONG value1, LONG value2) = 0;
    // The next data of channel `channel` into `data` (which the caller
    // clears); `more` tells whether more is waiting.
    virtual HRESULT GetData(LONG channel, VARIANT* data, bool* more) = 0;
    virtual HRESULT SetDataFormat(_InstrDataFormat format) = 0;
};

inline constexpr IID IID_IInstrument = {
    0x2872B8F9, 0x35C9, 0x4C8D, {0x96, 0xF3, 0xCB, 0xB1, 0x67, 0x84, 0x3F, 0xCA}};
inline constexpr IID IID_IInstrument2 = {
    0xB69973A4, 0xBA0C, 0x474F, {0xA1, 0xB0, 0x0C, 0x23, 0x6B, 0x12, 0xCD, 0x44}};
inline constexpr IID IID_IInstrumentData = {
    0x7F2243E2, 0x7724, 0x4142, {0x88, 0xFD, 0x93, 0x80, 0xF7, 0xAA, 0x15, 0x11}};
TOLK_INTERFACE_ID(IInstrument, IID_IInstrument);
TOLK_INTERFACE_ID(IInstrument2, IID_IInstrument2);
TOLK_INTERFACE_ID(IInstrumentData, IID_IInstrumentData);

// The network-registration component outside the suite, to which the pump
// system names the suite and its two address keys. It is a local server
// that is never installed with the suite: creating it normally fails, and
// tests register a fake. The suite calls two entries of its table only:
// entry 10 (the IUnknown and IDispatch entries counted) registers, entry 12
// unregisters; the other entries are the component's own and never called.
struct INetworkRegistration : IDispatch {
    virtual HRESULT Entry8() = 0;
    virtual HRESULT Entry9() = 0;
    // Entry 10: registers `shortName` with the two key names and the
    // component's four-digit text.
    virtual HRESULT Register(BSTR addressKey, BSTR macKey, BSTR shortName, BSTR code) = 0;
    virtual HRESULT Entry11() = 0;
    // Entry 12: forgets what the two key names registered.
    virtual HRESULT Unregister(BSTR addressKey, BSTR macKey) = 0;
};

inline constexpr IID IID_INetworkRegistration = {
    0x29351B63, 0x20C2, 0x452A, {0xA9, 0x41, 0x39, 0x3C, 0x8D, 0x53, 0x8B, 0x70}};
inline constexpr CLSID CLSID_NetworkRegistration = {
    0x97E24222, 0x3962, 0x4A2A, {0xB5, 0x7B, 0x27, 0x2F, 0x83, 0xF7, 0xD5, 0xDB}};
TOLK_INTERFACE_ID(INetworkRegistration, IID_INetworkRegistration);
