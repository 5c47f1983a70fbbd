/*
 * Moves typed values between caller variables and one little-endian packet buffer, in whichever
 * direction the stream is set to. Each field operation asks Reserve for room, touches the buffer
 * at the cursor, and then calls Advance, which moves cursor and byte count together. To build a
 * packet, the fields are moved first and CompletePacket then frames them by the byte count. To
 * read one, the transport fills the buffer, InterpretPacket rewinds the cursor, and the same field
 * calls copy the values out.
 */
#include "TolkCommon/packets/HStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "Platform/text/Utf.h"

namespace {

// As the lower bound of the capacity, this keeps the unsigned subtractions of kChecksumBytes and
// kFrameBytes from m_packetLimit from wrapping.
constexpr unsigned int kMinimumCapacity = 6;
constexpr unsigned int kMaxPacketLength = 0xFFFF;

// Picks the unsigned integer as wide as a value, so that floats and signed numbers can be shifted
// bytewise. The general template has no body, so a field of another size does not compile.
template <size_t Size>
struct BitsOf;
template <>
struct BitsOf<1> {
    using Type = uint8_t;
};
template <>
struct BitsOf<2> {
    using Type = uint16_t;
};
template <>
struct BitsOf<4> {
    using Type = uint32_t;
};

void PutWord(unsigned char* at, unsigned int word) {
    at[0] = static_cast<unsigned char>(word);
    at[1] = static_cast<unsigned char>(word >> 8);
}

unsigned int GetWord(const unsigned char* at) {
    return at[0] | (static_cast<unsigned int>(at[1]) << 8);
}

}  // namespace

// A negative size becomes 0 before the cast, which would otherwise make it huge: -1 gives a
// capacity of 6. A size of 100000 keeps that capacity but a packet limit of 65535. m_packetLimit
// reads m_capacity and so must stay declared after it.
HStream::HStream(bool encoding, int size)
    : m_capacity(std::max(static_cast<unsigned int>(std::max(size, 0)), kMinimumCapacity)),
      m_packetLimit(std::min(m_capacity, kMaxPacketLength)),
      m_encoding(encoding) {
    m_buffer = std::make_unique<unsigned char[]>(m_capacity);  // zero-filled
}

HStream::~HStream() = default;

int HStream::GetErrorCode() const {
    return static_cast<int>(GetWord(m_buffer.get()));
}

void HStream::CompletePacket(unsigned int command) {
    unsigned char* packet = m_buffer.get();
    unsigned int length = static_cast<unsigned int>(m_byteCount) + kFrameBytes;
    PutWord(packet, command & 0xFFFF);
    PutWord(packet + 2, length);
    unsigned int sum = 0;
    // The sum covers the header, so both words must be written before it. Command 17 without
    // payload gives 11 00 06 00, sum 23, stored as 17 00.
    for (unsigned int i = 0; i < length - kChecksumBytes; ++i) sum += packet[i];
    PutWord(packet + length - kChecksumBytes, sum & 0xFFFF);
    m_blockCommand = true;
}

void HStream::CompletePacket(const unsigned char* text, bool responseExpected) {
    const char* chars = reinterpret_cast<const char*>(text);
    size_t length = chars ? strnlen(chars, m_packetLimit) : 0;
    // With a limit of 8192 the longest accepted text has 8185 bytes: 8185 + 1 + 6 = 8192.
    if (length + 1 + kFrameBytes > m_packetLimit) {
        Fail();
        length = 0;
    }
    if (length > 0) std::memcpy(m_buffer.get(), chars, length);
    m_buffer[length] = 0;
    m_byteCount = static_cast<int>(length + 1);
    m_blockCommand = false;
    m_responseExpected = responseExpected;
}

void HStream::InterpretPacket(unsigned int bytesReceived) {
    // Clamped because PayloadEnd takes m_received as a bound for reads.
    m_received = std::min(bytesReceived, m_capacity);
    // This word only feeds HasEncodedData; how far fields can be read follows from m_received.
    m_packetLength = static_cast<int>(GetWord(m_buffer.get() + 2));
    m_byteCount = 0;
    m_cursor = kHeaderBytes;
    m_failed = false;
}

void HStream::Reset() {
    // The count must be zero before CompletePacket, which places the checksum by it. The direction
    // is left as it was.
    m_byteCount = 0;
    CompletePacket(0);
    m_cursor = kHeaderBytes;
    m_received = 0;
    m_failed = false;
}

void HStream::convert32(const void* source, void* destination) {
    std::memcpy(destination, source, 4);
}

void HStream::convert16(const void* source, void* destination) {
    std::memcpy(destination, source, 2);
}

size_t HStream::PayloadEnd() const {
    size_t end = m_packetLimit - kChecksumBytes;
    // When 20 bytes arrive in a buffer of 8192, the end is 20, so the two checksum bytes count as
    // readable too.
    return m_encoding ? end : std::min<size_t>(end, m_received);
}

unsigned int HStream::BytesLeft() const {
    const size_t payloadLimit = m_packetLimit - kFrameBytes;
    const size_t moved = static_cast<size_t>(std::max(m_byteCount, 0));
    const size_t end = PayloadEnd();
    // These tests come before the unsigned subtractions, which would wrap if, say, only 3 bytes
    // arrived and the cursor stands at 4.
    if (m_failed || m_cursor >= end || moved >= payloadLimit) return 0;
    return static_cast<unsigned int>(std::min(end - m_cursor, payloadLimit - moved));
}

bool HStream::Reserve(unsigned int length) {
    size_t payloadLimit = m_packetLimit - kFrameBytes;
    // Both limits are needed, since a text command sets the byte count without moving the cursor.
    if (m_failed || size_t{m_cursor} + length > PayloadEnd() ||
        static_cast<size_t>(m_byteCount) + length > payloadLimit) {
        Fail();
        return false;
    }
    return true;
}

void HStream::Advance(unsigned int length) {
    m_cursor += length;
    m_byteCount += static_cast<int>(length);
}

template <typename T>
HStream& HStream::MoveValue(T& value) {
    using Bits = typename BitsOf<sizeof(T)>::Type;
    if (!Reserve(sizeof(T))) {
        // A failed encode leaves the caller's value alone.
        if (!m_encoding) value = T{};
        return *this;
    }
    unsigned char* at = m_buffer.get() + m_cursor;
    if (m_encoding) {
        auto bits = std::bit_cast<Bits>(value);
        // The lowest byte goes first whatever the host's byte order: 0x1234 is written as 34 12.
        for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
    } else {
        Bits bits = 0;
        // The byte is widened to Bits first, so that the shift by 24 of a 32-bit value is done
        // unsigned.
        for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(Bits{at[i]} << (8 * i));
        value = std::bit_cast<T>(bits);
    }
    Advance(sizeof(T));
    return *this;
}

HStream& HStream::operator+=(float& value) {
    return MoveValue(value);
}
HStream& HStream::operator+=(int32_t& value) {
    return MoveValue(value);
}
HStream& HStream::operator+=(uint32_t& value) {
    return MoveValue(value);
}
HStream& HStream::operator+=(int16_t& value) {
    return MoveValue(value);
}
HStream& HStream::operator+=(uint16_t& value) {
    return MoveValue(value);
}
HStream& HStream::operator+=(uint8_t& value) {
    return MoveValue(value);
}

HStream& HStream::EncodeDecodeString(char* text, unsigned int maxLength) {
    if (m_encoding) {
        auto length = static_cast<unsigned int>(
            text ? strnlen(text, std::min(maxLength, kMaxPacketLength)) : 0);
        // Count and text are reserved together, so a text that does not fit leaves no lone count
        // in the buffer.
        if (!Reserve(2 + length)) return *this;
        PutWord(m_buffer.get() + m_cursor, length);
        if (length > 0) std::memcpy(m_buffer.get() + m_cursor + 2, text, length);
        Advance(2 + length);
        return *this;
    }
    // Emptied first, so that both failure exits below leave an empty text.
    if (text) text[0] = '\0';
    if (!Reserve(2)) return *this;
    unsigned int length = GetWord(m_buffer.get() + m_cursor);
    Advance(2);
    if (!Reserve(length)) return *this;
    if (text) {
        std::string_view received(reinterpret_cast<const char*>(m_buffer.get() + m_cursor), length);
        std::string_view kept = tolk::TruncateUtf8(received, maxLength);
        if (!kept.empty()) std::memcpy(text, kept.data(), kept.size());
        text[kept.size()] = '\0';
    }
    // Moves by the count received, not by what was kept, so the next field starts in the right
    // place: a text of 10 bytes cut to 4 still moves the cursor by 10.
    Advance(length);
    return *this;
}

HStream& HStream::SerializeRawData(unsigned char* data, unsigned int length) {
    if (!Reserve(length)) {
        if (!m_encoding && data && length > 0) std::memset(data, 0, length);
        return *this;
    }
    // A length of 0 succeeds without touching data; any other length needs a valid pointer.
    if (length > 0) {
        unsigned char* at = m_buffer.get() + m_cursor;
        if (m_encoding) {
            std::memcpy(at, data, length);
        } else {
            std::memcpy(data, at, length);
        }
    }
    Advance(length);
    return *this;
}
