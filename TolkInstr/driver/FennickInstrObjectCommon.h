// CFennickInstrObjectCommon: the adapter of a Fennick pump in a pump slot (0
// to 3), module name "Fennick-<slot + 1>". It drives the pump through the
// Pexin server of the Lusk driver's Fennick connection: a download hands the
// server the slot's separation method and sends the pump to its initial
// conditions; EnableRun hands it again with the run's time (at least the
// method's last gradient time + 0.01 min) and trigger; the run starts
// through the framework's trigger. The head size ("HeadSize" of the module
// configuration's key, 100 by default) reaches the connection at Identify
// and the connection and the method before every download. A pump polled at
// high frequency reads READYTOTRIGGER without a status read. Its status goes
// to the slot's Fennick record of the status document (and, for slot 0, the
// elapsed run time to the document's first Fennick run time).
#pragma once

#include "Lusk/FennickCommands.h"
#include "Lusk/FennickInstrument.h"
#include "Lusk/FennickTransmittedMethod.h"
#include "TolkInstr/driver/DriverInstrObjectCommon.h"

class CFennickInstrObjectCommon : public CDriverInstrObjectCommon {
public:
    // What a run adds to the method's last gradient time, minutes.
    static constexpr float kRunTimeMargin = 0.01f;

    // `method` (the slot's record in the system method) is not owned.
    CFennickInstrObjectCommon(CModuleSystem* system, int slotIndex,
                              CFennickTransmittedMethod* method);

    // The common steps, then the head size.
    bool Identify(const std::string& configurationName, int options) override;
    bool SetMethod(bool atInitialConditions) override;
    bool SetupMethodPassThrough(BSTR, bool, bool, LONG) override { return false; }
    // Hands the server the method with the run's time and trigger; false
    // whatever happened (the system object ignores the answer).
    bool EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool SetPump(bool on) override;
    // Sends nothing: the run's end leaves the pump's flow as it is.
    bool Stop() override { return true; }

    CFennickTransmittedMethod* transmittedMethod;  // not owned

protected:
    CConnection* MakeConnection(const std::string& configurationName) override;
    bool BindAddress() override;
    std::string LogName() const override { return m_strConfigName; }
    bool ShortPoll(int* state) override;
    int BusAddress() override;

private:
    CFennickInstrument& Instrument() { return *m_instrument; }
    CFennickConnection* Connection();
    // The registry's head size, handed to the connection when there is one.
    int PassHeadSize();
    // Hands the server a copy of the method; the server's answer.
    HRESULT SendSeparationMethod(IPumpLuskControlServer& server);

    CFennickCommands* m_commands;      // owned by the base
    CFennickInstrument* m_instrument;  // owned by the base
};
