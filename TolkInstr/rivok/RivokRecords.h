// The records the Rivok organizer's replies are decoded into, with its
// command set. Each record moves the same layout in both directions (the
// organizer simulator writes them); little-endian, a text is a u16 byte
// count and its bytes.
//
//   status (code 21), 46 bytes: a CRivokStatus (RivokStatus.h)
//   alarm (code 18): level (u8: 1 error, 2 warning, 3 information), text
//     (cut to 80 bytes)
//   wire trigger: no payload
//
// A status reply shorter than its 46 bytes, or an alarm that runs past the
// bytes received, is a failed read: ReadFailed() tells, and a failed
// alarm's text is empty.
#pragma once

#include <cstdint>

#include "TolkCommon/packets/InstrumentCommands.h"
#include "TolkInstr/rivok/RivokStatus.h"

// The valve positions of the last status the adapter copied into the status
// document (0 before any); the adapter's SetMethod and the system's method
// setup read them.
extern uint32_t lastRivokValvePositions[CRivokStatus::kValves];

class CRivokPeriodicStatus : public PeriodicStatus {
public:
    // Decoding sets the error flag exactly when the remote-alarms byte is
    // set.
    void EncodeDecode(HStream& stream) override;
    bool ReadFailed() const { return m_readFailed; }

    CRivokStatus m_status;

private:
    bool m_readFailed = false;
};

class CRivokAlarmData : public PeriodicAlarm {
public:
    // A decoded alarm with a text is active (type 1, the text as its native
    // text); one without is not.
    void EncodeDecode(HStream& stream) override;
    bool ReadFailed() const { return m_readFailed; }

private:
    bool m_readFailed = false;
};

class CRivokWireTrigger : public WireTrigger {
public:
    void EncodeDecode(HStream&) override {}
};

class CRivokCommands : public InstrumentCommands {
public:
    static constexpr int kManualCommands = 9;

    // The common codes with get data, the remote-mode entries and the first
    // reserved entry not supported.
    CRivokCommands();

    // The organizer's manual valve and switch commands, 0x3E8 to 0x3F0.
    uint32_t m_nManual[kManualCommands];

    CRivokAlarmData m_alarm;
    CRivokPeriodicStatus m_status;
    CRivokWireTrigger m_wireTrigger;
};
