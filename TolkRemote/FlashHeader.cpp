/*
 * Carries an identity record through a packet with one field list for both directions, so encoding
 * and decoding keep the same order.
 */
#include "TolkRemote/FlashHeader.h"

#include <cstring>

namespace {

// The length is bounded by the field, so a text without a NUL is not read past it. The cast
// matters where char is signed: 0xE9 would be negative there and pass as below 0x80.
bool IsValidText(const char* text) {
    size_t length = strnlen(text, FlashHeader::kTextSize);
    return length >= 1 && static_cast<unsigned char>(text[0]) < 0x80;
}

}  // namespace

FlashHeaderPacket::FlashHeaderPacket(int decoding) {
    SetDecoding(decoding);
    AttachOwnBuffer();
    SetCapacity(kCapacity);
}

void MoveFlashHeader(Stream& stream, FlashHeader& header) {
    stream += header.word1;
    stream += header.word2;
    stream += header.name;
    stream += header.version;
    stream += header.serialNumber;
    stream += header.modelId;
    stream += header.word7;
    stream += header.word8;
    stream += header.word9;
    stream += header.word10;
    stream += header.flag;
}

void FlashHeaderPacket::EncodeDecode() {
    MoveFlashHeader(m_stream, m_header);
}

bool FlashHeaderPacket::IsValid() const {
    const FlashHeader& h = m_header;
    // A record still at its defaults fails here, because its texts are empty.
    return IsValidText(h.name) && IsValidText(h.version) && IsValidText(h.serialNumber) &&
           h.modelId < 65536 && h.word7 < 65536 && h.word9 >= h.word8 && h.flag <= 1;
}
