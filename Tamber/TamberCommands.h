// The Tamber command set under the instrument framework: it owns the
// periodic status (which holds the controller's status record) and the alarm
// record. The controller speaks ASCII through its own command layer, so the
// framework's packet command codes are never sent and neither record is
// ever encoded or decoded from a packet.
#pragma once

#include "Tamber/TamberRecords.h"
#include "TolkCommon/packets/InstrumentCommands.h"

class CTamberPeriodicStatus : public PeriodicStatus {
public:
    void EncodeDecode(HStream& stream) override;
    // Copies the record (but its read flag) and sets the error flag when the
    // status type is neither ready (0) nor running (1).
    const CTamberPeriodicStatus& operator=(const CTamberStatus& status);

    CTamberStatus m_TamberStatus;
};

class CTamberAlarmData : public PeriodicAlarm {
public:
    void EncodeDecode(HStream& stream) override;
};

class CTamberCommands : public InstrumentCommands {
public:
    CTamberCommands();
    ~CTamberCommands() override = default;

    CTamberPeriodicStatus m_Status;
    CTamberAlarmData m_Alarm;
};
