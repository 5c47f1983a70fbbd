// The records an Ixtal pump's replies are decoded into, with its command
// set. Every record moves the same layout in both directions (the pump
// simulator writes them); little-endian, a text is a u16 byte count and its
// bytes.
//
//   status (code 21), 25 bytes: state (u8: 0 initializing, 1 idle, 2
//     running, 3 error, 4 and 5 diagnostic, 6 priming), remote alarms (u8),
//     flow, composition A, composition B, run time, pressure (f32 each),
//     flow source A, flow source B (u8 each), vent valve (u8: 0 vent,
//     1 closed, 2 system)
//   alarm (code 18): not interpreted (u8), level (u8: 1 error, 2 warning,
//     3 information), value (f32), text (cut to 80 bytes)
//   data: channel count (u8), per channel a value count (u16) and that many
//     f32 values; at most 3 channels of 102 values
//   wire trigger: the trigger flag (u8)
//
// A decode that runs past the bytes received, or a data reply beyond the
// record's bounds, is a failed read: ReadFailed() tells, and the fields of
// the alarm and data records are left empty.
#pragma once

#include <cstdint>

#include "TolkCommon/packets/InstrumentCommands.h"

class CIxtalPeriodicStatus : public PeriodicStatus {
public:
    static constexpr uint8_t kErrorState = 3;

    // Decoding sets the error flag when the pump holds alarms, or when it
    // reports the error state and the state held before was another.
    void EncodeDecode(HStream& stream) override;
    bool ReadFailed() const { return m_readFailed; }

    uint8_t m_state = 0;
    uint8_t m_remoteAlarms = 0;
    float m_flow = 0;
    float m_compositionA = 99.0f;
    float m_compositionB = 1.0f;
    float m_runTime = 0;
    float m_pressure = 0;
    uint8_t m_flowSourceA = 1;
    uint8_t m_flowSourceB = 1;
    uint8_t m_ventValve = 2;

private:
    bool m_readFailed = false;
};

class CIxtalAlarmData : public PeriodicAlarm {
public:
    // A decoded alarm with a text is active (type 1, the text as its native
    // text); one without is not.
    void EncodeDecode(HStream& stream) override;
    bool ReadFailed() const { return m_readFailed; }

    uint8_t m_reserved = 0;

private:
    bool m_readFailed = false;
};

class CIxtalPeriodicData : public PeriodicData {
public:
    static constexpr int kMaxChannels = 3;
    static constexpr int kMaxValues = 102;

    CIxtalPeriodicData() : PeriodicData(1, 0) {}
    void EncodeDecode(HStream& stream) override;
    bool ReadFailed() const { return m_readFailed; }

    uint8_t m_channelCount = 0;
    uint16_t m_valueCount[kMaxChannels] = {};
    float m_values[kMaxChannels][kMaxValues] = {};

private:
    bool m_readFailed = false;
};

class CIxtalWireTrigger : public WireTrigger {
public:
    void EncodeDecode(HStream& stream) override;
};

class CIxtalCommands : public InstrumentCommands {
public:
    // The common codes with get data and the remote-mode entries not
    // supported.
    CIxtalCommands();

    uint32_t m_nPumpOn = 1005;
    uint32_t m_nPumpOff = 1006;

    CIxtalAlarmData m_alarm;
    CIxtalPeriodicStatus m_status;
    CIxtalPeriodicData m_data;
    CIxtalWireTrigger m_wireTrigger;
};
