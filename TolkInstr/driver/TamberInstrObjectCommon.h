// CTamberInstrObjectCommon: the adapter of a Tamber pump controller in a pump
// slot (0 to 3), module name "Tamber-<slot + 1>". It drives the controller
// through the Tamber driver's command layer: the download is PumpClear, the
// method and, at initial conditions, PumpInitialization; the run is armed
// with EnableTrigger (the wire or the device trigger) and started through
// the framework's trigger with the system's run time; Stop and the pump-off
// stop the flow. Its status goes to the slot's Tamber record of the status
// document.
#pragma once

#include "Tamber/TamberCommands.h"
#include "Tamber/TamberInstrument.h"
#include "Tamber/TamberTransmittedMethod.h"
#include "TolkInstr/driver/DriverInstrObjectCommon.h"

class CTamberInstrObjectCommon : public CDriverInstrObjectCommon {
public:
    // `method` (the slot's record in the system method) is not owned.
    CTamberInstrObjectCommon(CModuleSystem* system, int slotIndex,
                             CTamberTransmittedMethod* method);

    bool SetMethod(bool atInitialConditions) override;
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG) override { return true; }
    // Arms the controller's clock; without a controller (simulated) true.
    // What the driver throws reaches the caller.
    bool EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool SetPump(bool on) override;
    bool Stop() override;

    CTamberTransmittedMethod* transmittedMethod;  // not owned

protected:
    CConnection* MakeConnection(const std::string& configurationName) override;
    bool BindAddress() override;
    std::string LogName() const override { return "Tamber:"; }
    int BusAddress() override;

private:
    CTamberInstrument& Instrument() { return *m_instrument; }

    CTamberCommands* m_commands;      // owned by the base
    CTamberInstrument* m_instrument;  // owned by the base
};
