// CRivokInstrument: the instrument of the Rivok organizer (model "Rivok").
// Its status read also sets the connection state from the organizer's
// state: 0 Unavailable, 1 Idle, 2 and 3 Triggered, 4 Error, anything above
// Disconnected. A read that fails (no reply, or one shorter than the status)
// stores the error state 4 and sets Disconnected. The remote-mode watchdog
// is off.
#pragma once

#include "TolkCommon/instrument/Instrument.h"
#include "TolkInstr/rivok/RivokRecords.h"

class CRivokInstrument : public CInstrument {
public:
    static constexpr uint32_t kErrorState = 4;

    CRivokInstrument(CRivokCommands* commands, const std::string& name);

    const char* InstrumentType() override { return "Rivok"; }
    bool AcquireInstrumentStatus() override;

    CRivokPeriodicStatus& Status() { return m_commands->m_status; }

private:
    CRivokCommands* m_commands;  // not owned
};
