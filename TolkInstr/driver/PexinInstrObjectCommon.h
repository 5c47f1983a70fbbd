// CPexinInstrObjectCommon: the adapter of the Pexin module with its up to
// three Lusk pumps (slot 5, module name "Pexin"). It drives the module
// through the Lusk driver's front end (HalvorPexin): it downloads the
// system method's Pexin method, arms, starts and stops the run, and turns
// the pumps on with that method unless they already flow. The head sizes of
// pumps A, B and C ("HeadSize" below the sub-keys A, B and C of the module
// configuration's key, 100 by default) reach the connection at Identify and
// before every download. Its status goes to the Pexin record of the status
// document.
#pragma once

#include "Lusk/LuskCommands.h"
#include "Lusk/LuskInstrument.h"
#include "Lusk/LuskTransmittedMethod.h"
#include "TolkInstr/driver/DriverInstrObjectCommon.h"

class CPexinInstrObjectCommon : public CDriverInstrObjectCommon {
public:
    // `method` (the system method's Pexin record) is not owned.
    CPexinInstrObjectCommon(CModuleSystem* system, int slotIndex, CLuskTransmittedMethod* method);

    // The common steps, then the three head sizes.
    bool Identify(const std::string& configurationName, int options) override;
    bool SetMethod(bool atInitialConditions) override;
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG) override { return false; }
    // Arms the module's run; true. What the driver throws reaches the
    // caller, as in SetPump and Stop.
    bool EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool SetPump(bool on) override;
    bool Stop() override;

    CLuskTransmittedMethod* transmittedMethod;  // not owned

protected:
    CConnection* MakeConnection(const std::string& configurationName) override;
    bool BindAddress() override;
    int BusAddress() override;
    std::string LogName() const override { return "Pexin"; }

private:
    CLuskInstrument& Instrument() { return *m_instrument; }
    // Reads the head sizes of the pumps and hands them to the connection.
    void PassHeadSizes();

    CLuskCommands* m_commands;      // owned by the base
    CLuskInstrument* m_instrument;  // owned by the base
};
