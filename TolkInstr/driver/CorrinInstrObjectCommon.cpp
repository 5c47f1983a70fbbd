/*
 * Connects the general driver adapter to the Corrin command and instrument objects. The
 * constructor creates both and hands them to the base, whose Identify and GetStatus then call back
 * here for the connection, the address binding and the error check. SetMethod sends the record
 * given at construction, and GetDetailedStatus copies the last status held by the commands.
 */
#include "TolkInstr/driver/CorrinInstrObjectCommon.h"

#include "Corrin/CorrinConnection.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/status/ZolanStatusDocument.h"

CCorrinInstrObjectCommon::CCorrinInstrObjectCommon(CModuleSystem* owner, int slot,
                                                   CCorrinTransmittedMethod* method)
    : CDriverInstrObjectCommon(owner, slot), transmittedMethod(method) {
    // The base and this class point at the same objects; the typed copies save casts, and the
    // base's pointers do the owning. The commands come first because the instrument is built on
    // them.
    m_pCommands = m_commands = new CCorrinCommands;
    m_pInstrument = m_instrument = new CCorrinInstrument(m_commands, kModelCode, nullptr, 0);
    m_instrument->SetCurrentMethod(SystemMethod());
    moduleName = "Corrin";
}

CConnection* CCorrinInstrObjectCommon::MakeConnection(const std::string& configurationName) {
    return Instrument().GetConnection(configurationName.c_str());
}

int CCorrinInstrObjectCommon::BusAddress() {
    auto* connection = dynamic_cast<CCorrinConnection*>(Instrument().GetConnection());
    // The cast gives null when there is no connection or it is of another kind; the address is
    // then 0.
    return connection ? connection->GetAddress() : 0;
}

bool CCorrinInstrObjectCommon::BindAddress() {
    return Instrument().SetAddress();
}

bool CCorrinInstrObjectCommon::StatusHasErrors() {
    return SystemIsRunning() && m_commands->m_Status.HaveErrors();
}

// A missing method fails even in simulation. With a method, a simulated heater succeeds without
// anything being sent; a real one needs its controller interface and an accepted transfer. An
// exception is logged and counts as failure.
bool CCorrinInstrObjectCommon::SetMethod(bool) {
    try {
        if (!transmittedMethod) return false;
        if (IsSimulated()) return true;
        CCorrinControllerInterface* heater = Instrument().pCorrin();
        if (heater && heater->SetMethod(transmittedMethod->m_Method)) {
            DiagnosticLog(DiagDebug, "DEBUG", "Corrin SetMethod returned TRUE");
            return true;
        }
        DiagnosticLog(DiagDebug, "DEBUG", "Corrin SetMethod returned FALSE");
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Corrin SetMethod failed");
    }
    return false;
}

bool CCorrinInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument& document, bool acquire) {
    try {
        if (acquire) Instrument().AcquireInstrumentStatus();
        // Until a status has been read since Identify, a blank record marked as not read replaces
        // the held one, so readings from before don't appear as current. This still counts as
        // success.
        if (!ReadSinceIdentify()) {
            document.m_corrin = CCorrinStatus();
            document.m_corrin.m_nAlarmState = kCorrinNotRead;
            return true;
        }
        document.m_corrin = m_commands->m_Status.m_CorrinStatus;  // all but the read flag
        return true;
    } catch (...) {
        return false;
    }
}

bool CCorrinInstrObjectCommon::GetPendingAlarms() {
    // Outside a run no alarm is read and the state is left alone.
    if (!SystemIsRunning()) return true;
    if (Instrument().GetAlarm()) PostAlarm();
    UpdateState();
    return true;
}

int CCorrinInstrObjectCommon::PostAlarm() {
    PeriodicAlarm* alarm = Instrument().CurrentAlarm();
    // With no current alarm nothing is added and the present count is answered.
    if (!alarm) return ErrorList().m_nAlarmCount;
    return AppendAlarmEntry(alarm->Level() == 1 ? eInstrAlarmError : 0, alarm->Text());
}
