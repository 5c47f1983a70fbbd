// The host's IInstrument and IInstrumentData operations of CVordelServer
// that go on to the pump-system object of an instance (Identify is in
// VordelServerIdentify.cpp, the status operations in
// VordelServerStatus.cpp). The pointer is fetched fresh from the interface
// table and released after the call; without one the call is skipped.
//
// Results: S_OK whatever the pump-system object answered (it enters its
// failures in its error list), also after a caught exception; E_POINTER for
// a missing out-pointer, tested before anything else; then E_FAIL for an
// object without an instance. The print operations use instance 0 whatever
// the object's own is, identified or not; PrintMethod adds the texts of
// generic pumps (GenericPumpPrint.h). ShowControlPanel and
// PrintPostRunReport are not offered (E_NOTIMPL); GetConfiguration does
// nothing.
#include <mutex>

#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstrument/ForwardedCall.h"
#include "TolkInstrument/GenericPumpPrint.h"
#include "TolkInstrument/VordelServer.h"

// The pattern of most forwards here: the timer is built first, so refused calls run under the
// object's lock too, then come the argument test, the instance test and the call. S_OK doesn't
// prove that a text arrived, as a skipped call leaves *methodXml unwritten.
HRESULT CVordelServer::RetrieveMethod(BSTR* methodXml) {
    MethodTimer timer(TimerName("RetrieveMethod").c_str(), m_lock, m_instance);
    if (!methodXml) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->RetrieveMethod(methodXml); });
    return S_OK;
}

// Unlike the other print operations it tests nothing itself and returns the helper's answer
// unchanged. The pointer for instance 0 may be null when that instance isn't registered. The
// component cookies belong to the main thread, so this must run there.
HRESULT CVordelServer::PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                                   BSTR* printedText) {
    MethodTimer timer(TimerName("PrintMethod").c_str(), m_lock, m_instance);
    return tolk::local::PrintMethodWithGenericPumps(InstancePointer<IInstrument>(0), methodXml,
                                                    reserved, printType, printedText,
                                                    Statics().componentCookies);
}

HRESULT CVordelServer::SetupMethod(BSTR methodXml, bool goToInitialConditions, bool flag,
                                   LONG value) {
    MethodTimer timer(TimerName("SetupMethod").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    // Just instance 0 resets the flags, and it does so for all four slots: a SetupMethod on
    // instance 2 leaves every ready flag as it was. The block ends before the forward, so the
    // status lock isn't held during the pump-system call, and the flags are down even if that call
    // fails.
    if (m_instance == 0) {
        // A new method for the first instance: no instance is ready any more.
        std::lock_guard guard(Statics().statusLock);
        for (InstanceEntry& entry : Statics().instances) entry.ready = false;
    }
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer, [&](IInstrument* p) {
        return p->SetupMethod(methodXml, goToInitialConditions, flag, value);
    });
    return S_OK;
}

// There is no out-pointer to test, so the missing instance is the one refusal. The value is passed
// on unchanged.
HRESULT CVordelServer::SupplyMethodParameters(LONG value) {
    MethodTimer timer(TimerName("SupplyMethodParameters").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->SupplyMethodParameters(value); });
    return S_OK;
}

// With no instance test, an object that was never identified can print as soon as another object
// has registered instance 0. An object on instance 2 likewise gets its text from instance 0.
HRESULT CVordelServer::PrintMethodParameters(LONG value1, LONG value2, BSTR* text) {
    MethodTimer timer(TimerName("PrintMethodParameters").c_str(), m_lock, m_instance);
    if (!text) return E_POINTER;
    ForwardCall(InstancePointer<IInstrument>(0), timer,
                [&](IInstrument* p) { return p->PrintMethodParameters(value1, value2, text); });
    return S_OK;
}

// The pointer test comes before the instance test, so a null pointer on an unidentified object
// gives E_POINTER, not E_FAIL.
HRESULT CVordelServer::AtMethodConditions(bool* atConditions) {
    MethodTimer timer(TimerName("AtMethodConditions").c_str(), m_lock, m_instance);
    if (!atConditions) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->AtMethodConditions(atConditions); });
    return S_OK;
}

// Needs a registered instance 0, not an identification of this object; the three values go on
// uninterpreted.
HRESULT CVordelServer::PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text) {
    MethodTimer timer(TimerName("PrintFunction").c_str(), m_lock, m_instance);
    if (!text) return E_POINTER;
    ForwardCall(InstancePointer<IInstrument>(0), timer,
                [&](IInstrument* p) { return p->PrintFunction(value1, value2, value3, text); });
    return S_OK;
}

// A function list that the pump system refuses still gives S_OK here, so success means that the
// request was handed over, not that it was carried out.
HRESULT CVordelServer::RunFunctions(BSTR functionXml) {
    MethodTimer timer(TimerName("RunFunctions").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->RunFunctions(functionXml); });
    return S_OK;
}

// The answer of the forwarded call is kept because the ready flag depends on it, though the host
// still gets S_OK. The status lock is taken after the call has returned, as it must not be held
// across one.
HRESULT CVordelServer::EnableRun(bool waitForWireTrigger, float runTimeMinutes) {
    MethodTimer timer(TimerName("EnableRun").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    const HRESULT answer = ForwardCall(
        InstancePointer<IInstrument>(m_instance), timer,
        [&](IInstrument* p) { return p->EnableRun(waitForWireTrigger, runTimeMinutes); });
    // A run that starts without the wire is ready at once; a refused run
    // (S_FALSE) is reported ready too, so the host goes on to trigger.
    std::lock_guard guard(Statics().statusLock);
    // Without waiting for the wire the flag is set whatever the answer. With waiting, S_FALSE sets
    // it, while S_OK or a failure code clears it. The dereference relies on m_instance being 0 to
    // 3 whenever it isn't -1.
    InstanceAt(m_instance)->ready = answer == S_FALSE || !waitForWireTrigger;
    return S_OK;
}

// The ready flag is neither tested nor changed, so a trigger that comes before the instance was
// reported ready is passed on as well.
HRESULT CVordelServer::TriggerMethod() {
    MethodTimer timer(TimerName("TriggerMethod").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->TriggerMethod(); });
    return S_OK;
}

// Leaves the ready flag and the cached status alone; the cache shows the effect of the stop after
// a later poll by the status thread.
HRESULT CVordelServer::Stop(LONG reserved) {
    MethodTimer timer(TimerName("Stop").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->Stop(reserved); });
    return S_OK;
}

// The three out-pointers are tested together before the call, so a request that lacks one of them
// writes nothing through the others.
HRESULT CVordelServer::Describe(_InstrDescription* description, SHORT* count, IID** interfaces) {
    MethodTimer timer(TimerName("Describe").c_str(), m_lock, m_instance);
    if (!description || !count || !interfaces) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->Describe(description, count, interfaces); });
    return S_OK;
}

// Refused without reaching the pump system, whether or not the object is identified.
HRESULT CVordelServer::ShowControlPanel(LONG) {
    MethodTimer timer(TimerName("ShowControlPanel").c_str(), m_lock, m_instance);
    return E_NOTIMPL;
}

// The report comes from the object's own instance, so identification is required here, in contrast
// to the print operations, which use instance 0.
HRESULT CVordelServer::GetPostRunReport(BSTR* report) {
    MethodTimer timer(TimerName("GetPostRunReport").c_str(), m_lock, m_instance);
    if (!report) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->GetPostRunReport(report); });
    return S_OK;
}

// A null pointer is reported ahead of the missing support: E_POINTER without text, else E_NOTIMPL
// with *text left unwritten.
HRESULT CVordelServer::PrintPostRunReport(LONG, LONG, BSTR* text) {
    MethodTimer timer(TimerName("PrintPostRunReport").c_str(), m_lock, m_instance);
    return text ? E_NOTIMPL : E_POINTER;
}

// Succeeds before identification too, since it needs neither an instance nor a pump-system object.
HRESULT CVordelServer::GetConfiguration(LONG) {
    MethodTimer timer(TimerName("GetConfiguration").c_str(), m_lock, m_instance);
    return S_OK;
}

// Describes the configuration of instance 0 even for an object on another instance.
HRESULT CVordelServer::PrintConfiguration(LONG reserved, BSTR* text) {
    MethodTimer timer(TimerName("PrintConfiguration").c_str(), m_lock, m_instance);
    if (!text) return E_POINTER;
    ForwardCall(InstancePointer<IInstrument>(0), timer,
                [&](IInstrument* p) { return p->PrintConfiguration(reserved, text); });
    return S_OK;
}

// The count and the array belong together and are filled by the same forwarded call, so both
// pointers are required before anything is asked.
HRESULT CVordelServer::GetFunctions(LONG* count, _InstrFunction** functions) {
    MethodTimer timer(TimerName("GetFunctions").c_str(), m_lock, m_instance);
    if (!count || !functions) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->GetFunctions(count, functions); });
    return S_OK;
}

// An unidentified object gets E_FAIL with count and images untouched, because the instance test
// precedes the call.
HRESULT CVordelServer::GetInstrumentImages(LONG reserved, LONG* count, BSTR** images) {
    MethodTimer timer(TimerName("GetInstrumentImages").c_str(), m_lock, m_instance);
    if (!count || !images) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->GetInstrumentImages(reserved, count, images); });
    return S_OK;
}

// Passes the request on without giving up the instance: the cookie and this object's place among
// the users stay until FinalRelease. Objects that share the instance share its pump-system object,
// so the call reaches the one that they use as well.
HRESULT CVordelServer::Terminate() {
    MethodTimer timer(TimerName("Terminate").c_str(), m_lock, m_instance);
    DiagnosticLog(DiagDebug, "CVordelServer", "Terminate");
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->Terminate(); });
    return S_OK;
}

HRESULT CVordelServer::RequestExclusive(LONG value1, bool* granted, LONG value2) {
    MethodTimer timer(TimerName("RequestExclusive").c_str(), m_lock, m_instance);
    // Nobody can be asked before an instance is chosen, so the request is granted locally instead
    // of failing with E_FAIL. A null granted is accepted on this path.
    if (m_instance == -1) {
        // Before identification the host may take the instrument.
        if (granted) *granted = true;
        return S_OK;
    }
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->RequestExclusive(value1, granted, value2); });
    return S_OK;
}

HRESULT CVordelServer::ReleaseExclusive() {
    MethodTimer timer(TimerName("ReleaseExclusive").c_str(), m_lock, m_instance);
    // The counterpart of the local grant in RequestExclusive: that grant reached no pump system,
    // so there is nothing to give back and the call succeeds.
    if (m_instance == -1) return S_OK;
    ForwardCall(InstancePointer<IInstrument>(m_instance), timer,
                [&](IInstrument* p) { return p->ReleaseExclusive(); });
    return S_OK;
}

// Asks for IInstrumentData through the same cookie under which the object was registered as
// IInstrument; the data operations need no registration of their own.
HRESULT CVordelServer::GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels) {
    MethodTimer timer(TimerName("GetChannels").c_str(), m_lock, m_instance);
    if (!count || !channels) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrumentData>(m_instance), timer,
                [&](IInstrumentData* p) { return p->GetChannels(methodXml, count, channels); });
    return S_OK;
}

// Both values go on unexamined; nothing about the chosen channels is kept in this object.
HRESULT CVordelServer::SpecifyChannels(LONG value1, LONG value2) {
    MethodTimer timer(TimerName("SpecifyChannels").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrumentData>(m_instance), timer,
                [&](IInstrumentData* p) { return p->SpecifyChannels(value1, value2); });
    return S_OK;
}

// The data and the more flag come from one forwarded call, so a caller must supply both, even if
// it wants just one of them.
HRESULT CVordelServer::GetData(LONG channel, VARIANT* data, bool* more) {
    MethodTimer timer(TimerName("GetData").c_str(), m_lock, m_instance);
    if (!data || !more) return E_POINTER;
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrumentData>(m_instance), timer,
                [&](IInstrumentData* p) { return p->GetData(channel, data, more); });
    return S_OK;
}

// The format isn't stored here but handed to the instance's pump-system object, which other server
// objects on the same instance also use.
HRESULT CVordelServer::SetDataFormat(_InstrDataFormat format) {
    MethodTimer timer(TimerName("SetDataFormat").c_str(), m_lock, m_instance);
    if (m_instance == -1) return E_FAIL;
    ForwardCall(InstancePointer<IInstrumentData>(m_instance), timer,
                [&](IInstrumentData* p) { return p->SetDataFormat(format); });
    return S_OK;
}
