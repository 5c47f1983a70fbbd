// CVordelServer: the object that the host creates in the local server
// program (class "Halvor.Zolan.1", VordelServerClass.h). Each object fronts
// one pump system, its instance, through one pump-system object of class
// "Halvor.ZolanDLL.1" that it creates in process; every thread reaches an
// instance's pump-system object through the cookie under which the first
// identification registered it in the global interface table (the statics
// of ServerStatics.h).
//
// Lifecycle: construction counts the object (the first one initialises the
// statics) and locks the module; FinalConstruct makes the pump-system object
// (null when that fails: the object then has nothing to register, and its
// Identify and identify answer E_FAIL). FinalRelease runs as the last
// reference goes, before anything of the object is torn down; then the
// object unlocks the module and is uncounted. The last one releases the
// statics unless a client's lock (LockServer(TRUE)) still holds the module:
// then the statics stay, and the shutdown monitor ends the program once no
// object and no lock remains.
//
// Giving an instance up: each instance counts the objects that use it (the
// one that registered it, every object that borrowed it, every scripting
// object). The FinalRelease of a host-interface object that brings the count
// to 0 revokes the instance's cookie, sets it to 0 and sets the Reset Comms
// flag, which pauses the status thread until a later Identify registers the
// instance anew. A scripting object's FinalRelease only lowers the count and
// never revokes.
//
// Every call runs inside the call timer (MethodTimer), which holds the
// object's lock for its length. All objects live on the main thread.
#pragma once

#include <memory>
#include <string>

#include "Platform/com/ComObject.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/thread/RecursiveMutex.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/ScriptingInterfaces.h"
#include "TolkCommon/services/GitInterfaceHolder.h"
#include "TolkInstrument/ServerStatics.h"

class CVordelServer final
    : public tolk::ComObject<tolk::TableDispatch<IVordelServer>, IInstrumentData, IInstrument> {
public:
    // Makes an object (constructor and FinalConstruct) and sets *object to
    // its interface `iid`.
    static HRESULT Create(REFIID iid, void** object);

    // ---- The host's interfaces: Identify (VordelServerIdentify.cpp), the
    // status operations (VordelServerStatus.cpp), the others
    // (VordelServerHost.cpp).
    HRESULT Identify(BSTR configurationName, LONG options) override;
    HRESULT RetrieveMethod(BSTR* methodXml) override;
    HRESULT PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                        BSTR* printedText) override;
    HRESULT SetupMethod(BSTR methodXml, bool goToInitialConditions, bool flag, LONG value) override;
    HRESULT SupplyMethodParameters(LONG value) override;
    HRESULT PrintMethodParameters(LONG value1, LONG value2, BSTR* text) override;
    HRESULT AtMethodConditions(bool* atConditions) override;
    HRESULT PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) override;
    HRESULT RunFunctions(BSTR functionXml) override;
    HRESULT EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    HRESULT TriggerMethod() override;
    HRESULT Stop(LONG reserved) override;
    HRESULT Describe(_InstrDescription* description, SHORT* count, IID** interfaces) override;
    HRESULT GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* statusDetail) override;
    HRESULT GetStatus(_InstrStatus* state, bool* hasErrors) override;
    HRESULT GetErrorInfo(LONG* count, _InstrErrorInfo** entries) override;
    HRESULT ShowControlPanel(LONG reserved) override;
    HRESULT GetPostRunReport(BSTR* report) override;
    HRESULT PrintPostRunReport(LONG reserved1, LONG reserved2, BSTR* text) override;
    HRESULT GetConfiguration(LONG reserved) override;
    HRESULT PrintConfiguration(LONG reserved, BSTR* text) override;
    HRESULT GetFunctions(LONG* count, _InstrFunction** functions) override;
    HRESULT GetInstrumentImages(LONG reserved, LONG* count, BSTR** images) override;
    HRESULT Terminate() override;
    HRESULT RequestExclusive(LONG value1, bool* granted, LONG value2) override;
    HRESULT ReleaseExclusive() override;
    HRESULT GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) override;
    HRESULT SpecifyChannels(LONG value1, LONG value2) override;
    HRESULT GetData(LONG channel, VARIANT* data, bool* more) override;
    HRESULT SetDataFormat(_InstrDataFormat format) override;

    // ---- IVordelServer, the scripting interface (VordelServerScripting.cpp).
    HRESULT get_statusDetail(BSTR* statusDetail) override;
    HRESULT startRivokDiagnostics() override;
    HRESULT startIxtalDiagnostics(LONG m) override;
    HRESULT getInactivitySeconds(LONG* seconds) override;
    HRESULT identify(BSTR configurationName, LONG desiredOptions) override;

private:
    CVordelServer();
    ~CVordelServer() override;
    HRESULT FinalConstruct();
    void FinalRelease();

    // How an object came to use an instance, and what that found.
    enum class Attach { Host, Script };
    enum class Attached { No, Registered, Borrowed };
    // Under the status lock: registers the pump-system object as instance
    // `instance`'s IInstrument when the instance has no cookie (logging
    // `captureFormat` with the pointer and its count under "CVORDELSERVER"
    // and the registration under "GIT"), and counts this object among the
    // instance's users. No when the instance is not 0 to 3, the object has
    // no pump-system object or the registration failed (nothing counted).
    Attached AttachInstance(int instance, Attach how, const char* captureFormat);
    // Under the status lock: counts this object among the users of
    // `instance` (once; moved from an instance it used before).
    void UseInstance(int instance, Attach how);
    // Lowers the users of the instance this object counted in; true when
    // this was the last one.
    bool DetachInstance();
    // The end of both identifications: E_FAIL without an instance or a
    // pump-system object (logged), else the instance's Identify with
    // `options`, whatever it answers, and S_OK.
    HRESULT ForwardIdentify(BSTR configurationName, LONG options);

    // The instance that a configuration name selects by the character after
    // "Vordel_": '1' to '4' give 0 to 3, anything else (or none) -1.
    static int InstanceNumberOf(const std::string& configurationName);
    // "Vordel:<operation>": the call timer's name of an operation.
    static std::string TimerName(const char* operation);
    // A fresh counted pointer to instance `instance`'s pump-system object;
    // null when it is not registered.
    template <typename Interface>
    static CComPtr<Interface> InstancePointer(int instance) {
        const InstanceEntry* entry = InstanceAt(instance);
        return entry ? GitInterfaceHolder<Interface>::Get(entry->cookie) : CComPtr<Interface>();
    }

    tolk::RecursiveMutex m_lock;
    uint32_t m_creationNumber = 0;
    CComPtr<IUnknown> m_pumpSystem;
    int m_instance = -1;
    bool m_borrowed = false;
    // The instance this object counts in (-1: none), and whether through
    // the scripting identify.
    int m_usedInstance = -1;
    bool m_scripting = false;
    std::unique_ptr<tolk::NamedMutex> m_statusFileMutex;
};
