// The records the instrument core and its service operations exchange
// directly: the instrument information of both command dialects, the
// set-serial-number and visual-identify requests and the exclusive-access
// exchange. Text fields are read bounded by their size: a longer text leaves
// the field empty and is skipped, so the fields after it keep their offsets.
#pragma once

#include <cstdint>

#include "TolkCommon/packets/CommandData.h"

// Instrument information of the Mortek dialect. Decoded only.
class CMortekSystemInfo : public CommandData {
public:
    void EncodeDecode(HStream& stream) override;

    uint32_t m_dwChecksum = 0;  // firmware checksum
    uint32_t m_dwWord2 = 0;
    char m_szText1[84] = {};
    char m_szSoftwareVersion[84] = {};
    char m_szSerialNumber[84] = {};
    uint32_t m_dwWords[5] = {};
    uint32_t m_dwLastWord = 0;
};

// Instrument information of the ComRmt dialect. Decoded only.
class CComRmtSystemInfo : public CommandData {
public:
    void EncodeDecode(HStream& stream) override;

    uint8_t m_byVersion = 0;
    uint16_t m_wLength = 0;
    uint32_t m_dwWord1 = 0;
    char m_szText1[132] = {};
    char m_szText2[132] = {};
    char m_szText3[132] = {};
    uint32_t m_dwWord2 = 0;
};

// The set-serial-number request. Encoded only.
class CComRmtSerialNumber : public CommandData {
public:
    // Takes a serial number of at most 130 characters; a null, empty or
    // longer one leaves the record's serial number empty.
    explicit CComRmtSerialNumber(const char* serialNumber = nullptr);
    void EncodeDecode(HStream& stream) override;

    uint8_t m_byVersion = 0;
    uint16_t m_wLength = 136;
    char m_szSerialNumber[132] = {};
};

// The visual-identify request: the instrument shows itself for a number of
// seconds (the low 16 bits travel). Encoded only.
class CComRmtVisualID : public CommandData {
public:
    explicit CComRmtVisualID(int seconds = 30);
    void EncodeDecode(HStream& stream) override;

    uint8_t m_byVersion = 0;
    uint16_t m_wLength = 6;
    uint16_t m_wSeconds;
};

// Request and reply of the exclusive-access exchange, one layout both ways.
class RequestExclusiveData : public CommandData {
public:
    void EncodeDecode(HStream& stream) override;

    uint8_t m_byFlag1 = 0;
    uint8_t m_byFlag2 = 0;
    char m_szText[257] = {};
};
