/*
 * Moves the fields of the instrument records through a packet stream, where the order of the
 * statements is the wire order. The information records return at once while the stream encodes,
 * and the two request records while it decodes, so a call in the wrong direction moves nothing.
 * RequestExclusiveData has no such test because it travels both ways.
 */
#include "TolkCommon/packets/CommandRecords.h"

#include <cstring>

void CMortekSystemInfo::EncodeDecode(HStream& stream) {
    if (stream.IsEncoding()) return;
    stream += m_dwChecksum;
    stream += m_dwWord2;
    stream += m_szText1;
    stream += m_szSoftwareVersion;
    stream += m_szSerialNumber;
    for (uint32_t& word : m_dwWords) stream += word;
    stream += m_dwLastWord;
}

void CComRmtSystemInfo::EncodeDecode(HStream& stream) {
    if (stream.IsEncoding()) return;
    stream += m_byVersion;
    stream += m_wLength;
    stream += m_dwWord1;
    stream += m_szText1;
    stream += m_szText2;
    stream += m_szText3;
    stream += m_dwWord2;
}

CComRmtSerialNumber::CComRmtSerialNumber(const char* serialNumber) {
    constexpr size_t kMaxCharacters = 130;
    // Looks at no more than 131 characters. A text of 130 and its NUL take 131 of the 132 bytes,
    // so the copy fits.
    if (serialNumber && strnlen(serialNumber, kMaxCharacters + 1) <= kMaxCharacters) {
        std::strcpy(m_szSerialNumber, serialNumber);
    }
}

void CComRmtSerialNumber::EncodeDecode(HStream& stream) {
    if (!stream.IsEncoding()) return;
    stream += m_byVersion;
    stream += m_wLength;
    stream += m_szSerialNumber;
}

// Keeps the low 16 bits: 65566 becomes 30, and -1 becomes 65535.
CComRmtVisualID::CComRmtVisualID(int seconds) : m_wSeconds(static_cast<uint16_t>(seconds)) {}

void CComRmtVisualID::EncodeDecode(HStream& stream) {
    if (!stream.IsEncoding()) return;
    stream += m_byVersion;
    stream += m_wLength;
    stream += m_wSeconds;
}

void RequestExclusiveData::EncodeDecode(HStream& stream) {
    stream += m_byFlag1;
    stream += m_byFlag2;
    stream += m_szText;
}
