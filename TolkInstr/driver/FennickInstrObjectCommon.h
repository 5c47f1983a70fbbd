// CFennickInstrObjectCommon: the adapter of a Fennick pump in a pump slot (0
// to 3), module name "Fennick-<slot + 1>". It drives the pump through the
// Pexin server of the Lusk driver's Fennick connection, whose only download
// is the move to initial conditions, which also arms the pump for its run:
// SetMethod hands the server the slot's separation method with the run time
// (at least the method's last gradient time + 0.01 min) and the trigger that
// the system expects (the method's run time, the host's contact-closure
// setting) and downloads it; EnableRun downloads again only when the run's
// time or trigger differ from the pump's arming, or when the pump's arming
// was used up by a trigger or a flow stop since. The run starts through the
// framework's trigger; Stop stops the pump's flow. The head size ("HeadSize" of the module
// configuration's key, 100 by default) reaches the connection at Identify
// and the connection and the method before every download. A pump polled at
// high frequency reads READYTOTRIGGER without a status read. Its status goes
// to the slot's Fennick record of the status document (and, for slot 0, the
// elapsed run time to the document's first Fennick run time).
#pragma once

#include <optional>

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
    // Arms the pump for the run's time and trigger (see above); false
    // whatever happened (the system object ignores the answer).
    bool EnableRun(bool waitForWireTrigger, float runTimeMinutes) override;
    bool TriggerMethod() override;
    bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) override;
    bool SetPump(bool on) override;
    // Stops the pump's flow; true.
    bool Stop() override;
    // The head size of the pump (its connection's, or the default before
    // the connection is made).
    int HeadSize() override;

    CFennickTransmittedMethod* transmittedMethod;  // not owned

protected:
    CConnection* MakeConnection(const std::string& configurationName) override;
    bool BindAddress() override;
    std::string LogName() const override { return m_strConfigName; }
    bool ShortPoll(int* state) override;
    int BusAddress() override;

private:
    // What the pump is armed for.
    struct Arming {
        float runTimeMinutes;
        PumpLuskTriggerType triggerType;
        bool operator==(const Arming&) const = default;
    };

    CFennickInstrument& Instrument() { return *m_instrument; }
    CFennickConnection* Connection();
    // The registry's head size, handed to the connection when there is one.
    int PassHeadSize();
    // Hands the server a copy of the method; the server's answer.
    HRESULT SendSeparationMethod(IPumpLuskControlServer& server);
    // The run time for a system run time: at least the method's last
    // gradient time + kRunTimeMargin.
    float RunTimeFor(float systemRunTime) const;
    // Puts the arming into the method.
    void SetArming(const Arming& arming);
    // Hands the server the method and moves the pump to its initial
    // conditions, armed as the method says; false when the server refused
    // the method.
    bool Download(IPumpLuskControlServer& server);
    // Stops the pump's flow, which ends its arming too.
    void StopFlow(IPumpLuskControlServer& server);

    CFennickCommands* m_commands;      // owned by the base
    CFennickInstrument* m_instrument;  // owned by the base
    // The run the pump is armed for: set by a download, used up by the run's
    // trigger and by a flow stop.
    std::optional<Arming> m_armedFor;
};
