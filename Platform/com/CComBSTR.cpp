/*
 * Implements the owning wrapper on top of the BSTR functions. New text is always allocated first
 * and checked, and only then does Attach free the old string and store the new one. A failed
 * allocation therefore leaves the held string as it was, and the source may point into that
 * string.
 */
#include "Platform/com/CComBSTR.h"

#include <limits>
#include <memory>

#include "Platform/com/ComError.h"
#include "Platform/text/Utf.h"

namespace {

// Throws when an allocation that had something to copy came back null.
BSTR Checked(BSTR copy, bool sourceWasNull) {
    // Null is a legitimate result for a null source, so the caller has to say which case it is.
    if (!copy && !sourceWasNull) throw ComError(E_OUTOFMEMORY);
    return copy;
}

// A view too long for UINT gives null, which Checked turns into an exception, rather than a
// silently shortened copy. An empty view gives an allocated empty string, not null.
BSTR CopyUtf16(std::u16string_view text) {
    if (text.size() > std::numeric_limits<UINT>::max()) return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

CComBSTR::CComBSTR(int length) : CComBSTR(length, nullptr) {}

// A negative length counts as 0 and gives an allocated empty string.
CComBSTR::CComBSTR(int length, LPCOLESTR text)
    : m_str(Checked(SysAllocStringLen(text, static_cast<UINT>(length < 0 ? 0 : length)), false)) {}

CComBSTR::CComBSTR(LPCOLESTR text) : m_str(Checked(SysAllocString(text), text == nullptr)) {}

CComBSTR::CComBSTR(const char* text)
    : m_str(text ? Checked(tolk::BstrFromUtf8(text), false) : nullptr) {}

CComBSTR::CComBSTR(std::string_view text) : m_str(Checked(tolk::BstrFromUtf8(text), false)) {}

CComBSTR::CComBSTR(std::u16string_view text) : m_str(Checked(CopyUtf16(text), false)) {}

CComBSTR::CComBSTR(const CComBSTR& other) : m_str(Checked(other.Copy(), other.m_str == nullptr)) {}

CComBSTR& CComBSTR::operator=(const CComBSTR& other) {
    if (this != std::addressof(other)) Assign(other.Copy(), other.m_str == nullptr);
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept {
    if (this != std::addressof(other)) Attach(other.Detach());
    return *this;
}

CComBSTR& CComBSTR::operator=(LPCOLESTR text) {
    Assign(SysAllocString(text), text == nullptr);
    return *this;
}

CComBSTR& CComBSTR::operator=(const char* text) {
    Assign(text ? tolk::BstrFromUtf8(text) : nullptr, text == nullptr);
    return *this;
}

CComBSTR& CComBSTR::operator=(const std::string& text) {
    Assign(tolk::BstrFromUtf8(text), false);
    return *this;
}

void CComBSTR::Assign(BSTR copy, bool sourceWasNull) {
    Attach(Checked(copy, sourceWasNull));
}

// Copies by bytes, so embedded NULs and an odd last byte survive.
BSTR CComBSTR::Copy() const {
    return m_str ? SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ByteLength())
                 : nullptr;
}

HRESULT CComBSTR::CopyTo(BSTR* target) const {
    if (!target) return E_POINTER;
    *target = Copy();
    // A null result is a success when the held string is null too.
    return (*target || !m_str) ? S_OK : E_OUTOFMEMORY;
}

void CComBSTR::Attach(BSTR text) {
    // Attaching the string already held must not free it, since it stays in use.
    if (text == m_str) return;
    SysFreeString(m_str);
    m_str = text;
}

BSTR CComBSTR::Detach() {
    BSTR text = m_str;
    m_str = nullptr;
    return text;
}

void CComBSTR::Empty() {
    SysFreeString(m_str);
    m_str = nullptr;
}

HRESULT CComBSTR::Append(LPCOLESTR text) {
    return text ? Append(text, static_cast<int>(std::u16string_view(text).size())) : S_OK;
}

// Joins both parts in a new block. With "ab" held and "cd" appended, own is 2, four characters are
// allocated and the parts land at offsets 0 and 2.
HRESULT CComBSTR::Append(LPCOLESTR text, int length) {
    if ((!text && length != 0) || length < 0) return E_INVALIDARG;
    // A null wrapper goes on even for length 0 and ends up holding an allocated empty string.
    if (length == 0 && m_str) return S_OK;
    UINT own = Length();
    // The sum is taken in 64 bits, so it cannot wrap before it meets the limit of 2147483647
    // characters.
    if (static_cast<uint64_t>(own) + static_cast<uint64_t>(length) >
        std::numeric_limits<UINT>::max() / sizeof(OLECHAR))
        return E_OUTOFMEMORY;
    BSTR joined = SysAllocStringLen(nullptr, own + static_cast<UINT>(length));
    if (!joined) return E_OUTOFMEMORY;
    std::u16string_view(m_str ? m_str : u"", own).copy(joined, own);
    std::u16string_view(text ? text : u"", static_cast<size_t>(length)).copy(joined + own, length);
    // The old string is freed only after both copies, so a string can be appended to itself.
    Attach(joined);
    return S_OK;
}

HRESULT CComBSTR::Append(const char* text) {
    if (!text) return S_OK;
    std::u16string wide = tolk::Utf8ToUtf16(text);
    return Append(wide.data(), static_cast<int>(wide.size()));
}

CComBSTR& CComBSTR::operator+=(const CComBSTR& text) {
    if (FAILED(Append(text))) throw ComError(E_OUTOFMEMORY);
    return *this;
}

CComBSTR& CComBSTR::operator+=(LPCOLESTR text) {
    if (FAILED(Append(text))) throw ComError(E_OUTOFMEMORY);
    return *this;
}

bool operator==(const CComBSTR& a, LPCOLESTR b) {
    return a.View() == std::u16string_view(b ? b : u"");
}

bool operator==(const CComBSTR& a, const char* b) {
    return a.View() == tolk::Utf8ToUtf16(b);
}
