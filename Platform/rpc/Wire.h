// The values of the local-server wire: how the arguments and results of a
// remote call become bytes and back. Proxies write a call's in-arguments
// with a WireWriter and read its out-values with a WireReader; stubs do the
// opposite. A writer and a reader do no I/O.
//
// Every field has a fixed width and is little-endian: integers as 8, 32 or
// 64 bits, bool as one byte (0 or 1), float as its 32-bit pattern, a GUID as
// its 16 bytes in Data1, Data2, Data3, Data4 order. A BSTR is a presence byte
// (0 for a null string, so null and empty stay apart) and, when present, its
// length in UTF-16 units (32 bits) and the units. A text is its length
// (32 bits) and its bytes. A VARIANT is its type (16 bits) and its value as
// above (VT_BOOL as one byte, VT_R8 as its 64-bit pattern), for the types
// that cross (VariantCrosses); any other travels as VT_EMPTY. A call's out-pointers travel as one
// 32-bit word of presence bits, bit i for the i-th out-pointer, so a null out-pointer reaches the
// server as null and the reply carries values only for the present ones.
//
// Bounds: a reader never reads past its bytes; every count it decodes is at
// most kMaxCount and no larger than the bytes left can hold. The first value
// that does not fit fails the reader for good: every later read gives zero,
// null or empty, and Ok() turns false, so a decoder checks once at its end.
// A writer keeps the largest count it wrote, so that the sender of values
// that the other side could not read (BeyondBounds) fails the one call
// instead of sending them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

#include "Platform/com/Bstr.h"
#include "Platform/com/Guid.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/com/Variant.h"

namespace tolk::rpc {

// Most elements of any decoded array, string or text.
inline constexpr uint32_t kMaxCount = 1u << 20;

// Whether a VARIANT of the type crosses as itself: EMPTY, NULL, I2, I4, R4,
// R8, BOOL and BSTR (no interface, no reference).
bool VariantCrosses(VARTYPE type);

class WireWriter {
public:
    void UInt8(uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void Bool(bool value) { UInt8(value ? 1 : 0); }
    void UInt16(uint16_t value);
    void UInt32(uint32_t value);
    void Int32(int32_t value) { UInt32(static_cast<uint32_t>(value)); }
    void UInt64(uint64_t value);
    void Float(float value);
    void Guid(const GUID& guid);
    void Bstr(BSTR text);
    void Text(std::string_view bytes);
    void Variant(const VARIANT& value);
    // The element count of an array, a string or a text.
    void Count(size_t count);
    // Bytes as they are, without a length (a payload that runs to the end).
    void Raw(std::string_view bytes) { m_bytes.append(bytes); }
    // The presence bits of a call's out-pointers, in order (at most 32).
    void Presence(std::initializer_list<const void*> outPointers);

    const std::string& Bytes() const { return m_bytes; }
    std::string Take() { return std::move(m_bytes); }
    // The largest element count written.
    size_t LargestCount() const { return m_largestCount; }

private:
    std::string m_bytes;
    size_t m_largestCount = 0;
};

// Why the values written (a call's arguments, a reply's results) cannot
// cross, naming their size and the bound they pass: an element count over
// kMaxCount, or more bytes than a frame carries beside its head. Empty when
// they fit.
std::string BeyondBounds(const WireWriter& values);

class WireReader {
public:
    explicit WireReader(std::string_view bytes) : m_bytes(bytes) {}

    // False once a read did not fit.
    bool Ok() const { return m_ok; }
    // Whether every byte has been read (and nothing failed).
    bool AtEnd() const { return m_ok && m_bytes.empty(); }
    // Fails the reader, for a value that decoded but makes no sense.
    void Fail() {
        m_ok = false;
        m_bytes = {};
    }

    uint8_t UInt8();
    // Fails on a byte other than 0 and 1.
    bool Bool();
    uint16_t UInt16();
    uint32_t UInt32();
    int32_t Int32() { return static_cast<int32_t>(UInt32()); }
    uint64_t UInt64();
    float Float();
    GUID Guid();
    // A new BSTR that the caller frees (null for a null one, and after a failure).
    BSTR Bstr();
    std::string Text();
    // A new VARIANT that the caller clears (VT_EMPTY after a failure); a
    // type that does not cross fails the reader.
    VARIANT Variant();
    // The bytes not read yet, taken.
    std::string_view Rest();
    // A word of presence bits.
    uint32_t Presence() { return UInt32(); }
    // A count of elements that each take at least `minBytes` bytes.
    uint32_t Count(size_t minBytes);

private:
    // The next `n` bytes, or an empty view after failing.
    std::string_view Take(size_t n);

    std::string_view m_bytes;
    bool m_ok = true;
};

// Whether out-pointer `index` was present in a word of presence bits.
constexpr bool Present(uint32_t bits, unsigned index) {
    return index < 32 && (bits >> index & 1u) != 0;
}

// An array of `count` records: the count, then each record as `write`
// (a callable taking the writer and one record) puts it.
template <class T, class Write>
void WriteArray(WireWriter& out, const T* items, uint32_t count, Write write) {
    if (!items) count = 0;
    out.Count(count);
    for (uint32_t i = 0; i < count; ++i) write(out, items[i]);
}

// Reads what WriteArray wrote into a new array of the task allocator that
// the caller owns (null for none): each record is value-initialised and then
// filled by `read` (a callable taking the reader and the record);
// `minBytes` is the least a record takes on the wire. When the reader fails
// part way, `release` (a callable taking one record) frees what each record
// holds, the array is freed and *items is null, *count 0. False then, or
// when memory is short.
template <class T, class Read, class Release>
bool ReadTaskArray(WireReader& in, size_t minBytes, T** items, uint32_t* count, Read read,
                   Release release) {
    *items = nullptr;
    *count = 0;
    const uint32_t n = in.Count(minBytes);
    if (!in.Ok()) return false;
    if (n == 0) return true;
    auto* array = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * n));
    if (!array) {
        in.Fail();
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) new (&array[i]) T{};
    for (uint32_t i = 0; i < n && in.Ok(); ++i) read(in, array[i]);
    if (!in.Ok()) {
        for (uint32_t i = 0; i < n; ++i) release(array[i]);
        CoTaskMemFree(array);
        return false;
    }
    *items = array;
    *count = n;
    return true;
}

}  // namespace tolk::rpc
