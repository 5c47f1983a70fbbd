/*
 * Reads and writes a boolean kept as text in a document, holding the last number in m_nValue and
 * its text in m_bstrValue. Number assignments turn the value into its choice text and put it at
 * the variable's path; the conversions read the document again and look the text up. A table
 * column serves its rows through HalvorXmlBoolRef handles, which hold no value of their own: they
 * share the owner's two fields, so using one row can replace what the column last held.
 */
#include "TolkCommon/xml/HalvorXmlBool.h"

#include "Platform/text/Utf.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

HalvorXmlBool::HalvorXmlBool() {
    AddDefaultChoices();
}

HalvorXmlBool::HalvorXmlBool(HalvorXmlDocument* document, const char* module, const char* name,
                             HalvorXmlTable* table)
    : HalvorXmlEnum(document, module, name, table) {
    AddDefaultChoices();
}

void HalvorXmlBool::AddDefaultChoices() {
    ClearChoices(0);
    AddChoice(u"false", 0, 0);
    AddChoice(u"true", 1, 0);
}

HalvorXmlBool& HalvorXmlBool::operator=(HalvorXmlBool& other) {
    *this = static_cast<int>(other);
    return *this;
}

bool HalvorXmlBool::InitializeFromSchema() {
    return HalvorXmlVariable::InitializeFromSchema();
}

// With OptimizeAssignments on, a number equal to m_nValue is skipped, except for a table column or
// while the value is INT_MIN. The number is compared as given: after 5 is stored as 1, assigning 5
// writes again, while assigning 1 does not.
bool HalvorXmlBool::Acts(int value) const {
    return IsTableColumn() || value != m_nValue || !OptimizeAssignments || m_nValue == INT_MIN;
}

int& HalvorXmlBool::operator=(bool value) {
    int number = value ? 1 : 0;
    if (Acts(number)) *this = number;
    return m_nValue;
}

int& HalvorXmlBool::operator=(int value) {
    if (!Acts(value)) return m_nValue;
    if (value == INT_MAX) {
        m_nValue = 0;
        return m_nValue;
    }
    // Flags and check states other than 0 and 1 count as true.
    m_nValue = value != 0 ? 1 : 0;
    m_bstrValue = Lookup(m_nValue, -1);
    if (m_pDocument) m_pDocument->Put(m_bstrXPath, m_bstrValue);
    return m_nValue;
}

int& HalvorXmlBool::operator=(const OLECHAR* text) {
    m_nValue = Lookup(text, -1);
    m_bstrValue = text;
    if (m_pDocument) m_pDocument->Put(m_bstrXPath, m_bstrValue);
    return m_nValue;
}

int& HalvorXmlBool::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

HalvorXmlBool::operator int() {
    CComBSTR text;
    m_bParsed = m_pDocument && m_pDocument->Get(m_bstrXPath, &text);
    // Only a "yes" or "no" read is written back, as "true" or "false".
    if (text == u"yes" || text == u"no") {
        *this = text == u"yes" ? u"true" : u"false";
        // The text assignment above has already set m_nValue, to 1 for "yes" and 0 for "no".
        return m_nValue;
    }
    m_nValue = Lookup(text, -1);
    m_bstrValue = text;
    return m_nValue;
}

HalvorXmlBool::operator const OLECHAR*() {
    CComBSTR text;
    ReadCurrentText(text);
    return m_bstrValue;
}

HalvorXmlBool::operator const char*() {
    // The result points into m_strBuffer, so it holds at most until the next such conversion or
    // the end of the variable.
    m_strBuffer = tolk::Utf16ToUtf8(static_cast<const OLECHAR*>(*this));
    return m_strBuffer.c_str();
}

HalvorXmlBoolRef HalvorXmlBool::operator[](int row) {
    PointAtRow(row, [this] { static_cast<void>(static_cast<float>(*this)); });
    return HalvorXmlBoolRef(this, row);
}

// --- the cell handle ---

HalvorXmlBoolRef& HalvorXmlBoolRef::operator=(bool value) {
    HalvorXmlBool& owner = *m_pOwner;
    if (value == (owner.m_nValue != 0)) return *this;
    if (!owner.CellQuery(m_nRow).Length()) return *this;
    owner.m_nValue = value ? 1 : 0;
    owner.m_bstrValue = owner.Lookup(owner.m_nValue, owner.m_nActiveList);
    return *this = owner.m_bstrValue.m_str;
}

HalvorXmlBoolRef& HalvorXmlBoolRef::operator=(const OLECHAR* text) {
    HalvorXmlBool& owner = *m_pOwner;
    CComBSTR cell = owner.CellQuery(m_nRow);
    if (!cell.Length()) return *this;
    // Copied first, because the text may be the owner's own m_bstrValue, as it is when the bool
    // assignment calls this, and that field is replaced below.
    CComBSTR given(text);
    owner.m_nValue = owner.Lookup(given, owner.m_nActiveList);
    owner.m_bstrValue = given;
    owner.m_pDocument->Put(cell, owner.m_bstrValue);
    return *this;
}

HalvorXmlBoolRef& HalvorXmlBoolRef::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

HalvorXmlBoolRef::operator bool() {
    HalvorXmlBool& owner = *m_pOwner;
    CComBSTR cell = owner.CellQuery(m_nRow);
    if (!cell.Length()) {
        owner.m_nValue = 0;
        return false;
    }
    CComBSTR text;
    if (owner.m_pDocument->Get(cell, &text)) owner.m_bstrValue = text;
    owner.m_nValue = owner.m_bstrValue == u"false" ? 0 : 1;
    return owner.m_nValue != 0;
}
