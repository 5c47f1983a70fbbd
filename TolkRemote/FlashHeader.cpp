#include "TolkRemote/FlashHeader.h"

#include <cstring>

namespace {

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

void FlashHeaderPacket::EncodeDecode() {
    m_stream += m_header.word1;
    m_stream += m_header.word2;
    m_stream += m_header.name;
    m_stream += m_header.version;
    m_stream += m_header.serialNumber;
    m_stream += m_header.modelId;
    m_stream += m_header.word7;
    m_stream += m_header.word8;
    m_stream += m_header.word9;
    m_stream += m_header.word10;
    m_stream += m_header.flag;
}

bool FlashHeaderPacket::IsValid() const {
    const FlashHeader& h = m_header;
    return IsValidText(h.name) && IsValidText(h.version) && IsValidText(h.serialNumber) &&
           h.modelId < 65536 && h.word7 < 65536 && h.word9 >= h.word8 && h.flag <= 1;
}
