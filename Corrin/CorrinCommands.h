// The Corrin command set under the instrument framework: it owns the
// periodic status (which holds the heater's status record) and the alarm
// record. The heater speaks ASCII through its own command layer; no packet
// command is ever sent and neither record is encoded or decoded.
#pragma once

#include "Corrin/CorrinRecords.h"
#include "TolkCommon/packets/InstrumentCommands.h"

class CCorrinPeriodicStatus : public PeriodicStatus {
public:
    void EncodeDecode(HStream& stream) override;
    // Copies the record (but its read flag); the error flag stays.
    const CCorrinPeriodicStatus& operator=(const CCorrinStatus& status);
    // The error flag becomes: the alarm state is not 0.
    void SetAlarmState();

    CCorrinStatus m_CorrinStatus;
};

class CCorrinAlarmData : public PeriodicAlarm {
public:
    void EncodeDecode(HStream& stream) override;
};

class CCorrinCommands : public InstrumentCommands {
public:
    CCorrinCommands();
    ~CCorrinCommands() override = default;

    CCorrinPeriodicStatus m_Status;
    CCorrinAlarmData m_Alarm;
};
