/*
 * Builds a channel's binary header by running WriteHeader twice: first with a writer that only
 * counts, then, once the total has passed the limits, into the caller's buffer. The length is the
 * header's first field, so it must be known before the second pass. Both passes read the live
 * fields, which must not change in between.
 */
#include "TolkCommon/packets/PeriodicDataChannel.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kMaxLabelUnits = 100;  // a header label's longest text

// Appends little-endian fields to a buffer; without a buffer it only counts,
// so that the length of a header is known before any byte is written.
class HeaderWriter {
public:
    explicit HeaderWriter(unsigned char* buffer) : m_buffer(buffer) {}

    size_t Length() const { return m_length; }

    void Byte(uint8_t value) { Raw(&value, 1); }
    void Word(uint16_t value) {
        const uint8_t bytes[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        Raw(bytes, sizeof bytes);
    }
    // The low half goes first: 1.0f (0x3F800000) becomes the bytes 00 00 80 3F.
    void Float(float value) {
        auto bits = std::bit_cast<uint32_t>(value);
        Word(static_cast<uint16_t>(bits));
        Word(static_cast<uint16_t>(bits >> 16));
    }
    // Stops at the first zero or at the smaller limit and adds the terminator itself, so an array
    // filled to its last unit still ends in zero.
    void Label(const char16_t* label, size_t units) {
        for (size_t i = 0; i < units && i < kMaxLabelUnits && label[i] != 0; ++i) Word(label[i]);
        Word(0);
    }
    void Raw(const void* data, size_t length) {
        if (m_buffer && length > 0) std::memcpy(m_buffer + m_length, data, length);
        m_length += length;
    }

private:
    unsigned char* m_buffer;
    size_t m_length = 0;
};

void WriteHeader(const PeriodicDataChannel& c, uint16_t length, HeaderWriter& out) {
    constexpr size_t kUnits = PeriodicDataChannel::kLabelUnits;
    out.Word(length);
    out.Byte(c.m_byDataType);
    out.Byte(c.m_byHeaderByte);
    if (c.m_byDataType == InstrData2DSampled) {
        out.Byte(c.m_bSamplingRateSet);
        out.Float(c.m_fSamplingRate);
    }
    out.Float(c.m_fXMin);
    out.Float(c.m_fXMax);
    out.Label(c.m_szLabel1, kUnits);
    out.Label(c.m_szLabel2, kUnits);
    if (c.m_byDataType == InstrData3DLimits) {
        out.Float(c.m_fZMin);
        out.Float(c.m_fZMax);
        out.Label(c.m_szLabel3, kUnits);
    }
    if (c.m_byDataType == InstrData3DSampled) {
        // If the vector's size differs from m_wZCount, the byte is 0 and no values follow, yet the
        // count is still written; a reader must go by the byte.
        bool withValues = c.m_bHasZValues && c.m_ZValues.size() == c.m_wZCount;
        out.Byte(withValues ? 1 : 0);
        out.Byte(c.m_byZByte);
        out.Float(c.m_fZInterval);
        out.Float(c.m_fZMin);
        out.Float(c.m_fZMax);
        out.Label(c.m_szLabel3, kUnits);
        out.Word(c.m_wZCount);
        if (withValues) {
            for (float value : c.m_ZValues) out.Float(value);
        }
    }
    // This size is in bytes, not UTF-16 units, and has no field of its own in the header.
    if (c.m_pOpaqueXml) out.Raw(c.m_pOpaqueXml, c.m_wOpaqueXmlBytes);
}

}  // namespace

PeriodicDataChannel::PeriodicDataChannel(_InstrDataType dataType, int createArg)
    : m_byDataType(static_cast<uint8_t>(dataType)), m_nCreateArg(createArg) {}

unsigned int PeriodicDataChannel::CopyHeaderToBuffer(unsigned char* buffer, size_t capacity) {
    if (!m_bUseHeader || !IsValidType() || !buffer) return 0;
    HeaderWriter counter(nullptr);
    WriteHeader(*this, 0, counter);
    size_t length = counter.Length();
    // Checked before the cast, which would wrap. Type 3 with empty labels and no XML takes 34
    // bytes plus 4 per value: 16375 values fit, 16376 do not.
    if (length > capacity || length > std::numeric_limits<uint16_t>::max()) return 0;
    HeaderWriter writer(buffer);
    WriteHeader(*this, static_cast<uint16_t>(length), writer);
    m_wHeaderBytes = static_cast<uint16_t>(length);
    m_nPointsReturned = 0;
    return static_cast<unsigned int>(length);
}
