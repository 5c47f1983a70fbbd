// CGenericInstrObjectCommon: the adapter of a pump that another instrument
// server drives (a pump slot whose configuration names no pump of the
// suite). On its first Identify it creates the server's object as a local
// server from the class that "ProxyCLSID" of the pump's model key names
// (Software\Halvor\Instruments\<model code>) and registers it in the
// process's global interface table; from then on it reaches the server only
// through the table (GitInterfaceHolder), so that any thread of the process
// can call it, and forwards the host's operations to the server's
// IInstrument, IInstrument2 (TriggerMethod, AtMethodConditions) and
// IInstrumentData (the four data operations). The creation is tried once
// only, also after a failure; a server that cannot be reached at call time
// skips the call.
//
// The model code is the configuration name up to its first '_' (or, when
// there is none past the first character, its first '#'); the module name
// is "<model code>-<slot + 1>". The pump's method is its element
// "GenericPump-<slot + 1>" of the system's method, and within it the child
// named after the editor control's ProgID ("Maker.PumpEditMgrCtrl.1" gives
// "PumpMethod"). Only the pump in slot 0 merges its status detail into the
// system's: each top-level element of the system's status that the server's
// status also has is exchanged for the server's, at its place.
//
// A server whose last state was FAILED, UNKNOWN or NOTFOUND is asked to
// reset (ResetComms) with the next forwarded Identify, until a poll finds it
// in another state.
//
// The adapter has no command set and no instrument. The system object calls
// it inside its module-list mutex. Texts it holds (the selected method, the
// status detail) are its own; what the server answers into the caller's
// out-pointers is the caller's.
#pragma once

#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "TolkInstr/module/ModuleInstrObjectCommon.h"

class CGenericInstrObjectCommon : public CModuleInstrObjectCommon {
public:
    // The Identify option that asks the server to reset its communication.
    static constexpr LONG kResetComms = 0x40000000;

    // A generic pump has no transmitted method of its own: the server takes
    // the pump's element of the method XML.
    CGenericInstrObjectCommon(CModuleSystem* system, int slotIndex,
                              const std::string& configurationName);
    // Revokes the table registration and releases the server.
    ~CGenericInstrObjectCommon() override;

    // The model code of a configuration name (see above).
    static std::string ModelCode(const std::string& configurationName);

    bool Identify(const std::string& configurationName, int options) override;
    bool SetMethod(bool) override { return false; }
    bool SetupMethodPassThrough(BSTR methodXml, bool goToInitialConditions, bool flag,
                                LONG value) override;
    bool EnableRunPassThrough(bool waitForWireTrigger, float runTimeMinutes) override;
    bool EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    bool GetStatus(int* state, bool* hasErrors) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool AppendStatusDetail(BSTR* statusDetail) override;
    bool RunFunctions(BSTR functionXml) override;
    bool SetPump(bool on) override;
    bool Stop() override;
    bool GetPendingAlarms() override;
    // Never posts: logs that it was called; 0.
    int PostAlarm() override;
    using CModuleInstrObjectCommon::PostAlarm;
    void GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) override;
    void SpecifyChannels(LONG value1, LONG value2) override;
    void GetData(LONG channel, VARIANT* data, bool* more) override;
    void SetDataFormat(_InstrDataFormat format) override;
    void RetrieveMethod(BSTR* methodXml) override;
    void SupplyMethodParameters(LONG value) override;
    void PrintMethodParameters(LONG value1, LONG value2, BSTR* text) override;
    void PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) override;
    // The server's printed method, headed by the pump's role and instrument
    // name from the registry.
    void PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                     BSTR* printedText) override;
    bool RequestExclusive(LONG value1, bool* granted, LONG value2) override;
    bool ReleaseExclusive() override;
    void AtMethodConditions(bool* atConditions) override;

    // Selects the pump's method element from the system's method XML into
    // the selected method; false (logged) when the XML does not load, the
    // pump's element or its method element is missing, or the editor's
    // ProgID does not name a method element.
    bool SelectMethod(BSTR methodXml);

    const std::string& ModelCodeText() const { return m_strTypeName; }
    DWORD Cookie() const { return m_gitCookie; }
    BSTR SelectedMethod() const { return m_selectedMethod; }
    bool ResetPending() const { return m_resetPending; }

private:
    // Software\Halvor\Instruments\<model code>.
    std::string ModelKey() const;
    // Creates the server's object and registers it in the table; false when
    // that failed.
    bool CreateServer();
    // The name of the method element that the editor control names.
    bool MethodElementName(std::string& name);
    // The pump's role and instrument name before the printed text; false
    // when no instrument name matches.
    bool HeadPrintedText(BSTR* printedText);

    CComBSTR m_selectedMethod;
    DWORD m_gitCookie = 0;
    CComPtr<IUnknown> m_server;
    CComBSTR m_heldStatusDetail;
    std::string m_methodElementName;
    bool m_resetPending = false;
    bool m_firstIdentify = true;
};
