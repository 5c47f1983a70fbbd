// CIxtalInstrObjectCommon: the adapter of one Ixtal pump slot (0 to 3) of
// the pump system. It connects over Ethernet (CommType 2) under the
// configuration name given to Identify, whose "URL" lies below
// "Software\Halvor\Instruments\Drevin\Configurations\<name>"; it sends its
// slot's transmitted method with the load-method command (22), starts (15)
// and stops (16) the run, switches the pump on (1005) and off (1006), and
// reads the status (21) and the pending alarms (18).
//
// Errors: a pump that newly enters its error state without holding alarms
// adds "Module is in failed state (Ixtal-n)" to the error list; alarms read
// become "<text> (Ixtal-n)" at level Error, Warning or Info.
#pragma once

#include "TolkInstr/ixtal/IxtalRecords.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"
#include "TolkInstr/ixtal/VordelInstrument.h"
#include "TolkInstr/module/ModuleInstrObjectCommon.h"

class CIxtalInstrObjectCommon : public CModuleInstrObjectCommon {
public:
    // The model code, also the registry folder of the pump's connection.
    static constexpr const char* kModelCode = "Drevin";

    CIxtalInstrObjectCommon(CModuleSystem* system, int slotIndex, CIxtalTransmittedMethod* method);

    bool Identify(const std::string& configurationName, int options) override;
    bool SetMethod(bool atInitialConditions) override;
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG) override { return false; }
    // The system object gives the connection its run time itself.
    bool EnableRun(bool, float) override { return true; }
    bool GetStatus(int* state, bool* hasErrors) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool SetPump(bool on) override;
    bool Stop() override;
    bool GetPendingAlarms() override;
    int PostAlarm() override;
    using CModuleInstrObjectCommon::PostAlarm;

    CIxtalTransmittedMethod* transmittedMethod;  // not owned

private:
    CVordelInstrument& Instrument() { return *m_instrument; }

    CIxtalCommands* m_commands;       // owned by the base
    CVordelInstrument* m_instrument;  // owned by the base
};
