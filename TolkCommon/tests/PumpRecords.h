// The records of a pump as a driver would derive them, for the tests of the
// records and of the instrument: a status with a pressure, an error count
// that sets the error flag and the status text; an alarm with its level,
// type, text and native text; a wire trigger; and the command set that holds
// them.
#pragma once

#include <cstdint>

#include "TolkCommon/packets/InstrumentCommands.h"
#include "TolkCommon/packets/PeriodicRecords.h"

namespace tolk::testing {

class PumpStatus : public PeriodicStatus {
public:
    void EncodeDecode(HStream& stream) override {
        stream += m_fPressure;
        stream += m_wErrorCount;
        stream += m_szText;
        if (!stream.IsEncoding()) m_bErrors = m_wErrorCount != 0;
    }
    float m_fPressure = 0;
    uint16_t m_wErrorCount = 0;
};

class PumpAlarm : public PeriodicAlarm {
public:
    void EncodeDecode(HStream& stream) override {
        stream += m_byLevel;
        stream += m_dwType;
        stream += m_szText;
        stream += m_szNativeText;
    }
};

class PumpTrigger : public WireTrigger {
public:
    void EncodeDecode(HStream& stream) override { stream += m_bWireTrigger; }
};

class PumpCommands : public InstrumentCommands {
public:
    PumpCommands() : InstrumentCommands(&alarm, &status, nullptr, nullptr, nullptr) {}
    PumpStatus status;
    PumpAlarm alarm;
};

}  // namespace tolk::testing
