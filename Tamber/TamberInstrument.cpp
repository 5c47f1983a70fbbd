/*
 * Maps the controller's status type onto the framework's connection state. Each status read copies
 * the new record into the periodic status, then settles on Error, Triggered or Idle, and starts or
 * stops the runtime clock when the framework and the controller disagree. A flag set by a
 * successful trigger bridges the moment before the controller's clock moves.
 */
#include "Tamber/TamberInstrument.h"

#include <utility>

#include "Tamber/TamberCommands.h"
#include "TolkCommon/instrument/InstrumentMethod.h"
#include "TolkCommon/services/DiagnosticLog.h"

CTamberInstrument::CTamberInstrument(InstrumentCommands* commands, const std::string& name,
                                     CConnection* /*connection*/, int /*unused*/)
    : DriverInstrument(commands, name) {}

CTamberInstrument::~CTamberInstrument() = default;

const char* CTamberInstrument::InstrumentType() {
    return "Tamber";
}

const CTamberStatus* CTamberInstrument::CurrentTamberStatus() {
    // The cast gives null when there is no current status or it is of another type.
    auto* status = dynamic_cast<CTamberPeriodicStatus*>(CurrentStatus());
    return status ? &status->m_TamberStatus : nullptr;
}

int CTamberInstrument::GetAddress() {
    CTamberConnection* connection = DriverConnection();
    return connection ? connection->GetAddress() : 0;
}

CTamberControllerInterface* CTamberInstrument::pTamber() {
    CTamberConnection* connection = DriverConnection();
    return connection ? connection->pTamber() : nullptr;
}

bool CTamberInstrument::Trigger(float runTime) {
    const bool triggered = CInstrument::Trigger(runTime);
    m_firstReadAfterTrigger = triggered;
    return triggered;
}

void CTamberInstrument::StopRuntimeClock() {
    // Cleared first, so a stopped run cannot lend its grace to the next status read.
    m_firstReadAfterTrigger = false;
    CInstrument::StopRuntimeClock();
    // The result is not used: the framework's timer stays stopped even if the controller did not
    // take the commands.
    if (CTamberControllerInterface* controller = pTamber()) controller->PumpInitialization(false);
}

bool CTamberInstrument::AcquireInstrumentStatus() {
    CTamberConnection* connection = DriverConnection();
    if (!connection) return false;
    LogCall("GetStatus", *connection);
    const CTamberStatus* status = connection->pTamber()->GetStatus(true);
    if (!status) return false;
    auto* periodic = dynamic_cast<CTamberPeriodicStatus*>(CurrentStatus());
    if (periodic) *periodic = *status;
    // Read and cleared in one step, so the grace covers one successful read; a failed read has
    // already returned and keeps it.
    const bool firstReadAfterTrigger = std::exchange(m_firstReadAfterTrigger, false);
    if (status->m_nStatusType != 0 && status->m_nStatusType != 1) {
        SetConnectionState(CConnection::Error);
        // The read itself worked, so an alarm still returns true, and the clock handling below is
        // skipped.
        return true;
    }
    const CConnection::State state = GetConnectionState();
    const bool running = IsRunning();
    if (status->m_nStatusType == 1 && state != CConnection::Triggered) {
        // The controller's clock was started outside the server.
        EnableRuntimeClock(true);
        const bool failed = connection->GlobalExecuteTrigger() != 0;
        // After a failed trigger the state is not set to Triggered here, so a later read that
        // still finds type 1 can try again.
        if (!failed) SetConnectionState(CConnection::Triggered);
        const float runTime = CurrentMethod() ? CurrentMethod()->RunTime() : 0.0f;
        DiagnosticLog(DiagDebug, "Comm", "External Trigger Detected Runtime = (%f), GET = %d",
                      static_cast<double>(runTime), failed ? 1 : 0);
    } else if (state == CConnection::Triggered && !running) {
        // The framework's run time is over. The record in hand may still say 1, which the last
        // check would not turn into Idle, so Idle is set here.
        StopRuntimeClock();
        SetConnectionState(CConnection::Idle);
        DiagnosticLog(DiagDebug, "Comm", "ICS Runtime Expired");
    }
    // The controller starts its clock a moment after the trigger.
    const bool clockStarting =
        firstReadAfterTrigger && state == CConnection::Triggered && status->m_nStatusType == 0;
    // After a trigger, a first read of type 0 keeps the run Triggered; a second read of type 0
    // makes it Idle.
    if (status->m_nStatusType != 1 && !clockStarting) SetConnectionState(CConnection::Idle);
    return true;
}

bool CTamberInstrument::GetAlarm() {
    CTamberConnection* connection = DriverConnection();
    if (!connection) return false;
    CTamberControllerInterface* controller = connection->pTamber();
    LogCall("GetAlarm", *connection);
    const char* text = controller->GetAlarm();
    if (!text) return false;
    if (PeriodicAlarm* alarm = CurrentAlarm()) alarm->Set(1, text, nullptr, -1.0f);
    controller->PumpClear();
    // Without this read the held status would keep the alarm type, and a repeated call would
    // report it and clear the program again.
    controller->GetStatus(true);
    return true;
}
