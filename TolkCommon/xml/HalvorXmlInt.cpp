/*
 * Holds a whole number as element text, with a factor, limits and an optional alternate text.
 * Reads parse the text and multiply by the factor; writes divide, round and limit the value before
 * it is put. Since both directions round to an int, a value need not survive a round trip when a
 * factor is set. The cell handle bypasses factor and limits but stores its results in its column's
 * members, so column and handles share one last value.
 */
#include "TolkCommon/xml/HalvorXmlInt.h"

#include <cmath>

#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlTable.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/XmlNumbers.h"

namespace {

// x truncated towards zero, plus one when the part cut off is at least 0.5.
int RoundHalfUp(double x) {
    // 2.5 leaves 0.5 and becomes 3; 2.4 leaves 0.4 and stays 2.
    double truncated = std::trunc(x);
    return tolk::TruncateToInt(x - truncated >= 0.5 ? truncated + 1 : truncated);
}

}  // namespace

HalvorXmlInt::HalvorXmlInt() {
    m_vtValue = VT_I4;
}

HalvorXmlInt::HalvorXmlInt(HalvorXmlDocument* document, const char* module, const char* name,
                           HalvorXmlTable* table)
    : HalvorXmlVariable(document, module, name, VT_I4, table) {}

// Takes a non-const `other` because its read updates its members.
HalvorXmlInt& HalvorXmlInt::operator=(HalvorXmlInt& other) {
    *this = static_cast<int>(other);
    return *this;
}

int HalvorXmlInt::LocalValue(int value) const {
    return RoundHalfUp(static_cast<double>(value) * m_fFactor);
}

int HalvorXmlInt::NativeValue(int value) const {
    // With factor 2, a caller's 5 gives 2.5 and is stored as 3, which LocalValue turns back into
    // 6.
    int result = RoundHalfUp(static_cast<double>(value) / m_fFactor);
    // Must precede the limits: with a minimum of 0, an alternate value of -1 would otherwise be
    // raised to 0 and its text never stored.
    if (IsAlternateValue(result)) return result;
    if (m_nMinimum != -1 && result < m_nMinimum) return m_nMinimum;
    if (m_nMaximum != -1 && result > m_nMaximum) return m_nMaximum;
    return result;
}

HalvorXmlInt::operator int() {
    CComBSTR text;
    m_bParsed = m_pDocument && m_pDocument->Get(m_bstrXPath, &text);
    if (m_bParsed) m_bstrValue = text;
    // The alternate text is recognised before parsing, which could not give its value from words.
    if (m_Alternate.Present() && m_Alternate.Matches(m_bstrValue.View())) {
        m_nValue = m_nAlternateValue;
    } else {
        m_nValue = ParseLeadingInt(m_bstrValue.ToUtf8().c_str());
    }
    m_nValue = Localized(
        m_nValue, [this](int v) { return LocalValue(v); },
        [this](int v) { return NativeValue(v); });
    return m_nValue;
}

int& HalvorXmlInt::operator=(int value) {
    // The value held is the document's: only without a factor is it what
    // the caller would write.
    if (!IsTableColumn() && m_fFactor == 1.0f && value == m_nValue && OptimizeAssignments) {
        // The shortcut passes by Localized, so it takes the localization mode itself.
        TakeLocalizationMode();
        return m_nValue;
    }
    m_nValue = Localized(
        value, [this](int v) { return NativeValue(v); }, [this](int v) { return LocalValue(v); });
    // Checked on the converted value, since the alternate value is in document units.
    if (IsAlternateValue(m_nValue)) {
        m_bstrValue = m_Alternate.text;
        if (m_pDocument) {
            m_pDocument->Put(m_bstrXPath,
                             m_Alternate.StoredForm(m_pDocument->IsLanguageIndependent()));
        }
    } else if (m_pDocument) {
        // The number is put as an int and m_bstrValue keeps its old text; CurrentStringValue later
        // builds the display text from m_nValue.
        m_pDocument->Put(m_bstrXPath, m_nValue);
    }
    return m_nValue;
}

int& HalvorXmlInt::operator=(const OLECHAR* text) {
    // A null text is treated as empty.
    std::u16string_view given = text ? text : u"";
    if (m_Alternate.Present() && m_Alternate.Matches(given)) return *this = m_nAlternateValue;
    return *this = ParseLeadingInt(tolk::Utf16ToUtf8(given).c_str());
}

int& HalvorXmlInt::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

std::string HalvorXmlInt::DisplayText(int value) const {
    if (IsAlternateValue(value)) return m_Alternate.text.ToUtf8();
    // A signed variable shows 5 as "+5" but 0 as "0".
    return tolk::Format(m_bSigned && value != 0 ? "%+d" : "%d", value);
}

BSTR HalvorXmlInt::CurrentStringValue() {
    // m_nValue is trusted as it stands after a successful read; only otherwise is the document
    // asked first.
    if (!m_bParsed) static_cast<void>(static_cast<int>(*this));
    m_bstrValue = DisplayText(m_nValue);
    return m_bstrValue;
}

bool HalvorXmlInt::ValidateAndFormat(int value, std::string& text, bool validate) {
    // The text is filled in even when the value then proves invalid.
    text = DisplayText(value);
    return !validate || IsValid(value, nullptr);
}

int HalvorXmlInt::Compare(int other) {
    int current = static_cast<int>(*this);
    // Two comparisons instead of a subtraction, which could overflow for values far apart.
    return current < other ? -1 : current > other ? 1 : 0;
}

HalvorXmlIntRef HalvorXmlInt::operator[](int row) {
    // The read is passed as a callback, so PointAtRow needs no knowledge of the number type.
    PointAtRow(row, [this] { static_cast<void>(static_cast<int>(*this)); });
    return HalvorXmlIntRef(*this, row);
}

void HalvorXmlInt::SetAlternateText(const OLECHAR* text, const OLECHAR* nativeText, int value) {
    m_Alternate.text = text;
    m_Alternate.nativeText = nativeText;
    m_nAlternateValue = value;
}

void HalvorXmlInt::SetAlternateText(const char* text, const char* nativeText, int value) {
    // The temporary strings live until the call ends, long enough for the wide overload to assign
    // them.
    SetAlternateText(CComBSTR(text).m_str, CComBSTR(nativeText).m_str, value);
}

bool HalvorXmlInt::SetAlternateText(HalvorXmlResources* resources) {
    HalvorXmlResources* native = m_pDocument ? m_pDocument->NativeResources() : nullptr;
    // When loading fails, the alternate value stays as it was.
    if (!m_Alternate.LoadFromResources(resources, native)) return false;
    m_nAlternateValue = m_Alternate.IdentifierValue();
    return true;
}

const OLECHAR* HalvorXmlInt::AlternateText(int* value) {
    // Filled in even when there is no text, so test the returned pointer before using the value.
    if (value) *value = m_nAlternateValue;
    return m_Alternate.text.Length() ? m_Alternate.text.m_str : nullptr;
}

void HalvorXmlInt::ShowAlternateText(tolk::ComboBoxControl* box) {
    if (!box || !box->HasWindow()) return;
    box->DeleteSelectedText();
    box->AddString(m_Alternate.text.ToUtf8());
}

// --- the cell handle ---

HalvorXmlIntRef::operator int() {
    HalvorXmlInt& owner = *m_pOwner;
    CComBSTR query = owner.CellQuery(m_nRow);
    if (!query.Length()) {
        // A row without a cell reads as 0, which the caller can't tell from a stored 0.
        owner.m_nValue = 0;
        return owner.m_nValue;
    }
    // Only a column with an alternate needs the extra text read; a cell holding anything else is
    // then read again as a number.
    if (owner.m_Alternate.Present()) {
        CComBSTR text;
        owner.m_bParsed = owner.m_pDocument->Get(query, &text);
        if (owner.m_bParsed && text == owner.m_Alternate.text) {
            owner.m_nValue = owner.m_nAlternateValue;
            return owner.m_nValue;
        }
    }
    owner.m_bParsed = owner.m_pDocument->Get(query, owner.m_nValue);
    return owner.m_nValue;
}

HalvorXmlIntRef& HalvorXmlIntRef::operator=(int value) {
    HalvorXmlInt& owner = *m_pOwner;
    if (value == owner.m_nValue) return *this;
    CComBSTR query = owner.CellQuery(m_nRow);
    // Returns before the held value changes, so a row without a cell leaves no trace in the
    // column.
    if (!query.Length()) return *this;
    owner.m_nValue = value;
    if (owner.IsAlternateValue(value)) {
        owner.m_pDocument->Put(query, owner.m_Alternate.text);
    } else {
        owner.m_pDocument->Put(query, value);
    }
    return *this;
}

int HalvorXmlIntRef::Compare(const OLECHAR*) {
    // Text comparison isn't supported; -2 is distinct from the -1, 0 and 1 of a real comparison.
    return -2;
}

int HalvorXmlIntRef::Compare(int value) {
    // The owner reads at its current path and applies its factor, unlike the handle's own read, so
    // the column must still point at this row.
    return m_pOwner->Compare(value);
}
