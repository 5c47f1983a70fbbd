// The Pexin module server's COM class: one object drives Pexin modules at
// several primary addresses, with one module controller per address (0 to
// 32) and one of them current, and keeps the separation method that its
// downloads send. Every method answers S_OK (E_POINTER for a missing
// out-pointer); failures reach the client as the process's error texts
// (ReadAllErrors, haveErrors of ReadStatus):
// - "Invalid IEEE-488 address %d" for an address outside 0 to 32;
// - "No module initialised" for a call that needs the current controller
//   while there is none (no InitializeInstrument yet, or SetPump to an
//   address never initialised); records then come back zeroed.
//
// Apartment-threaded: calls on one object come from one thread; what
// objects share (ServerState.h) is locked.
#pragma once

#include <array>
#include <memory>

#include "Pexin/PexinController.h"
#include "Pexin/PumpLuskInstrumentMethodData.h"
#include "PexinProtocol/IPumpLuskControlServer.h"
#include "Platform/com/ComObject.h"

class PumpLuskControlServer final
    : public tolk::ComObject<tolk::TableDispatch<IPumpLuskControlServer>> {
public:
    static constexpr int kSlots = 33;  // primary addresses 0 to 32

    PumpLuskControlServer();
    ~PumpLuskControlServer() override;

    // Objects of the class alive in the process.
    static int Objects();

    HRESULT InitializeInstrument(INT Ieee488AddressPump) override;
    HRESULT GetInstrumentConfiguration(PumpLuskConfiguration** configuration) override;
    HRESULT SetSeparationMethod(PumpLuskInstrumentMethod* method) override;
    HRESULT GoToInitialConditions() override;
    HRESULT ChangeFlow(FLOAT flowRateuLMin, FLOAT percentA, FLOAT percentB) override;
    HRESULT ConditionColumn(FLOAT runTimeMinutes, LONG runEvents) override;
    HRESULT Equilibrate(FLOAT runTimeMinutes) override;
    HRESULT ReadStatus(PumpLuskStatus** Status) override;
    HRESULT ReadAllErrors(LONG resetErrors, INT* numErrors, char*** errors) override;
    HRESULT Trigger(LONG triggerAll) override;
    HRESULT StopFlow() override;
    HRESULT SetPump(INT Ieee488AddressPump) override;

private:
    // The current controller, or null after adding "No module initialised".
    PexinController* Current();
    // Whether the address has a slot; adds "Invalid IEEE-488 address %d" when not.
    static bool ValidAddress(int address);

    PumpLuskInstrumentMethodData m_method;
    PexinController* m_current = nullptr;
    std::array<std::unique_ptr<PexinController>, kSlots> m_controllers;
    int m_address = 0;
};
