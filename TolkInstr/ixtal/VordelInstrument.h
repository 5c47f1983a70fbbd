// CVordelInstrument: the instrument of an Ixtal pump (model "Drevin"). Its
// status read also sets the connection state from the pump's state byte:
// errors Error, 1 (idle) Idle, 2 (running) Triggered, 3 (error) unchanged,
// 0 and 4 to 6 Unavailable, anything above Disconnected. A read that fails
// (no reply, or a reply that does not decode) stores the error state 3 and
// sets Disconnected.
//
// The remote-mode watchdog stays on: it times the gaps between status polls
// for IsPolledAtHighFrequency. The pump has no remote mode (neither remote
// command is supported), so its expiry changes nothing.
#pragma once

#include "TolkCommon/instrument/Instrument.h"
#include "TolkInstr/ixtal/IxtalRecords.h"

class CVordelInstrument : public CInstrument {
public:
    CVordelInstrument(CIxtalCommands* commands, const std::string& name);

    const char* InstrumentType() override { return "Ixtal"; }
    bool AcquireInstrumentStatus() override;

    CIxtalPeriodicStatus& Status() { return m_commands->m_status; }

private:
    CIxtalCommands* m_commands;  // not owned
};
