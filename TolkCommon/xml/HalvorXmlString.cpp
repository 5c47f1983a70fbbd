/*
 * Moves one text between a document element and a copy held in the variable. Conversions read the
 * element again each time, while assignments are first compared with the held copy and then cut
 * and written. The maximum length comes from InitializeFromSchema, so nothing is cut before that
 * has run. A row handle has no text of its own: it works on its owner's copy and buffer, so
 * reading one cell replaces the text an earlier cell's conversion gave out.
 */
#include "TolkCommon/xml/HalvorXmlString.h"

#include <cmath>

#include "Platform/text/Utf.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlTable.h"
#include "TolkCommon/xml/SchemaQuery.h"

HalvorXmlString::HalvorXmlString() = default;

HalvorXmlString::HalvorXmlString(HalvorXmlDocument* document, const char* module, const char* name,
                                 HalvorXmlTable* table)
    : HalvorXmlVariable(document, module, name, VT_BSTR, table) {}

HalvorXmlString& HalvorXmlString::operator=(HalvorXmlString& other) {
    return *this = static_cast<const OLECHAR*>(other);
}

bool HalvorXmlString::InitializeFromSchema() {
    try {
        if (!HalvorXmlVariable::InitializeFromSchema()) return false;
        // The built-in type has no maxLength facet, so no type lookup is needed.
        if (m_strTypeName == "xsd:string") return true;
        tolk::XmlDocument schema = SchemaDom();
        tolk::XmlNode type =
            schema ? tolk::SchemaSimpleType(schema, m_strTypeName) : tolk::XmlNode();
        if (type) {
            float length = GetAttributeFloat(type, "xsd:restriction/xsd:maxLength/@value");
            // A facet of zero or less means no limit, and a fraction is dropped: 12.9 gives 12.
            m_nMaxLength = length <= 0 ? 0 : static_cast<unsigned int>(std::trunc(length));
        }
        return true;
    } catch (...) {
        return false;
    }
}

HalvorXmlString& HalvorXmlString::operator=(const OLECHAR* text) {
    std::u16string_view given = text ? std::u16string_view(text) : std::u16string_view();
    // The comparison uses the uncut text. With a limit of 3, "abcd" is held as "abc", so assigning
    // "abcd" again writes again, while assigning "abc" does not.
    if (given == m_bstrValue.View()) return *this;
    std::string utf8 = tolk::Utf16ToUtf8(given);
    // The limit counts bytes: with a limit of 2, an "a" followed by a two-byte letter is cut to
    // "a".
    if (m_nMaxLength != 0) utf8 = std::string(tolk::TruncateUtf8(utf8, m_nMaxLength));
    m_bstrValue = utf8;
    if (m_pDocument) m_pDocument->Put(m_bstrXPath, m_bstrValue);
    return *this;
}

HalvorXmlString& HalvorXmlString::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

void HalvorXmlString::Read() {
    CComBSTR text;
    m_bParsed = m_pDocument && m_pDocument->Get(m_bstrXPath, &text);
    // A failed read keeps the earlier text and shows only in m_bParsed.
    if (m_bParsed) m_bstrValue = text;
}

HalvorXmlString::operator const OLECHAR*() {
    Read();
    return m_bstrValue;
}

HalvorXmlString::operator const char*() {
    return static_cast<const std::string&>(*this).c_str();
}

HalvorXmlString::operator const std::string&() {
    Read();
    m_strBuffer = m_bstrValue.ToUtf8();
    return m_strBuffer;
}

HalvorXmlStringRef HalvorXmlString::operator[](int row) {
    // The conversion is called for its read alone; its result is dropped.
    PointAtRow(row, [this] { static_cast<void>(static_cast<const char*>(*this)); });
    return HalvorXmlStringRef(this, row);
}

// --- the cell handle ---

HalvorXmlStringRef::operator const OLECHAR*() {
    HalvorXmlString& owner = *m_pOwner;
    CComBSTR cell = owner.CellQuery(m_nRow);
    // An empty query means there is no such cell.
    if (!cell.Length()) {
        owner.m_bstrValue.Empty();
        return owner.m_bstrValue;
    }
    CComBSTR text;
    if (owner.m_pDocument->Get(cell, &text)) owner.m_bstrValue = text;
    return owner.m_bstrValue;
}

HalvorXmlStringRef::operator const char*() {
    m_pOwner->m_strBuffer = tolk::Utf16ToUtf8(static_cast<const OLECHAR*>(*this));
    return m_pOwner->m_strBuffer.c_str();
}

HalvorXmlStringRef& HalvorXmlStringRef::operator=(const OLECHAR* text) {
    HalvorXmlString& owner = *m_pOwner;
    // Compares with the owner's current text, which operator[] read from this cell. Use a handle
    // before asking the same column for another row.
    if (owner.m_bstrValue == text) return *this;
    CComBSTR cell = owner.CellQuery(m_nRow);
    if (!cell.Length()) return *this;
    owner.m_bstrValue = text;
    owner.m_pDocument->Put(cell, owner.m_bstrValue);
    return *this;
}

HalvorXmlStringRef& HalvorXmlStringRef::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}
