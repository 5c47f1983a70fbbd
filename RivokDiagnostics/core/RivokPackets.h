// The payloads of the Rivok diagnostics exchanges (DiagPacket.h), field by
// field in wire order. u8, u32 and f32 are 1 or 4 bytes little-endian; a
// string is counted (u16 text length + 1, the text, a zero byte). A
// received text longer than its field keeps what fits, cut at a character
// boundary; the fields after it are read at their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "RivokDiagnostics/core/DiagPacket.h"

namespace rivok {

// The organizer's status, as GetStatus reads it (46 bytes).
struct RivokStatus {
    uint8_t reserved = 0;
    uint32_t state = 0;            // StateText
    float runTime = 0;             // elapsed run time, min
    uint8_t errors = 0;            // non-zero: errors present
    uint32_t switches[6] = {};     // 0 off, 1 on
    uint32_t analyticalPrep = 0;   // AnalyticalPrepText
    uint32_t columnSelector = 0;   // analytic column selector (not shown)
    uint32_t columnSelection = 0;  // ColumnSelectionText
};

// The status reply of GetStatus and, all zero, the request of the plain
// commands (12, 15, 16, 41, 1000 to 1008).
class RivokPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 88;
    static constexpr int kPayloadBytes = 46;
    explicit RivokPacket(bool reply);
    void EncodeDecode() override;

    RivokStatus m_status;
};

// Reply of GetInstrumentInfo: the serial number (up to 86 characters) and
// the types of the three valves (ValveTypeText).
class RivokInfoPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 136;
    RivokInfoPacket();
    void EncodeDecode() override;

    uint8_t m_reserved = 0;
    char m_serialNumber[87] = {};
    uint32_t m_valveTypes[3] = {};  // Analytical/Prep, column selector, regeneration
};

// Reply of GetInfo2: the firmware version (up to 22 characters) and its
// checksum.
class RivokInfo2Packet : public DiagPacket {
public:
    static constexpr int kCapacity = 64;
    RivokInfo2Packet();
    void EncodeDecode() override;

    uint8_t m_reserved = 0;
    char m_firmwareVersion[23] = {};
    uint32_t m_checksum = 0;
};

// Reply of GetValveStatistics.
class ValveStatisticsPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 68;
    ValveStatisticsPacket();
    void EncodeDecode() override;

    uint8_t m_reserved = 0;
    uint32_t m_powerOnMinutes = 0;
    uint32_t m_analyticalPrepCycles = 0;
    uint32_t m_analyticalPrepErrors = 0;
    uint32_t m_columnSelectorCycles = 0;  // not shown
    uint32_t m_columnSelectorErrors = 0;  // not shown
    uint32_t m_regenerationCycles = 0;
    uint32_t m_regenerationErrors = 0;
};

// Reply of GetAlarmData: the level (AlarmLevelText) and the alarm text (up
// to 80 characters). The capacity holds the level and the longest text.
class RivokAlarmPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 84;
    RivokAlarmPacket();
    void EncodeDecode() override;

    uint8_t m_level = 0;
    char m_text[81] = {};
};

// Request of IdentifyOn: the seconds the organizer shows itself.
class RivokIdentifyPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 40;
    explicit RivokIdentifyPacket(uint32_t seconds);
    void EncodeDecode() override;

    uint32_t m_seconds;
};

// Request of SetSerialNumber: one counted string. With its length word and
// zero byte the text fits the 120-byte capacity up to 117 characters; a
// longer one overflows and is not sent.
class RivokSerialNumberPacket : public DiagPacket {
public:
    static constexpr int kCapacity = 120;
    explicit RivokSerialNumberPacket(std::string serialNumber);
    void EncodeDecode() override;

    std::string m_serialNumber;
};

}  // namespace rivok
