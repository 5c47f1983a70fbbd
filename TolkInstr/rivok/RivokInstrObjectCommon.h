// CRivokInstrObjectCommon: the adapter of the Rivok organizer (slot 4) of
// the pump system. It connects over Ethernet (CommType 2) under the
// configuration name given to Identify, whose "URL" lies below
// "Software\Halvor\Instruments\Rivok\Configurations\<name>"; it sends the
// system's Rivok transmitted method with the load-method command (22),
// starts (15) and stops (16) the run, and reads the status (21) and the
// pending alarms (18), which become "<text> (Rivok)" in the error list.
//
// Valve 3 of a method is chosen against the last known valve positions
// (lastRivokValvePositions): 3 asks for the preparative column not in use
// (2 when valve 3 is at 1, else 1), anything above 3 keeps the valve where
// it is.
#pragma once

#include "TolkInstr/module/ModuleInstrObjectCommon.h"
#include "TolkInstr/rivok/RivokInstrument.h"
#include "TolkInstr/rivok/RivokTransmittedMethod.h"

class CRivokInstrObjectCommon : public CModuleInstrObjectCommon {
public:
    static constexpr const char* kModelCode = "Rivok";

    CRivokInstrObjectCommon(CModuleSystem* system, int slotIndex, CRivokTransmittedMethod* method);

    bool Identify(const std::string& configurationName, int options) override;
    bool SetMethod(bool atInitialConditions) override;
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG) override { return true; }
    bool EnableRun(bool, float) override { return true; }
    bool GetStatus(int* state, bool* hasErrors) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool Stop() override;
    bool GetPendingAlarms() override;
    int PostAlarm() override;
    using CModuleInstrObjectCommon::PostAlarm;

    // The valve 3 setting a method asks for, as it is sent.
    static uint32_t SentValve3(uint32_t requested);

    CRivokTransmittedMethod* transmittedMethod;  // not owned

private:
    CRivokInstrument& Instrument() { return *m_instrument; }

    CRivokCommands* m_commands;      // owned by the base
    CRivokInstrument* m_instrument;  // owned by the base
};
