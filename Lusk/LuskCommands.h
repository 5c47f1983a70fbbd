// The command set of the Lusk pumps of a Pexin module under the instrument
// framework: it owns the periodic status (which holds the module's status
// record) and the alarm record. The module is driven through the Pexin
// front end, so the framework's packet command codes are never sent and
// neither record is ever encoded or decoded from a packet. The alarm record
// serves the Fennick command set too.
#pragma once

#include "Lusk/PexinRecords.h"
#include "TolkCommon/packets/InstrumentCommands.h"
#include "TolkCommon/packets/PeriodicRecords.h"

class CLuskPeriodicStatus : public PeriodicStatus {
public:
    // Does nothing: the status is read through the front end.
    void EncodeDecode(HStream& stream) override;
    // Copies the record and takes its error flag.
    const CLuskPeriodicStatus& operator=(const Pexin_Status& status);

    Pexin_Status m_PexinStatus;
};

class CLuskAlarmData : public PeriodicAlarm {
public:
    // Does nothing: alarms are read through the front end or the server.
    void EncodeDecode(HStream& stream) override;
};

class CLuskCommands : public InstrumentCommands {
public:
    CLuskCommands();
    ~CLuskCommands() override = default;

    CLuskPeriodicStatus m_Status;
    CLuskAlarmData m_Alarm;
};
