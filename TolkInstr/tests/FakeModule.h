// Test doubles around the pump system: a module adapter that answers as a
// test scripts it and writes every call it takes into a journal shared by
// all doubles of a test (so tests see the order of calls across modules),
// an instrument that notes when its run clock stops, and the outside
// network-registration component, registered for the local-server context.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkInstr/module/ModuleInstrObjectCommon.h"
#include "TolkInstr/module/ModuleSystem.h"

namespace tolk::testing {

using Journal = std::vector<std::string>;

// Overrides only StopRuntimeClock, so the stop of the clock is the one call that reaches the
// journal.
class FakeInstrument : public CInstrument {
public:
    // The base is initialized before the members, so `name` is still whole when CInstrument
    // receives it and is moved from only afterwards.
    FakeInstrument(Journal& journal, std::string name)
        : CInstrument(nullptr, name), m_journal(journal), m_name(std::move(name)) {}
    void StopRuntimeClock() override { m_journal.push_back(m_name + ":StopRuntimeClock"); }

private:
    // Held by reference, so the test's journal must outlive this object.
    Journal& m_journal;
    std::string m_name;
};

// The answers are public fields read at the moment of each call, so a test can change them between
// two calls or from inside onStop. GetStatus and GetPendingAlarms raise counters and leave no
// journal entry, so polling does not disturb the order of calls a test compares.
class FakeModule : public CModuleInstrObjectCommon {
public:
    // `name` heads the module's journal entries ("slot2:Stop").
    FakeModule(CModuleSystem* owner, int slot, bool isProxied, Journal& journal, std::string name)
        : CModuleInstrObjectCommon(owner, slot), m_journal(journal), m_name(std::move(name)) {
        // These inherited fields are set after the base constructor has run, so they replace
        // whatever it put there; all three names equal the journal's heading.
        proxied = isProxied;
        moduleName = m_name;
        m_strConfigName = m_name;
        m_strShortName = m_name;
    }
    // Gives the module an instrument object of its own.
    void AddInstrument() { m_pInstrument = new FakeInstrument(m_journal, m_name); }

    bool Identify(const std::string& name, int) override {
        Note("Identify(" + name + ")");
        // The module goes online or offline with the answer, so clearing identifyAnswer takes it
        // offline at the next Identify.
        online = identifyAnswer;
        return identifyAnswer;
    }
    // Leaves no journal entry, so a test cannot tell from the journal that it was called.
    bool PrepareMethodDownload() override { return prepareAnswer; }
    bool SetMethod(bool atInitialConditions) override {
        Note(Format("SetMethod(%d)", atInitialConditions ? 1 : 0));
        return setMethodAnswer;
    }
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG value) override {
        // Only the last argument is noted. The answer is shared with SetMethod, so both ways of
        // setting a method fail together.
        Note(Format("SetupMethodPassThrough(%d)", static_cast<int>(value)));
        return setMethodAnswer;
    }
    bool EnableRunPassThrough(bool, float runTime) override {
        Note(Format("EnableRunPassThrough(%.2f)", runTime));
        return true;
    }
    bool EnableRun(bool, float runTime) override {
        // Two decimals are fixed: a run time of 2.5 is noted as "EnableRun(2.50)".
        Note(Format("EnableRun(%.2f)", runTime));
        return true;
    }
    // Both outputs are written even when the read answers false, so neither pointer may be null.
    bool GetStatus(int* state, bool* hasErrors) override {
        ++statusReads;
        *state = status;
        *hasErrors = hasError;
        // Computed afresh at each read: the flag is set only while the status is unknown and noBus
        // holds, and the next readable status clears it.
        transportLost = status == INSTR_UNKNOWN && noBus;
        return status != INSTR_UNKNOWN;
    }
    bool OnBus() const override { return onBus; }
    std::string Where() override { return where; }
    bool TriggerMethod() override {
        Note("TriggerMethod");
        return triggerAnswer;
    }
    bool GetDetailedStatus(CZolanStatusDocument&, bool) override { return true; }
    bool SetPump(bool on) override {
        Note(Format("SetPump(%d)", on ? 1 : 0));
        return true;
    }
    bool Stop() override {
        Note("Stop");
        // The hook runs after the entry is written, so anything it journals follows "Stop".
        // stopAnswer is read after the hook, which may therefore still change it.
        if (onStop) onStop();
        return stopAnswer;
    }
    bool GetPendingAlarms() override {
        ++alarmReads;
        // Each text is added to the system as a warning, so `system` must be set whenever alarms
        // are pending.
        for (const std::string& alarm : pendingAlarms)
            system->AddError(eInstrAlarmWarning, alarm.c_str());
        // By default a second read adds nothing; with alarmsStay the same texts are added again at
        // each read.
        if (!alarmsStay) pendingAlarms.clear();
        return pendingAlarmsAnswer;
    }
    // Declaring this overload would hide the other PostAlarm overloads of the base; the using
    // declaration after it keeps them callable.
    int PostAlarm() override { return 0; }
    using CModuleInstrObjectCommon::PostAlarm;
    void GetChannels(BSTR, LONG* count, _InstrChannelInfo** channels) override {
        *count = channelCount;
        *channels = nullptr;
        // With no channels the caller gets a null array; otherwise the array is task memory that
        // the caller has to free with CoTaskMemFree.
        if (channelCount <= 0) return;
        *channels = static_cast<_InstrChannelInfo*>(
            CoTaskMemAlloc(sizeof(_InstrChannelInfo) * static_cast<size_t>(channelCount)));
        // The first word tells the channels of different slots apart: with slotIndex 2, the second
        // channel gets 2 * 100 + 1 = 201.
        for (LONG i = 0; i < channelCount; ++i)
            (*channels)[i].words[0] = static_cast<uint32_t>(slotIndex * 100 + i);
    }
    void GetData(LONG channel, VARIANT*, bool*) override {
        // Only the call is noted; the data and the flag stay as the caller set them.
        Note(Format("GetData(%d)", static_cast<int>(channel)));
    }
    void RetrieveMethod(BSTR*) override { Note("RetrieveMethod"); }
    bool RequestExclusive(LONG value1, bool* granted, LONG) override {
        Note(Format("RequestExclusive(%d)", static_cast<int>(value1)));
        // The request is granted whatever the arguments, and the output pointer may be null.
        if (granted) *granted = true;
        return true;
    }
    void AtMethodConditions(bool* at) override {
        Note("AtMethodConditions");
        *at = atConditions;
    }

    bool identifyAnswer = true;
    bool prepareAnswer = true;
    bool setMethodAnswer = true;
    int status = INSTR_IDLE;
    bool hasError = false;
    // Reached over the bus at `where`; an unreadable status found no bus.
    bool onBus = false;
    bool noBus = false;
    std::string where;
    int statusReads = 0;
    bool triggerAnswer = true;
    bool stopAnswer = true;
    // Runs inside Stop, after it is noted.
    std::function<void()> onStop;
    bool pendingAlarmsAnswer = true;
    std::vector<std::string> pendingAlarms;
    // The instrument keeps its alarm after a read (a shutdown that stays).
    bool alarmsStay = false;
    int alarmReads = 0;
    LONG channelCount = 0;
    bool atConditions = true;

private:
    // Puts the module's name before each entry, so calls of several modules stay distinguishable
    // in the shared journal.
    void Note(const std::string& call) { m_journal.push_back(m_name + ":" + call); }

    Journal& m_journal;
    std::string m_name;
};

// The network-registration component: notes "Register(<4 texts>)" and
// "Unregister(<2 texts>)".
class FakeNetworkRegistration final : public ComObject<INetworkRegistration> {
public:
    // Ownership of the journal is shared here, since the registered factory and its objects may
    // outlive the test's own pointer.
    explicit FakeNetworkRegistration(std::shared_ptr<Journal> journal)
        : m_journal(std::move(journal)) {}
    // Late-bound access is refused throughout; callers have to use the interface's own Register
    // and Unregister.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT Entry8() override { return E_NOTIMPL; }
    HRESULT Entry9() override { return E_NOTIMPL; }
    HRESULT Register(BSTR addressKey, BSTR macKey, BSTR shortName, BSTR code) override {
        m_journal->push_back("Register(" + BstrToUtf8(addressKey) + "," + BstrToUtf8(macKey) + "," +
                             BstrToUtf8(shortName) + "," + BstrToUtf8(code) + ")");
        return S_OK;
    }
    HRESULT Entry11() override { return E_NOTIMPL; }
    HRESULT Unregister(BSTR addressKey, BSTR macKey) override {
        m_journal->push_back("Unregister(" + BstrToUtf8(addressKey) + "," + BstrToUtf8(macKey) +
                             ")");
        return S_OK;
    }

    // Registers the component for the local-server context of this process;
    // its calls go to `journal`. The registration's cookie.
    static DWORD Install(const std::shared_ptr<Journal>& journal) {
        // Each creation makes a new object, but the factory holds the journal by value of its
        // pointer, so the calls of all these objects land in one list.
        CComPtr<IClassFactory> factory = new ClassFactory([journal](REFIID iid, void** object) {
            return CreateComObject<FakeNetworkRegistration>(iid, object, journal);
        });
        DWORD cookie = 0;
        CoRegisterClassObject(CLSID_NetworkRegistration, factory, CLSCTX_LOCAL_SERVER,
                              REGCLS_MULTIPLEUSE, &cookie);
        // The caller needs the cookie to revoke the registration, which nothing here does.
        return cookie;
    }

private:
    std::shared_ptr<Journal> m_journal;
};

}  // namespace tolk::testing
