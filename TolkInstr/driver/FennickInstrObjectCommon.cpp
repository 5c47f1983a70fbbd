/*
 * Turns the system's calls into calls on the pump server and tracks whether the pump is still
 * armed for the coming run. SetMethod and EnableRun both write run time and trigger into the
 * shared transmitted method and send it through Download, which notes the arming in `m_armedFor`;
 * a trigger or a flow stop empties that note. Identify has to come first, because the registry
 * keys are built from the configuration name it stores. Status goes the other way, from the
 * command set's buffer into the slot's entry of the status document.
 */
#include "TolkInstr/driver/FennickInstrObjectCommon.h"

#include <algorithm>

#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/module/ModuleSystem.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkXML/ZolanRegistry.h"

CFennickInstrObjectCommon::CFennickInstrObjectCommon(CModuleSystem* owner, int slot,
                                                     CFennickTransmittedMethod* method)
    : CDriverInstrObjectCommon(owner, slot), transmittedMethod(method) {
    // The command set is made first because the instrument is built on it. Each object is held by
    // two pointers: the base's, through which it is deleted, and a typed one for the calls here.
    m_pCommands = m_commands = new CFennickCommands;
    m_pInstrument = m_instrument = new CFennickInstrument(m_commands, kModelCode);
    m_instrument->SetCurrentMethod(SystemMethod());
    // Slots count from 0 and names from 1, so slot 0 becomes "Fennick-1".
    moduleName = tolk::Format("Fennick-%d", slot + 1);
}

CConnection* CFennickInstrObjectCommon::MakeConnection(const std::string& configurationName) {
    return Instrument().GetConnection(configurationName.c_str());
}

// Null when there is no connection or when it is of another type, so callers test the result.
CFennickConnection* CFennickInstrObjectCommon::Connection() {
    return dynamic_cast<CFennickConnection*>(Instrument().GetConnection());
}

int CFennickInstrObjectCommon::PassHeadSize() {
    // Read from the registry at each call, so a changed head size takes effect at the next
    // download without another Identify.
    const int size = GetRegistryInt(ZolanModuleKey(m_strConfigName), "HeadSize",
                                    CFennickConnection::kDefaultHeadSize);
    // Without a connection the size is still returned, which lets SetMethod put it into the method
    // in simulation too.
    if (CFennickConnection* connection = Connection()) connection->SetHeadSize(size);
    return size;
}

bool CFennickInstrObjectCommon::Identify(const std::string& configurationName, int options) {
    try {
        CDriverInstrObjectCommon::Identify(configurationName, options);
        // Must follow the base's Identify, which stores the configuration name for the key and
        // makes the connection that receives the size.
        PassHeadSize();
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Identify Exception in Fennick Identify");
    }
    // Answers the member rather than the base call's result, so after an exception the caller gets
    // whatever `online` was by then.
    return online;
}

int CFennickInstrObjectCommon::BusAddress() {
    // The connection forgets an address where no module answered.
    return GetRegistryInt(ZolanModuleKey(m_strConfigName), "Address", 0);
}

bool CFennickInstrObjectCommon::BindAddress() {
    const char* name = m_strConfigName.c_str();
    CFennickConnection* connection = Connection();
    if (connection)
        DiagnosticLog(DiagDebug, "DEBUG", "%s connection: address %d", name,
                      connection->GetAddress());
    else
        DiagnosticLog(DiagDebug, "DEBUG", "%s has NULL pConn", name);
    // A missing connection counts as a failed bind; SetAddress is then not called.
    const bool bound = connection && connection->SetAddress();
    DiagnosticLog(DiagDebug, "DEBUG", "%s ResetInstrument returned %s", name,
                  bound ? "OK" : "FAILURE");
    return bound;
}

bool CFennickInstrObjectCommon::ShortPoll(int* state) {
    // Answering false lets the common poll go on to its status read; answering true ends it with
    // the state set below.
    if (!Instrument().IsPolledAtHighFrequency()) return false;
    SetInstrStatus(INSTR_READYTOTRIGGER);
    *state = INSTR_READYTOTRIGGER;
    return true;
}

HRESULT CFennickInstrObjectCommon::SendSeparationMethod(IPumpLuskControlServer& server) {
    // The server gets an allocated copy, not `m_Method` itself. The copy belongs to
    // `transmittedMethod` and is released once the server has answered, whether it accepted the
    // method or not.
    PumpLuskInstrumentMethod* copy = transmittedMethod->MemAlloc();
    const HRESULT hr = copy ? server.SetSeparationMethod(copy) : E_OUTOFMEMORY;
    transmittedMethod->MemFree();
    return hr;
}

float CFennickInstrObjectCommon::RunTimeFor(float systemRunTime) const {
    const PumpLuskInstrumentMethod& method = transmittedMethod->m_Method;
    // Without gradient lines there is no last time to respect, and index `numGradientLines - 1`
    // would be invalid.
    if (method.numGradientLines <= 0 || !method.gradientLine) return systemRunTime;
    // With a last gradient line at 5.00 min, a system run time of 4 gives 5.01 and one of 10 stays
    // 10, so the run never ends before the gradient does.
    return std::max(method.gradientLine[method.numGradientLines - 1].timeMinutes + kRunTimeMargin,
                    systemRunTime);
}

// Changes only the method in memory; the pump learns of it when Download sends that method.
void CFennickInstrObjectCommon::SetArming(const Arming& arming) {
    transmittedMethod->m_Method.runTimeMinutes = arming.runTimeMinutes;
    transmittedMethod->m_Method.triggerType = arming.triggerType;
}

bool CFennickInstrObjectCommon::Download(IPumpLuskControlServer& server) {
    const char* name = m_strConfigName.c_str();
    // The method has to be accepted before the pump is moved, since the move to initial conditions
    // is what arms it with the method's run time and trigger.
    if (FAILED(SendSeparationMethod(server))) {
        DiagnosticLog(DiagDebug, "DEBUG", "%s SetSeparationMethod failed", name);
        return false;
    }
    DiagnosticLog(DiagDebug, "DEBUG", "%s SetSeparationMethod succeeded", name);
    if (SUCCEEDED(server.GoToInitialConditions()))
        DiagnosticLog(DiagDebug, "DEBUG", "%s GoToInitialConditions succeeded", name);
    const PumpLuskInstrumentMethod& method = transmittedMethod->m_Method;
    // Taken from the method just sent, so a later EnableRun compares against what the server was
    // given.
    m_armedFor = Arming{method.runTimeMinutes, method.triggerType};
    return true;
}

void CFennickInstrObjectCommon::StopFlow(IPumpLuskControlServer& server) {
    server.StopFlow();
    // With the note empty, the next EnableRun downloads again even if its time and trigger are
    // unchanged.
    m_armedFor.reset();
}

bool CFennickInstrObjectCommon::SetMethod(bool) {
    const char* name = m_strConfigName.c_str();
    try {
        DiagnosticLog(DiagDebug, "DEBUG", "CFennickInstrObjectCommon::SetMethod()");
        if (!transmittedMethod) return false;
        // One registry read serves both the connection and the method, so the two carry the same
        // head size.
        transmittedMethod->SetHeadSize(PassHeadSize());
        // Emptied before anything is sent: if the download fails, no old arming is left that could
        // make EnableRun skip its own download.
        m_armedFor.reset();
        // The run as the system expects it now; EnableRun tells the run.
        const CZolanSystemMethod* systemMethod = SystemMethod();
        const bool contactClosure = system && system->ContactClosureSetting() != 0;
        // Has to precede Download, which sends these values as part of the method. Without a
        // system method the run time starts from 0, so the last gradient time plus the margin
        // decides.
        SetArming({RunTimeFor(systemMethod ? systemMethod->RunTime() : 0.0f),
                   contactClosure ? PumpLuskContactClose : PumpLuskGET});
        const PumpLuskInstrumentMethod& method = transmittedMethod->m_Method;
        DiagnosticLog(DiagDebug, "DEBUG",
                      "%s Setting runtime %.2f min, %.2f mL/min, A:%.1f%%, B:%.1f%%", name,
                      static_cast<double>(method.runTimeMinutes),
                      static_cast<double>(method.systemFlowRateMlMin),
                      static_cast<double>(method.percentA), static_cast<double>(method.percentB));
        // In simulation the method has its run time and trigger by now, but nothing is sent and
        // `m_armedFor` stays empty.
        if (IsSimulated()) return true;
        IPumpLuskControlServer* server = Instrument().pFennick();
        if (!server) {
            DiagnosticLog(DiagDebug, "DEBUG", "%s SetSeparationMethod failed", name);
            return false;
        }
        return Download(*server);
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "%s SetMethod failed", name);
    }
    return false;
}

bool CFennickInstrObjectCommon::EnableRun(bool waitForWireTrigger, float) {
    try {
        // RunTimeFor and SetArming use the method without a test of their own, so the null check
        // has to come first.
        if (!transmittedMethod) return false;
        const Arming run{RunTimeFor(SystemRunTime()),
                         waitForWireTrigger ? PumpLuskContactClose : PumpLuskGET};
        SetArming(run);
        IPumpLuskControlServer* server = Instrument().pFennick();
        // An empty `m_armedFor` equals no run, so a used-up arming leads to a download. The floats
        // can be compared exactly because both sides come from RunTimeFor: the same inputs give
        // the same value. Armed for 5.01 min with PumpLuskGET, a run of 5.01 min that waits for
        // the wire differs in its trigger and is sent again.
        if (!server || IsSimulated() || m_armedFor == run) return false;
        DiagnosticLog(DiagDebug, "DEBUG", "%s arming again: runtime %.2f min, trigger %d",
                      m_strConfigName.c_str(), static_cast<double>(run.runTimeMinutes),
                      static_cast<int>(run.triggerType));
        Download(*server);
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in Fennick EnableRun");
    }
    return false;
}

bool CFennickInstrObjectCommon::TriggerMethod() {
    const char* name = m_strConfigName.c_str();
    try {
        DiagnosticLog(DiagDebug, "DEBUG", "%s TriggerMethod", name);
        if (IsSimulated()) return true;
        // Cleared before the trigger goes out, so the arming counts as used even when Trigger
        // fails or throws.
        m_armedFor.reset();
        return Instrument().Trigger(SystemRunTime());
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "%s TriggerMethod failed", name);
    }
    return false;
}

bool CFennickInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument& document, bool acquire) {
    try {
        // The slot indexes `m_fennick`, so a slot outside the pump range is refused before the
        // pump is asked.
        if (slotIndex < 0 || slotIndex >= CZolanStatusDocument::kPumpSlots) return false;
        if (acquire) Instrument().AcquireInstrumentStatus();
        const PumpLuskStatus& status = m_commands->m_Status.m_FennickStatus;
        FennickStatusEntry& entry = document.m_fennick[slotIndex];
        // Until then the buffer holds no values of this module, so the entry is reset to defaults
        // with the error set. The answer is true because the entry is valid to show.
        if (!ReadSinceIdentify()) {
            entry = FennickStatusEntry();
            entry.error = 1;
            return true;
        }
        entry.state = status.state;
        entry.error = status.haveErrors;
        entry.flow = status.systemFlowRateMlMin;
        // The pump reports fractions and the document holds percent: 0.25 becomes 25.
        entry.compositionA = status.percentA * 100;
        entry.compositionB = status.percentB * 100;
        entry.pressure = status.systemPressurePsi;
        // The document has a single run time for these pumps, and slot 0 supplies it.
        if (slotIndex == 0) {
            document.m_firstFennickRunTime = Instrument().GetRunElapsedTime();
            DiagnosticLog(DiagDebug, "DEBUG", "Returning elapsed time %.2f",
                          static_cast<double>(document.m_firstFennickRunTime));
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Switching on leaves `m_armedFor` alone, so after a flow stop the next EnableRun still downloads.
// Without a server nothing is sent and the answer is true all the same.
bool CFennickInstrObjectCommon::SetPump(bool on) {
    if (IPumpLuskControlServer* server = Instrument().pFennick()) {
        if (on)
            server->GoToInitialConditions();
        else
            StopFlow(*server);
    }
    return true;
}

bool CFennickInstrObjectCommon::Stop() {
    if (IPumpLuskControlServer* server = Instrument().pFennick()) StopFlow(*server);
    return true;
}

int CFennickInstrObjectCommon::HeadSize() {
    return m_pInstrument ? Instrument().GetHeadSize() : 0;
}
