/*
 * Makes random GUIDs and converts them to and from their braced text form. GuidToString and
 * GuidFromString agree on one layout of hex groups and dashes, so the text of a GUID parses back
 * to an equal one. Parsing checks the length and punctuation before ParseHex reads the digits.
 */
#include "Platform/com/Guid.h"

#include <random>

#include "Platform/text/Format.h"

HRESULT CoCreateGuid(GUID* guid) {
    if (!guid) return E_POINTER;
    std::random_device source;
    std::uniform_int_distribution<uint32_t> word;
    uint32_t words[4] = {word(source), word(source), word(source), word(source)};
    guid->Data1 = words[0];
    guid->Data2 = static_cast<uint16_t>(words[1]);
    // Data2 took the low half of this word, Data3 takes 12 bits of the high half: 0xABCD1234 gives
    // Data2 0x1234 and Data3 0x4BCD.
    guid->Data3 = static_cast<uint16_t>(((words[1] >> 16) & 0x0FFF) | 0x4000);  // version 4
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = static_cast<uint8_t>(words[2 + i / 4] >> (8 * (i % 4)));
    guid->Data4[0] = static_cast<uint8_t>((guid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return S_OK;
}

namespace tolk {
namespace {

// "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 "}"
constexpr size_t kTextLength = 38;

// Reads `digits` characters without a bounds check, so the caller must have checked the length;
// more than 16 would shift the first ones out of `value`.
bool ParseHex(std::string_view text, size_t pos, size_t digits, uint64_t& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = text[pos + i];
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else
            return false;
        value = (value << 4) | static_cast<uint64_t>(nibble);
    }
    return true;
}

}  // namespace

std::string GuidToString(const GUID& guid) {
    const uint8_t* d = guid.Data4;
    return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

bool GuidFromString(std::string_view text, GUID& guid) {
    if (text.size() != kTextLength || text.front() != '{' || text.back() != '}') return false;
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return false;
    // Parsed into locals first, so that a bad digit in a late group leaves `guid` as it was.
    uint64_t data1, data2, data3, clock, node;
    if (!ParseHex(text, 1, 8, data1) || !ParseHex(text, 10, 4, data2) ||
        !ParseHex(text, 15, 4, data3) || !ParseHex(text, 20, 4, clock) ||
        !ParseHex(text, 25, 12, node))
        return false;
    guid.Data1 = static_cast<uint32_t>(data1);
    guid.Data2 = static_cast<uint16_t>(data2);
    guid.Data3 = static_cast<uint16_t>(data3);
    guid.Data4[0] = static_cast<uint8_t>(clock >> 8);
    guid.Data4[1] = static_cast<uint8_t>(clock);
    // The 48-bit node goes in highest byte first: shift 40 fills Data4[2], shift 0 fills Data4[7].
    for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<uint8_t>(node >> (8 * (5 - i)));
    return true;
}

}  // namespace tolk
