/*
 * Builds each BSTR as one malloc block (byte count, text, closing NUL) and hands out the address
 * of the text, not of the block. Everything that allocates goes through Allocate, while the length
 * and free functions step back to the count with PrefixOf. A non-null pointer passed to those must
 * therefore be the exact one that Allocate returned.
 */
#include "Platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/text/Utf.h"

namespace {

using Prefix = uint32_t;

// The largest byte length whose block (prefix, padding and the final NUL
// character) still fits the 32-bit prefix arithmetic.
constexpr uint64_t kMaxBytes = std::numeric_limits<Prefix>::max() - 2 * sizeof(Prefix);

Prefix* PrefixOf(BSTR text) {
    return reinterpret_cast<Prefix*>(reinterpret_cast<char*>(text) - sizeof(Prefix));
}

// Allocates a block for `byteLength` bytes of text, copies `bytes` (or zero
// fills) and terminates with a whole NUL character.
BSTR Allocate(const void* bytes, uint64_t byteLength) {
    // Callers multiply in 64 bits, so an oversized length is caught here instead of wrapping:
    // 0x80000000 characters make 0x100000000 bytes and give null.
    if (byteLength > kMaxBytes) return nullptr;
    size_t padded = static_cast<size_t>(byteLength + (byteLength & 1));
    // Three bytes are padded to 4, so the block takes 4 + 4 + 2 = 10 bytes while the prefix still
    // says 3.
    void* block = std::malloc(sizeof(Prefix) + padded + sizeof(OLECHAR));
    if (!block) return nullptr;
    auto* prefix = static_cast<Prefix*>(block);
    *prefix = static_cast<Prefix>(byteLength);
    char* data = reinterpret_cast<char*>(prefix + 1);
    if (bytes)
        std::memcpy(data, bytes, static_cast<size_t>(byteLength));
    else
        std::memset(data, 0, static_cast<size_t>(byteLength));
    std::memset(data + byteLength, 0, padded - byteLength + sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(data);
}

size_t Length(const OLECHAR* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
    return text ? Allocate(text, uint64_t{Length(text)} * sizeof(OLECHAR)) : nullptr;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return Allocate(text, uint64_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    return Allocate(bytes, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target) return 0;
    BSTR copy = SysAllocString(text);
    // A null copy is a failure only when there was text to copy; a null text succeeds and leaves
    // *target null.
    if (!copy && text) return 0;
    SysFreeString(*target);
    *target = copy;
    return 1;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
    if (!target) return 0;
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy) return 0;
    SysFreeString(*target);
    *target = copy;
    return 1;
}

void SysFreeString(BSTR text) {
    if (text) std::free(PrefixOf(text));
}

UINT SysStringLen(BSTR text) {
    return text ? *PrefixOf(text) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR text) {
    return text ? *PrefixOf(text) : 0;
}

// Embedded NULs take part in the comparison, and a string sorts before its own extensions: "ab"
// against "abc" gives VARCMP_LT.
int32_t VarBstrCmp(BSTR left, BSTR right, LCID /*locale*/, ULONG /*flags*/) {
    int order = tolk::BstrView(left).compare(tolk::BstrView(right));
    return order < 0 ? VARCMP_LT : order == 0 ? VARCMP_EQ : VARCMP_GT;
}

namespace tolk {

BSTR BstrFromUtf8(std::string_view text) {
    std::u16string wide = Utf8ToUtf16(text);
    return Allocate(wide.data(), uint64_t{wide.size()} * sizeof(OLECHAR));
}

std::string BstrToUtf8(BSTR text) {
    return Utf16ToUtf8(BstrView(text));
}

}  // namespace tolk
