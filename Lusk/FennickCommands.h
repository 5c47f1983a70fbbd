// The command set of a Fennick pump under the instrument framework: it owns
// the periodic status (which holds the status record the Pexin server
// reads) and the alarm record. The pump is driven through the server, so
// the framework's packet command codes are never sent and neither record is
// ever encoded or decoded from a packet.
#pragma once

#include "Lusk/LuskCommands.h"
#include "PexinProtocol/IPumpLuskControlServer.h"

class CFennickPeriodicStatus : public PeriodicStatus {
public:
    // Does nothing: the status is read through the server.
    void EncodeDecode(HStream& stream) override;
    // Copies the record's fields (its status text pointer, which the server
    // leaves null, is not kept) and takes haveErrors as the error flag.
    const CFennickPeriodicStatus& operator=(const PumpLuskStatus& status);

    PumpLuskStatus m_FennickStatus{};
};

class CFennickCommands : public InstrumentCommands {
public:
    CFennickCommands();
    ~CFennickCommands() override = default;

    CFennickPeriodicStatus m_Status;
    CLuskAlarmData m_Alarm;
};
