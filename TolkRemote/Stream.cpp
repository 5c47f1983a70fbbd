/*
 * Moves packet fields between variables and a buffer at a cursor, in the direction the Stream is
 * set to. Field operators go through MoveField, which asks Fits before it copies, and then
 * advances cursor and byte count together. Three limits work side by side: m_capacity bounds the
 * payload count, m_bufferSize bounds the memory, and m_dataEnd marks where real data stops.
 * CompletePacket comes after the last field, because it derives length and checksum position from
 * the byte count.
 */
#include "TolkRemote/Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "Platform/text/Utf.h"

static_assert(sizeof(float) == 4);
static_assert(std::endian::native == std::endian::little,
              "packets are little-endian and fields are copied in memory order");

namespace {
constexpr size_t kChecksumBytes = 2;
}

Stream::Stream() {
    UseOwnArea();
}

Stream::Stream(int direction, void* buffer, size_t bufferSize, unsigned int byteCount)
    : m_direction(direction),
      m_capacity(kDefaultCapacity),
      m_byteCount(static_cast<int>(byteCount)) {
    if (buffer == nullptr) {
        UseOwnArea();
        m_byteCount = static_cast<int>(byteCount);
        return;
    }
    SetBuffer(buffer, bufferSize);
    // SetBuffer clears m_dataEnd, so this must follow it. A byteCount of 600 with a 512-byte
    // buffer gives 512, while m_byteCount stays 600.
    m_dataEnd = std::min<size_t>(byteCount, bufferSize);
}

void Stream::UseOwnArea() {
    m_ownArea.fill(0);
    m_buffer = m_ownArea.data();
    m_bufferSize = m_ownArea.size();
    // With this area no field fits: even one byte needs 4 + 1 + 2 = 7 of the 6 bytes. A later
    // SetBuffer leaves this capacity in force until SetCapacity or an assignment raises it.
    m_capacity = kFrameOverhead;
    m_cursor = kHeaderBytes;
    m_dataEnd = 0;
}

void Stream::SetBuffer(void* buffer, size_t bufferSize) {
    if (buffer == nullptr) {
        UseOwnArea();
        return;
    }
    m_buffer = static_cast<unsigned char*>(buffer);
    m_bufferSize = bufferSize;
    m_cursor = kHeaderBytes;
    m_dataEnd = 0;
}

Stream& Stream::operator=(const Stream& source) {
    if (this == &source) return *this;
    m_direction = source.m_direction;
    m_capacity = source.m_capacity;
    m_overflow = source.m_overflow;
    m_byteCount = source.m_byteCount;
    size_t wanted = static_cast<size_t>(std::max(source.m_byteCount, 0));
    // The target keeps its own buffer, so the smallest of the three sizes wins: 600 received bytes
    // assigned to a 512-byte buffer copy 512. The cut sets no overflow flag, and the byte count
    // still says 600.
    size_t copied = std::min({wanted, source.m_dataEnd, m_bufferSize});
    std::memmove(m_buffer, source.m_buffer, copied);
    m_dataEnd = copied;
    m_cursor = source.m_cursor;
    return *this;
}

// The flag is sticky: a later field that fits does not clear it, and neither does Reset. In a
// 512-byte buffer the first field can take at most 506 bytes, as 4 + 506 + 2 = 512.
bool Stream::Fits(size_t n) {
    // The checksum always follows the payload, so no field reaches the
    // buffer's last two bytes.
    bool fits = static_cast<size_t>(std::max(m_byteCount, 0)) + n <=
                    static_cast<size_t>(std::max(m_capacity, 0)) &&
                m_cursor + n + kChecksumBytes <= m_bufferSize;
    if (!fits) m_overflow = 1;
    return fits;
}

void Stream::ReadBytes(size_t offset, void* to, size_t n) const {
    if (n == 0) return;  // `to` may then be null
    auto* out = static_cast<unsigned char*>(to);
    // The offset is compared first because the unsigned subtraction would wrap. With the data end
    // at 10, reading 4 bytes from offset 8 copies 2 and zeroes 2.
    size_t present = offset < m_dataEnd ? std::min(n, m_dataEnd - offset) : 0;
    if (present > 0) std::memcpy(out, m_buffer + offset, present);
    std::memset(out + present, 0, n - present);
}

// Does no bounds check of its own: PutBytes relies on Fits, and CompletePacket on its test of the
// total.
void Stream::WriteBytes(size_t offset, const void* from, size_t n) {
    if (n == 0) return;  // `from` may then be null (an empty text)
    std::memcpy(m_buffer + offset, from, n);
    m_dataEnd = std::max(m_dataEnd, offset + n);
}

bool Stream::PutBytes(const void* from, size_t n) {
    if (!Fits(n)) return false;
    WriteBytes(m_cursor, from, n);
    m_cursor += n;
    m_byteCount += static_cast<int>(n);
    return true;
}

bool Stream::MoveField(void* value, size_t n) {
    if (IsEncoding()) return PutBytes(value, n);
    if (!Fits(n)) return false;
    ReadBytes(m_cursor, value, n);
    m_cursor += n;
    m_byteCount += static_cast<int>(n);
    return true;
}

Stream& Stream::StrOperator(char* text, size_t size) {
    if (IsEncoding()) {
        size_t length = text == nullptr ? 0 : strnlen(text, size);
        size_t counted = length + 1;  // the NUL travels too
        // The whole field is tested at once, so none of the three writes below can fail and leave
        // half a text. "abc" counts 4 with its NUL and needs 6 bytes.
        if (counted > std::numeric_limits<uint16_t>::max() || !Fits(sizeof(uint16_t) + counted)) {
            m_overflow = 1;
            return *this;
        }
        auto lengthWord = static_cast<uint16_t>(counted);
        const unsigned char nul = 0;
        PutBytes(&lengthWord, sizeof lengthWord);
        PutBytes(text, length);
        PutBytes(&nul, 1);
        return *this;
    }

    uint16_t counted = 0;
    if (!MoveField(&counted, sizeof counted)) return *this;
    if (text != nullptr && size > 0) text[0] = '\0';
    // A length word missing from the data reads as 0 and means an empty text, although the cursor
    // may already be past the data end. After a refusal the cursor still advances, so later fields
    // find zeros or fail in Fits.
    if (counted > 0 && m_cursor + counted > m_dataEnd) {
        // The text runs past the bytes received: nothing of it is kept.
        m_overflow = 1;
    } else if (text != nullptr && size > 0) {
        size_t limit = size - 1;
        // The count includes the NUL, hence the + 1: with a maximum of 20, a count of 21 is a text
        // of exactly 20 and needs no cut.
        if (m_maxStringSize > 0 && counted > static_cast<size_t>(m_maxStringSize) + 1) {
            limit = std::min(limit, static_cast<size_t>(m_maxStringSize));
        }
        std::string_view received(reinterpret_cast<const char*>(m_buffer + m_cursor), counted);
        std::string_view kept = tolk::TruncateUtf8(received, limit);
        ReadBytes(m_cursor, text, kept.size());
        text[kept.size()] = '\0';
    }
    // The next field follows the whole text, however much of it was kept.
    m_cursor += counted;
    m_byteCount += counted;
    return *this;
}

// Decoding adds no NUL, and a count that does not fit leaves `data` unchanged.
Stream& Stream::StrNOperator(char* data, unsigned short count) {
    MoveField(data, count);
    return *this;
}

Stream& Stream::operator<=(const char* text) {
    if (IsEncoding() && text != nullptr) PutBytes(text, std::strlen(text));
    return *this;
}

void Stream::CompletePacket(int command) {
    size_t payload = static_cast<size_t>(std::max(m_byteCount, 0));
    size_t total = payload + kFrameOverhead;
    if (total > m_bufferSize || total > std::numeric_limits<uint16_t>::max()) {
        m_overflow = 1;
        return;
    }
    auto commandWord = static_cast<uint16_t>(command);
    auto lengthWord = static_cast<uint16_t>(total);
    WriteBytes(0, &commandWord, sizeof commandWord);
    WriteBytes(2, &lengthWord, sizeof lengthWord);
    uint16_t checksum = 0;
    // The sum covers the header, so both words must be written first. A 10-byte payload gives
    // length 16, sums bytes 0 to 13 and puts the checksum at 14. The sum wraps at 16 bits.
    for (size_t i = 0; i < payload + kHeaderBytes; ++i) {
        checksum = static_cast<uint16_t>(checksum + m_buffer[i]);
    }
    WriteBytes(payload + kHeaderBytes, &checksum, sizeof checksum);
}

// Rewinds to the first field but keeps the bytes, the data end and the overflow flag. A reply's
// byte count starts as its full size, which Fits would otherwise charge against the capacity.
void Stream::Reset() {
    m_byteCount = 0;
    m_cursor = kHeaderBytes;
}

uint16_t Stream::GetCommand() const {
    uint16_t command = 0;
    if (m_bufferSize >= sizeof command) ReadBytes(0, &command, sizeof command);
    return command;
}

void Stream::convert16(const void* from, void* to) {
    std::memcpy(to, from, 2);
}

void Stream::convert32(const void* from, void* to) {
    std::memcpy(to, from, 4);
}
