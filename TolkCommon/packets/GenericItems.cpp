/*
 * Encodes and decodes generic items, each made of floats and integer-text pairs, on an HStream.
 * MoveHeader and MoveItemHead serve both directions, so each layout is written down once; the
 * encoders and decoders around them add the counts, values and checks. Callers compute the length
 * fields and pass them in, while decoding reads and drops them and relies on the counts and the
 * bytes left. Errors are thrown partway through, so the stream may already have moved by then.
 */
#include "TolkCommon/packets/GenericItems.h"

#include <stdexcept>

#include "Platform/text/Utf.h"

namespace generic {
namespace {

// Version, length, identifier and the two count bytes: 1 + 2 + 2 + 1 + 1.
constexpr uint16_t kFixedItemBytesV0 = 7;
constexpr uint64_t kSmallestPairBytes = 4;  // the integer and an empty text
constexpr uint64_t kFloatBytes = 4;

uint8_t ByteCount(size_t count) {
    // Refused rather than narrowed: 256 would travel as 0 and the receiver would misread what
    // follows.
    if (count > kMostInAByte) throw std::invalid_argument("Invalid Parameters");
    return static_cast<uint8_t>(count);
}

void EncodeFloats(HStream& stream, const GenericCommand& item) {
    for (float value : item.m_Floats) stream += value;
}

void EncodePairs(HStream& stream, const GenericCommand& item) {
    // The texts set the number of pairs. Integers beyond the last text are not sent, but a text
    // without its integer is an error.
    if (item.m_Ints.size() < item.m_Strings.size())
        throw std::invalid_argument("Invalid Parameters");
    for (size_t k = 0; k < item.m_Strings.size(); ++k) {
        // Only the low 16 bits travel: -1 goes out as 65535, and DecodeValues would return it as
        // 65535.
        auto value = static_cast<uint16_t>(item.m_Ints[k]);
        std::string text = RequestText(item.m_Strings[k]);
        stream += value;
        stream.EncodeDecodeString(text.data(), static_cast<unsigned int>(text.size()));
    }
}

// A header, in the stream's direction.
void MoveHeader(HStream& stream, uint16_t& length, Header& header) {
    stream += header.version;
    stream += length;
    stream += header.itemCount;
}

// The start of an item, in the stream's direction.
void MoveItemHead(HStream& stream, uint16_t& length, ItemHead& head) {
    stream += head.version;
    stream += length;
    stream += head.id;
    stream += head.byte1;
    stream += head.byte2;
}

}  // namespace

std::string DecodeText(HStream& stream) {
    uint16_t length = 0;
    stream += length;
    // Checked before the string is allocated, so a false length cannot ask for more than the
    // payload still holds.
    if (length > stream.BytesLeft()) throw GenericReplyError("Reply ends inside a text.");
    std::string text(length, '\0');
    stream.SerializeRawData(reinterpret_cast<unsigned char*>(text.data()), length);
    ThrowIfTruncated(stream);
    // The cut comes after all announced bytes were read, so the next field starts in the right
    // place. Five bytes holding "ab", a NUL and "cd" give "ab" and move the cursor by five.
    return text.substr(0, text.find('\0'));
}

void ThrowIfTruncated(const HStream& stream) {
    if (stream.Failed()) throw GenericReplyError("Reply ends inside its data.");
}

std::string RequestText(const std::string& text) {
    return std::string(tolk::TruncateUtf8(text.c_str(), kMostRequestTextBytes));
}

uint16_t ItemLengthV0(const GenericCommand& item, bool withPairs) {
    size_t length = kFixedItemBytesV0 + kFloatBytes * item.m_Floats.size();
    if (withPairs) {
        // Measures the text after RequestText, as EncodePairs sends it; counting the uncut text
        // would make the length disagree with the bytes. Two floats and one pair with "abc" give 7
        // + 8 + 4 + 3 = 22.
        for (const std::string& text : item.m_Strings)
            length += kSmallestPairBytes + RequestText(text).size();
    }
    // Fits in 16 bits for what EncodeItemV0 accepts: 255 floats and 255 pairs with full texts come
    // to 7 + 1020 + 34425 = 35452.
    return static_cast<uint16_t>(length);
}

void EncodeHeader(HStream& stream, uint8_t version, uint16_t length, size_t itemCount) {
    Header header{version, ByteCount(itemCount)};
    MoveHeader(stream, length, header);
}

void EncodeItemV0(HStream& stream, uint16_t length, const GenericCommand& item, bool withPairs) {
    // Built before anything is moved, so a count that is too large throws before any byte of this
    // item is written.
    ItemHead head{kVersion0, item.m_wId, ByteCount(item.m_Floats.size()),
                  withPairs ? ByteCount(item.m_Strings.size()) : uint8_t{0}};
    MoveItemHead(stream, length, head);
    EncodeFloats(stream, item);
    if (withPairs) EncodePairs(stream, item);
}

void EncodeItemV2(HStream& stream, uint16_t length, const GenericCommand& item) {
    auto floatCount = static_cast<uint32_t>(item.m_Floats.size());
    auto pairCount = static_cast<uint32_t>(item.m_Strings.size());
    // The two byte counts stay 0 because the real counts follow as 32-bit words; DecodeItemV2
    // rejects an item where they are not 0.
    ItemHead head{kVersion2, item.m_wId, 0, 0};
    MoveItemHead(stream, length, head);
    stream += floatCount;
    stream += pairCount;
    EncodeFloats(stream, item);
    EncodePairs(stream, item);
}

Header DecodeHeader(HStream& stream) {
    Header header;
    uint16_t length = 0;
    MoveHeader(stream, length, header);
    ThrowIfTruncated(stream);
    return header;
}

ItemHead DecodeItemHead(HStream& stream) {
    ItemHead head;
    uint16_t length = 0;
    MoveItemHead(stream, length, head);
    ThrowIfTruncated(stream);
    return head;
}

void DecodeCounts32(HStream& stream, uint32_t& floatCount, uint32_t& pairCount) {
    stream += floatCount;
    stream += pairCount;
    ThrowIfTruncated(stream);
}

void DecodeValues(HStream& stream, uint32_t floatCount, uint32_t pairCount, GenericCommand& item) {
    // The constants are 64-bit, so the products cannot wrap; in 32 bits, 0x40000000 floats would
    // need 0 bytes and pass. This is a lower bound that takes every text as empty: 2 floats and 3
    // pairs need at least 20 bytes. Longer texts are checked one by one in DecodeText.
    if (kFloatBytes * floatCount + kSmallestPairBytes * pairCount > stream.BytesLeft())
        throw GenericReplyError("Reply announces more values than it holds.");
    for (uint32_t i = 0; i < floatCount; ++i) {
        float value = 0;
        stream += value;
        item.m_Floats.push_back(value);
    }
    for (uint32_t k = 0; k < pairCount; ++k) {
        uint16_t value = 0;
        stream += value;
        // Widened without a sign, so decoded integers lie between 0 and 65535.
        item.m_Ints.push_back(value);
        item.m_Strings.push_back(DecodeText(stream));
    }
    ThrowIfTruncated(stream);
}

GenericCommand DecodeItemV0(HStream& stream) {
    ItemHead head = DecodeItemHead(stream);
    GenericCommand item;
    item.m_wId = head.id;
    DecodeValues(stream, head.byte1, head.byte2, item);
    return item;
}

GenericCommand DecodeItemV2(HStream& stream) {
    ItemHead head = DecodeItemHead(stream);
    // Must come before the counts are read: in a version-0 item the values start right after the
    // head, and their bytes would be taken for counts.
    if (head.version != kVersion2)
        throw GenericReplyError("Invalid result version. Expecting version 2.");
    if (head.byte1 != 0 || head.byte2 != 0)
        throw GenericReplyError(
            "Invalid result returned. Generic Data contains version 0 or 1 components.");
    uint32_t floatCount = 0;
    uint32_t pairCount = 0;
    DecodeCounts32(stream, floatCount, pairCount);
    GenericCommand item;
    item.m_wId = head.id;
    DecodeValues(stream, floatCount, pairCount, item);
    return item;
}

}  // namespace generic
