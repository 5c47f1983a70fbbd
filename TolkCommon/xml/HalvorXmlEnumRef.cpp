/*
 * Reads and writes one row's cell of an enumeration column as text, number or choice value. The
 * work goes through the owning column: SelectCell puts the row's query into the owner's
 * m_bstrXPath, and the owner's text and value members take the result. That path stays set
 * afterwards, so a later read of the owner goes to the same cell. A conversion therefore replaces
 * what the previous access to the column left behind.
 */
#include <charconv>
#include <optional>

#include "Platform/text/Utf.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

namespace {

// The number a text holds when it starts with one (blanks and a '+' may
// come first), read with '.' as its decimal point.
std::optional<float> LeadingNumber(std::string_view text) {
    // from_chars skips neither blanks nor a '+', so both are removed first. Text after the number
    // is ignored: " +2.5 mm" gives 2.5, while "mm 2.5" gives no number.
    size_t start = text.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    if (text.front() == '+') text.remove_prefix(1);
    float number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return std::nullopt;
    return number;
}

}  // namespace

bool HalvorXmlEnumRef::SelectCell() {
    CComBSTR cell = m_pOwner->CellQuery(m_nRow);
    if (!cell.Length()) return false;
    m_pOwner->m_bstrXPath = cell;
    return true;
}

bool HalvorXmlEnumRef::ReadCell(CComBSTR& text) {
    text.Empty();
    if (!SelectCell()) return false;
    return m_pOwner->m_pDocument->Get(m_pOwner->m_bstrXPath, &text);
}

HalvorXmlEnumRef::operator const OLECHAR*() {
    HalvorXmlEnum& owner = *m_pOwner;
    CComBSTR text;
    if (ReadCell(text)) {
        owner = text.m_str;  // a table column writes it back, into this row's cell
    } else if (!SelectCell()) {
        owner.m_bstrValue.Empty();
    }
    owner.m_bstrValue = owner.LocalValue(owner.m_bstrValue.m_str, -1);
    return owner.m_bstrValue;
}

HalvorXmlEnumRef::operator const char*() {
    // The pointer leads into the owner's m_strBuffer, so it holds only until the next conversion
    // that refills the buffer.
    m_pOwner->m_strBuffer = tolk::Utf16ToUtf8(static_cast<const OLECHAR*>(*this));
    return m_pOwner->m_strBuffer.c_str();
}

HalvorXmlEnumRef::operator int() {
    HalvorXmlEnum& owner = *m_pOwner;
    // INT_MAX marks "no choice found": the loop below ends at the first list that knows the text.
    // A row without a cell returns -1 with the mark still set.
    owner.m_nValue = INT_MAX;
    if (!SelectCell()) return -1;
    CComBSTR text;
    if (ReadCell(text)) owner.m_bstrValue = text;
    int lists = owner.GetNumberOfChoiceLists();
    int start = lists > 0 && owner.m_nActiveList <= lists ? owner.m_nActiveList : 0;
    for (int list = start; list < lists && owner.m_nValue == INT_MAX; ++list) {
        owner.m_nValue = owner.Lookup(owner.m_bstrValue, list);
    }
    return owner.ValueOrMinusOne();
}

HalvorXmlEnumRef::operator float() {
    HalvorXmlEnum& owner = *m_pOwner;
    static_cast<void>(static_cast<int>(*this));
    // Numbers held in the document use '.' whatever the user's locale.
    std::string text = owner.m_bstrValue.ToUtf8();
    if (owner.m_nValue == INT_MAX) {
        return owner.m_bAcceptUnlisted ? HalvorXmlVariable::ToFloat(text.c_str(), true) : -1.0f;
    }
    // A number in the text wins over the choice's value: "2.5 mm" with choice value 3 gives 2.5, a
    // text without a number gives 3.
    return LeadingNumber(text).value_or(static_cast<float>(owner.m_nValue));
}

HalvorXmlEnumRef& HalvorXmlEnumRef::operator=(const OLECHAR* text) {
    HalvorXmlEnum& owner = *m_pOwner;
    // Must come first, as the Put below writes to the path selected here.
    if (!SelectCell()) return *this;
    CComBSTR display(owner.LocalValue(text, -1));
    owner.m_nValue = owner.Lookup(display, owner.m_nActiveList);
    owner.m_bstrValue = display;
    owner.m_pDocument->Put(owner.m_bstrXPath, owner.StoredText());
    return *this;
}

HalvorXmlEnumRef& HalvorXmlEnumRef::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

HalvorXmlEnumRef& HalvorXmlEnumRef::operator=(int value) {
    HalvorXmlEnum& owner = *m_pOwner;
    if (value == owner.m_nValue || !SelectCell()) return *this;
    owner.m_nValue = value;
    CComBSTR text = owner.Lookup(value, owner.m_nActiveList);
    // A number that belongs to no choice is not written; the held text is emptied and the value
    // marked as not found.
    if (text == HalvorXmlEnum::NoMatch) {
        owner.m_bstrValue.Empty();
        owner.m_nValue = INT_MAX;
        return *this;
    }
    owner.m_bstrValue = text;
    // The text overload does the actual Put.
    return *this = text.m_str;
}

bool HalvorXmlEnumRef::operator==(const std::string& text) {
    if (!SelectCell()) return text.empty();
    return text == static_cast<const char*>(*m_pOwner);
}

bool HalvorXmlEnumRef::Matches(const std::string& text) {
    if (!SelectCell()) return text.empty();
    HalvorXmlEnum& owner = *m_pOwner;
    // An empty text also matches a cell whose choice value is -1, whatever text the cell holds.
    if (text.empty() && static_cast<int>(owner) == -1) return true;
    return text == owner.GetLocalLanguageString(static_cast<const char*>(owner));
}
