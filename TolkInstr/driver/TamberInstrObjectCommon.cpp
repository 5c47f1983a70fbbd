/*
 * Drives a pump controller through the driver's command layer, with the controller fetched from
 * the instrument at each use. A run takes three calls in order: SetMethod clears the controller
 * and loads the method, EnableRun chooses the trigger source, and TriggerMethod starts the run
 * with the system's run time. In simulation these calls answer true without touching a controller.
 * Status goes from the command set's buffer to the slot's record, where the run clock is kept
 * apart from the driver's values.
 */
#include "TolkInstr/driver/TamberInstrObjectCommon.h"

#include "Platform/text/Format.h"
#include "Tamber/TamberConnection.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkXML/TamberComposition.h"

CTamberInstrObjectCommon::CTamberInstrObjectCommon(CModuleSystem* owner, int slot,
                                                   CTamberTransmittedMethod* method)
    : CDriverInstrObjectCommon(owner, slot), transmittedMethod(method) {
    // Made before the instrument, which takes it as an argument. Base and typed pointers name the
    // same objects, and only the base deletes them.
    m_pCommands = m_commands = new CTamberCommands;
    m_pInstrument = m_instrument = new CTamberInstrument(m_commands, kModelCode, nullptr, 0);
    m_instrument->SetCurrentMethod(SystemMethod());
    moduleName = tolk::Format("Tamber-%d", slot + 1);
}

CConnection* CTamberInstrObjectCommon::MakeConnection(const std::string& configurationName) {
    return Instrument().GetConnection(configurationName.c_str());
}

int CTamberInstrObjectCommon::BusAddress() {
    auto* connection = dynamic_cast<CTamberConnection*>(Instrument().GetConnection());
    // The cast gives null for a missing connection or one of another type; both read as address 0,
    // not known.
    return connection ? connection->GetAddress() : 0;
}

bool CTamberInstrObjectCommon::BindAddress() {
    const bool bound = Instrument().SetAddress();
    DiagnosticLog(DiagDebug, "DEBUG", "Tamber: ResetInstrument returned %s",
                  bound ? "OK" : "FAILURE");
    return bound;
}

bool CTamberInstrObjectCommon::SetMethod(bool atInitialConditions) {
    try {
        if (!transmittedMethod) return false;
        CTamberMethod& method = transmittedMethod->m_Method;
        float time = 0;
        float flow = -1;
        int percent[3] = {0, 0, 0};
        int curve = 6;
        // Row 0 is fetched for the log line alone; the controller is sent the whole method further
        // down.
        method.GetGradientRow(0, time, flow, percent[0], percent[1], percent[2], curve);
        DiagnosticLog(DiagDebug, "DEBUG", "Tamber: Setting %.2f mL/min, A:%d%%",
                      static_cast<double>(flow),
                      TamberPercentA(percent[0], percent[1], percent[2]));
        if (IsSimulated()) return true;
        CTamberControllerInterface* controller = Instrument().pTamber();
        // The order counts: PumpClear has to succeed before the method is loaded, and `&&` stops
        // at the first step that fails, so no method goes to a controller that could not be
        // cleared.
        if (controller && controller->PumpClear() && controller->SetMethod(method)) {
            DiagnosticLog(DiagDebug, "DEBUG", "Tamber: SetMethod returned TRUE");
            // Done only once the method is loaded, and only when the caller asks for initial
            // conditions; otherwise the pump is left as it is after the download.
            if (atInitialConditions) controller->PumpInitialization(true);
            return true;
        }
        DiagnosticLog(DiagDebug, "DEBUG", "Tamber: SetMethod returned FALSE");
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Tamber: SetMethod failed");
    }
    return false;
}

bool CTamberInstrObjectCommon::EnableRun(bool waitForWireTrigger, float) {
    // Tested before the controller is fetched: a simulated module answers true, while a real one
    // without a controller answers false.
    if (IsSimulated()) return true;
    CTamberControllerInterface* controller = Instrument().pTamber();
    // The run time parameter is not used here; the time goes out with the trigger.
    return controller && controller->EnableTrigger(waitForWireTrigger ? TriggerWire : TriggerGpib);
}

bool CTamberInstrObjectCommon::TriggerMethod() {
    try {
        DiagnosticLog(DiagDebug, "DEBUG", "Tamber: TriggerMethod");
        if (IsSimulated()) return true;
        // Takes the system's run time at the moment of the start, so a change made after EnableRun
        // still counts.
        return Instrument().Trigger(SystemRunTime());
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Tamber: TriggerMethod failed");
    }
    return false;
}

bool CTamberInstrObjectCommon::GetDetailedStatus(CZolanStatusDocument& document, bool acquire) {
    try {
        // Guards the index into `m_tamber`; the document has records for the pump slots only.
        if (slotIndex < 0 || slotIndex >= CZolanStatusDocument::kPumpSlots) return false;
        if (acquire) Instrument().AcquireInstrumentStatus();
        CTamberStatus& record = document.m_tamber[slotIndex];
        if (!ReadSinceIdentify()) {
            record = CTamberStatus();
            // The record is back at its defaults, run clock included, and this type marks that
            // they are not readings.
            record.m_nStatusType = kTamberNotRead;
            return true;
        }
        // The assignment below overwrites the whole record, so the clock is saved and put back: a
        // record at 3.2 still shows 3.2 after new flows and pressures arrive.
        const float runClock = record.m_fRunClock;
        record = m_commands->m_Status.m_TamberStatus;  // all but the read flag
        record.m_fRunClock = runClock;
        return true;
    } catch (...) {
        return false;
    }
}

bool CTamberInstrObjectCommon::SetPump(bool on) {
    try {
        if (IsSimulated()) return true;
        CTamberControllerInterface* controller = Instrument().pTamber();
        if (!controller) return false;
        // On and off both return the controller's own answer. A missing controller or an exception
        // gives false.
        return on ? controller->PumpInitialization(true) : controller->StopFlow();
    } catch (...) {
        return false;
    }
}

bool CTamberInstrObjectCommon::Stop() {
    // Unlike SetPump this answers true without a controller too, and it lets the driver's
    // exceptions through.
    if (CTamberControllerInterface* controller = Instrument().pTamber()) controller->StopFlow();
    return true;
}
