/*
 * Turns the values of a call into little-endian bytes and back, with writer and reader as mirror
 * images. Apart from a VARIANT's type the bytes do not say what they hold, so both sides must name
 * the same types in the same order. The reader gets its bytes through Take, which shortens the
 * view of what is left. The writer refuses nothing itself, so BeyondBounds has to be asked once
 * the values are written and before they are sent.
 */
#include "Platform/rpc/Wire.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "Platform/rpc/Frames.h"
#include "Platform/text/Format.h"

namespace tolk::rpc {

namespace {

// Works from the last byte down, so the first byte ends up lowest: the bytes 34 12 give 0x12, then
// 0x1234. An empty view, which a failed Take returns, gives 0. The cast keeps a char of 0x80 or
// more from being sign-extended over the higher bits.
uint64_t LittleEndian(std::string_view bytes) {
    uint64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[i]);
    return value;
}

}  // namespace

bool VariantCrosses(VARTYPE type) {
    switch (type) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BOOL:
        case VT_BSTR:
            return true;
        default:
            return false;
    }
}

void WireWriter::UInt16(uint16_t value) {
    for (int i = 0; i < 2; ++i) UInt8(static_cast<uint8_t>(value >> (8 * i)));
}

void WireWriter::UInt32(uint32_t value) {
    for (int i = 0; i < 4; ++i) UInt8(static_cast<uint8_t>(value >> (8 * i)));
}

void WireWriter::UInt64(uint64_t value) {
    for (int i = 0; i < 8; ++i) UInt8(static_cast<uint8_t>(value >> (8 * i)));
}

void WireWriter::Float(float value) {
    UInt32(std::bit_cast<uint32_t>(value));
}

void WireWriter::Guid(const GUID& guid) {
    UInt32(guid.Data1);
    UInt16(guid.Data2);
    UInt16(guid.Data3);
    for (uint8_t byte : guid.Data4) UInt8(byte);
}

void WireWriter::Bstr(BSTR text) {
    Bool(text != nullptr);
    if (!text) return;
    const std::u16string_view units = BstrView(text);
    Count(units.size());
    for (char16_t unit : units) UInt16(static_cast<uint16_t>(unit));
}

void WireWriter::Text(std::string_view bytes) {
    Count(bytes.size());
    m_bytes.append(bytes);
}

void WireWriter::Count(size_t count) {
    // The true size is kept here because the field on the wire has only 32 bits. A larger count is
    // clamped there instead of wrapping round to a small one that would look valid, and
    // BeyondBounds still sees the real number.
    m_largestCount = std::max(m_largestCount, count);
    UInt32(static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX)));
}

std::string BeyondBounds(const WireWriter& values) {
    if (values.LargestCount() > kMaxCount) {
        return Format("a value of %zu elements passes the bound of %u", values.LargestCount(),
                      kMaxCount);
    }
    // The head shares the frame's limit, so the values may fill exactly what it leaves and no
    // more.
    if (values.Bytes().size() > kMaxFrame - kFrameHead) {
        return Format("values of %zu bytes pass the bound of %u", values.Bytes().size(),
                      kMaxFrame - kFrameHead);
    }
    return {};
}

void WireWriter::Variant(const VARIANT& value) {
    // The type is replaced before it is written, so that type and value agree: the reader would
    // fail on a type that does not cross.
    const VARTYPE type = VariantCrosses(value.vt) ? value.vt : VT_EMPTY;
    UInt16(type);
    switch (type) {
        case VT_I2:
            UInt16(static_cast<uint16_t>(value.iVal));
            break;
        case VT_I4:
            Int32(value.lVal);
            break;
        case VT_R4:
            Float(value.fltVal);
            break;
        case VT_R8:
            UInt64(std::bit_cast<uint64_t>(value.dblVal));
            break;
        case VT_BOOL:
            Bool(value.boolVal != VARIANT_FALSE);
            break;
        case VT_BSTR:
            Bstr(value.bstrVal);
            break;
        default:
            break;
    }
}

void WireWriter::Presence(std::initializer_list<const void*> outPointers) {
    uint32_t bits = 0;
    unsigned index = 0;
    for (const void* pointer : outPointers) {
        // Bits go by position, nulls included: for {p, null, q} the word is 101 in binary, or 5. A
        // shift by 32 or more would be undefined, so later pointers leave no bit.
        if (pointer && index < 32) bits |= 1u << index;
        ++index;
    }
    UInt32(bits);
}

std::string_view WireReader::Take(size_t n) {
    // A short read takes no part of its value: with 3 bytes left, a UInt32 fails and Fail drops
    // those 3 as well.
    if (!m_ok || m_bytes.size() < n) {
        Fail();
        return {};
    }
    std::string_view taken = m_bytes.substr(0, n);
    m_bytes.remove_prefix(n);
    return taken;
}

uint8_t WireReader::UInt8() {
    return static_cast<uint8_t>(LittleEndian(Take(1)));
}

bool WireReader::Bool() {
    const uint8_t value = UInt8();
    if (value > 1) Fail();
    return value == 1;
}

uint16_t WireReader::UInt16() {
    return static_cast<uint16_t>(LittleEndian(Take(2)));
}

uint32_t WireReader::UInt32() {
    return static_cast<uint32_t>(LittleEndian(Take(4)));
}

uint64_t WireReader::UInt64() {
    return LittleEndian(Take(8));
}

float WireReader::Float() {
    return std::bit_cast<float>(UInt32());
}

GUID WireReader::Guid() {
    GUID guid{};
    guid.Data1 = UInt32();
    guid.Data2 = UInt16();
    guid.Data3 = UInt16();
    for (uint8_t& byte : guid.Data4) byte = UInt8();
    // A GUID cut short would mix real fields with zeros, so none of it is returned.
    return m_ok ? guid : GUID{};
}

BSTR WireReader::Bstr() {
    if (!Bool()) return nullptr;
    // Each unit takes two bytes, so with 10 bytes left a length of 6 fails here, before any string
    // is allocated for it.
    const uint32_t length = Count(2);
    const std::string_view bytes = Take(size_t{length} * 2);
    if (!m_ok) return nullptr;
    BSTR text = SysAllocStringLen(nullptr, length);
    if (!text) {
        // Failing the reader keeps a lack of memory from passing for a null string.
        Fail();
        return nullptr;
    }
    for (uint32_t i = 0; i < length; ++i)
        text[i] = static_cast<char16_t>(LittleEndian(bytes.substr(2 * i, 2)));
    return text;
}

std::string WireReader::Text() {
    const uint32_t length = Count(1);
    return std::string(Take(length));
}

VARIANT WireReader::Variant() {
    VARIANT value;
    VariantInit(&value);
    const VARTYPE type = UInt16();
    if (!VariantCrosses(type)) {
        Fail();
        return value;
    }
    switch (type) {
        case VT_I2:
            value.iVal = static_cast<SHORT>(UInt16());
            break;
        case VT_I4:
            value.lVal = Int32();
            break;
        case VT_R4:
            value.fltVal = Float();
            break;
        case VT_R8:
            value.dblVal = std::bit_cast<double>(UInt64());
            break;
        case VT_BOOL:
            value.boolVal = Bool() ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_BSTR:
            value.bstrVal = Bstr();
            break;
        default:
            break;
    }
    // Set last and only on success, so a value that failed part way stays VT_EMPTY and holds
    // nothing for the caller to free.
    if (m_ok) value.vt = type;
    return value;
}

std::string_view WireReader::Rest() {
    return Take(m_bytes.size());
}

uint32_t WireReader::Count(size_t minBytes) {
    const uint32_t count = UInt32();
    // Dividing the bytes left avoids a product that could overflow; a minBytes of 0 leaves
    // kMaxCount as the only bound.
    if (count > kMaxCount || (minBytes > 0 && count > m_bytes.size() / minBytes)) {
        Fail();
        return 0;
    }
    return count;
}

}  // namespace tolk::rpc
