// The payloads of the Ixtal diagnostics exchanges (DiagPacket.h), field by
// field in wire order. u8, i32, u32 and f32 are 1 or 4 bytes little-endian;
// a string is counted (u16 text length + 1, the text, a zero byte); a text of
// fixed size is that many raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "IxtalDiagnostics/core/DiagPacket.h"
#include "TolkRemote/FlashHeader.h"

namespace ixtal {

// Request of ManualControl: selector and three values, 16 bytes.
class ManualControlPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 16;
    ManualControlPacket(int32_t selector, float value1, float value2, float value3);
    void EncodeDecode() override;

    int32_t m_selector;
    float m_value1, m_value2, m_value3;
};

// Request of IdentifyOn: the seconds the pump shows itself.
class IdentifyPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 4;
    explicit IdentifyPacket(uint32_t seconds);
    void EncodeDecode() override;

    uint32_t m_seconds;
};

// Request of SetSerialNumber: one counted string. With its length word and
// zero byte the text fits the 84-byte capacity up to 81 characters; a longer
// one overflows and is not sent.
class SerialNumberPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 84;
    // The longest text that fits: the capacity less the length word and
    // the zero byte.
    static constexpr int kMaxChars = kCapacity - 3;
    // A caller may hand over a longer text; it overflows and is not sent.
    static constexpr size_t kTextSize = 85;
    explicit SerialNumberPacket(const char* serialNumber);
    void EncodeDecode() override;

    char m_serialNumber[kTextSize] = {};
};

// The pump's status, as GetStatus reads it (25 bytes).
struct PumpStatus {
    uint8_t state = 0;  // PumpStateText
    uint8_t remoteAlarms = 0;
    float flow = 0;          // mL/min
    float compositionA = 0;  // %
    float compositionB = 0;  // %
    float runTime = 0;       // min
    float pressure = 0;      // psi
    uint8_t solventA = 0;    // solvent valve A, 1 or 2
    uint8_t solventB = 0;    // solvent valve B, 1 or 2
    uint8_t ventValve = 0;   // VentValveText
};

class PumpStatusPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 28;
    PumpStatusPacket();
    void EncodeDecode() override;

    PumpStatus m_status;
};

// The pump's detail record, as GetPumpDetail reads it (36 bytes).
struct PumpDetail {
    uint8_t switches[4] = {};  // 0 off, 1 on
    uint8_t inputs[4] = {};    // Start Gradient, Stop Flow, Aux 1, Aux 2
    uint8_t buttons[2] = {};   // front panel Stop Flow, Prime
    uint8_t chartA = 0;        // ChartSourceText
    uint8_t chartB = 0;
    float pumpALeft = 0;  // transducers, psi
    float pumpARight = 0;
    uint32_t pumpARipple = 0;  // psi over the last minute
    float pumpBLeft = 0;
    float pumpBRight = 0;
    uint32_t pumpBRipple = 0;
};

class PumpDetailPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 36;
    PumpDetailPacket();
    void EncodeDecode() override;

    PumpDetail m_detail;
};

// Reply of GetSystemInfo: the pump's identity record (the checksum is word
// 1, the software version the version text, the serial number its text).
class SystemInfoPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 284;
    SystemInfoPacket();
    void EncodeDecode() override;

    FlashHeader m_info;
};

// Reply of GetPrimeParameters.
class PrimeParametersPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 8;
    PrimeParametersPacket();
    void EncodeDecode() override;

    float m_flow = 0;  // mL/min
    float m_time = 0;  // min
};

// Reply of GetLifeCounters.
class LifeCountersPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 36;
    LifeCountersPacket();
    void EncodeDecode() override;

    int32_t m_powerOnMinutes = 0;
    int32_t m_gradientStarts = 0;
    int32_t m_ventValveCycles = 0;
    int32_t m_pumpARightCycles = 0;
    int32_t m_pumpALeftCycles = 0;
    float m_pumpALitres = 0;
    int32_t m_pumpBRightCycles = 0;
    int32_t m_pumpBLeftCycles = 0;
    float m_pumpBLitres = 0;
};

// Reply of GetPressureOffsets: the transducer offsets in volts.
class PressureOffsetsPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 16;
    PressureOffsetsPacket();
    void EncodeDecode() override;

    float m_pumpALeft = 0;
    float m_pumpARight = 0;
    float m_pumpBLeft = 0;
    float m_pumpBRight = 0;
};

// The 128-byte texts of the leak-test replies, kept with a zero byte after
// them whatever arrives.
inline constexpr unsigned short kLeakTextBytes = 128;

// Reply of GetLeakTestProgress.
class LeakTestProgressPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 140;
    LeakTestProgressPacket();
    void EncodeDecode() override;

    int32_t m_state = 0;  // 0 while the test runs; 2 ended without results
    float m_leftPressure = 0;
    float m_rightPressure = 0;
    char m_status[kLeakTextBytes + 1] = {};
};

// Reply of GetLeakTestResult.
class LeakTestResultPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 168;
    LeakTestResultPacket();
    void EncodeDecode() override;

    int32_t m_result = 0;  // 1 passed, 2 failed with measurements, 0 failed
    float m_compressedVolume = 0;
    float m_compressedPercent = 0;
    int32_t m_decayValid = 0;
    float m_decayRate = 0;
    float m_finalPressure = 0;
    float m_otherMaxPressure = 0;
    int32_t m_leakValid = 0;
    float m_leakRate = 0;
    float m_capacitance = 0;
    char m_diagnosis[kLeakTextBytes + 1] = {};
};

}  // namespace ixtal
