// CComBSTR: owns one BSTR (`m_str`, null when empty-handed) and frees it.
// Constructors and assignments that cannot allocate throw
// ComError(E_OUTOFMEMORY); the Append family and CopyTo report it instead.
#pragma once

#include <string>
#include <string_view>

#include "Platform/com/Bstr.h"
#include "Platform/com/HResult.h"

class CComBSTR {
public:
    CComBSTR() = default;
    // `length` zero-filled characters.
    explicit CComBSTR(int length);
    // `length` characters from `text` (zero-filled when `text` is null).
    CComBSTR(int length, LPCOLESTR text);
    // A copy of the text; null stays null.
    CComBSTR(LPCOLESTR text);
    // The UTF-8 text converted; null stays null.
    CComBSTR(const char* text);
    CComBSTR(std::string_view text);
    CComBSTR(const std::string& text) : CComBSTR(std::string_view(text)) {}
    CComBSTR(std::u16string_view text);
    CComBSTR(const CComBSTR& other);
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.Detach()) {}
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    CComBSTR& operator=(LPCOLESTR text);
    CComBSTR& operator=(const char* text);
    CComBSTR& operator=(const std::string& text);

    operator BSTR() const { return m_str; }
    // The address of the held string, for out-parameters: the held string
    // must be null (Empty it first) or it leaks when the callee overwrites it.
    BSTR* operator&() { return &m_str; }
    bool operator!() const { return m_str == nullptr; }

    unsigned int Length() const { return SysStringLen(m_str); }
    unsigned int ByteLength() const { return SysStringByteLen(m_str); }

    // A new copy of the held string (null when null); the caller frees it.
    BSTR Copy() const;
    // *target = Copy(); E_POINTER for a null target, E_OUTOFMEMORY.
    HRESULT CopyTo(BSTR* target) const;
    // Frees the held string and takes ownership of `text`.
    void Attach(BSTR text);
    // Gives up ownership of the held string and returns it.
    BSTR Detach();
    // Frees the held string; the wrapper is null afterwards.
    void Empty();

    HRESULT Append(const CComBSTR& text) { return Append(text.m_str, text.Length()); }
    HRESULT Append(LPCOLESTR text);
    HRESULT Append(LPCOLESTR text, int length);
    HRESULT Append(const char* text);
    HRESULT Append(OLECHAR ch) { return Append(&ch, 1); }
    HRESULT AppendBSTR(BSTR text) { return Append(text, static_cast<int>(SysStringLen(text))); }
    CComBSTR& operator+=(const CComBSTR& text);
    CComBSTR& operator+=(LPCOLESTR text);

    // The held text as UTF-8; empty for null.
    std::string ToUtf8() const { return tolk::BstrToUtf8(m_str); }
    std::u16string_view View() const { return tolk::BstrView(m_str); }

    // Comparisons treat null as equal to empty and compare the characters
    // case-sensitively, like VarBstrCmp.
    friend bool operator==(const CComBSTR& a, const CComBSTR& b) { return a.View() == b.View(); }
    friend bool operator==(const CComBSTR& a, LPCOLESTR b);
    friend bool operator==(const CComBSTR& a, const char* b);
    friend bool operator<(const CComBSTR& a, const CComBSTR& b) { return a.View() < b.View(); }

    BSTR m_str = nullptr;

private:
    void Assign(BSTR copy, bool sourceWasNull);
};
