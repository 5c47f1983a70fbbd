// CCorrinInstrObjectCommon: the adapter of the Corrin column heater (slot
// 6, module name "Corrin"). The heater takes its method (set point and
// limits, or off) through the Corrin driver's command layer and has nothing
// to arm, trigger or stop. Its alarms (under or over its limits) count only
// while the system runs: a status in alarm reports errors, and the pending
// alarm is posted, only in the system's RUNNING state. Its status goes to
// the Corrin record of the status document.
#pragma once

#include "Corrin/CorrinCommands.h"
#include "Corrin/CorrinInstrument.h"
#include "Corrin/CorrinTransmittedMethod.h"
#include "TolkInstr/driver/DriverInstrObjectCommon.h"

class CCorrinInstrObjectCommon : public CDriverInstrObjectCommon {
public:
    // `method` (the system method's Corrin record) is not owned.
    CCorrinInstrObjectCommon(CModuleSystem* system, int slotIndex,
                             CCorrinTransmittedMethod* method);

    bool SetMethod(bool atInitialConditions) override;
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG) override { return true; }
    bool EnableRun(bool, float) override { return true; }
    bool TriggerMethod() override { return true; }
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool Stop() override { return true; }
    // While the system runs: one alarm read, posted when there is one, then
    // the state follows the connection. True.
    bool GetPendingAlarms() override;
    // An alarm of level 1 at level Error, any other at level 0.
    int PostAlarm() override;
    using CModuleInstrObjectCommon::PostAlarm;

    CCorrinTransmittedMethod* transmittedMethod;  // not owned

protected:
    CConnection* MakeConnection(const std::string& configurationName) override;
    bool BindAddress() override;
    int BusAddress() override;
    bool StatusHasErrors() override;
    std::string LogName() const override { return "Corrin"; }

private:
    CCorrinInstrument& Instrument() { return *m_instrument; }

    CCorrinCommands* m_commands;      // owned by the base
    CCorrinInstrument* m_instrument;  // owned by the base
};
