// The wire layouts of the generic exchanges (diagnostics, test results,
// instrument parameters): items of floats and integer-text pairs. Codec only,
// no I/O. All values little-endian; a text is a 16-bit byte count and its
// bytes; an integer travels as its low 16 bits.
//
//   header          u8 version, u16 length, u8 item count
//   version-0 item  u8 0, u16 length, u16 id, u8 float count, u8 pair count,
//                   floats, pairs
//   version-2 item  u8 2, u16 length, u16 id, u8 0, u8 0, u32 float count,
//                   u32 pair count, floats, pairs
//   pair            u16 integer, text
//
// Encoding throws std::invalid_argument for what the layout cannot carry (a
// count above 255 in a byte, fewer integers than texts). Decoding throws
// GenericReplyError for a reply that contradicts itself: counts that announce
// more values than the payload holds, a payload that ends inside a value.
// Nothing is ever read beyond the bytes received.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "TolkCommon/packets/CommandData.h"
#include "TolkCommon/packets/HStream.h"

namespace generic {

inline constexpr uint8_t kVersion0 = 0;
inline constexpr uint8_t kVersion1 = 1;
inline constexpr uint8_t kVersion2 = 2;
// The most a count sent in one byte can say.
inline constexpr size_t kMostInAByte = 255;
// Texts of a request are cut to this many bytes (never inside a character).
inline constexpr size_t kMostRequestTextBytes = 131;

class GenericReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text as a request carries it: up to its first NUL, cut to 131 bytes.
std::string RequestText(const std::string& text);

// The length field of a version-0 item: 7 and 4 per float, and, when it
// carries its pairs, 4 and the bytes of the text per pair.
uint16_t ItemLengthV0(const GenericCommand& item, bool withPairs);

void EncodeHeader(HStream& stream, uint8_t version, uint16_t length, size_t itemCount);
// A version-0 item; its pairs only when `withPairs` (otherwise a pair count
// of 0 and no pairs).
void EncodeItemV0(HStream& stream, uint16_t length, const GenericCommand& item, bool withPairs);
void EncodeItemV2(HStream& stream, uint16_t length, const GenericCommand& item);

struct Header {
    uint8_t version = 0;
    uint8_t itemCount = 0;
};
Header DecodeHeader(HStream& stream);

// The start every item shares: its version, its identifier and the two bytes
// after it (the counts of a version-0 item, reserved in a version-2 item).
// The length word is skipped.
struct ItemHead {
    uint8_t version = 0;
    uint16_t id = 0;
    uint8_t byte1 = 0;
    uint8_t byte2 = 0;
};
ItemHead DecodeItemHead(HStream& stream);
// The two 32-bit counts of a version-2 item.
void DecodeCounts32(HStream& stream, uint32_t& floatCount, uint32_t& pairCount);
// `floatCount` floats and `pairCount` pairs, appended to the item's arrays.
// Throws before reading when the payload left cannot hold them.
void DecodeValues(HStream& stream, uint32_t floatCount, uint32_t pairCount, GenericCommand& item);

// A text of any length up to 65535 bytes, up to its first NUL.
std::string DecodeText(HStream& stream);
// Throws GenericReplyError once the stream has run out of bytes.
void ThrowIfTruncated(const HStream& stream);

// A whole version-0 item.
GenericCommand DecodeItemV0(HStream& stream);
// A whole version-2 item; another version or a non-zero reserved byte throws
// GenericReplyError.
GenericCommand DecodeItemV2(HStream& stream);

}  // namespace generic
