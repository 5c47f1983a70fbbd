/*
 * Converts a decimal number between the caller's units and the text the document holds. A read
 * fetches the text, recognises the alternate text or parses the number, and then applies the
 * factor; a write applies the factor and limits first and then stores either form. m_fValue,
 * m_bstrValue and m_bParsed describe the last access, and the cell handle works on the same
 * members of its column, so an access through one replaces what the other left. Comparisons read
 * the document again before they compare.
 */
#include "TolkCommon/xml/HalvorXmlFloat.h"

#include <algorithm>
#include <cmath>

#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlTable.h"
#include "TolkCommon/xml/NumberText.h"

HalvorXmlFloat::HalvorXmlFloat() {
    m_vtValue = VT_R4;
}

HalvorXmlFloat::HalvorXmlFloat(HalvorXmlDocument* document, const char* module, const char* name,
                               HalvorXmlTable* table)
    : HalvorXmlVariable(document, module, name, VT_R4, table) {}

// `other` is not const because reading it goes to its document and refreshes its held members.
HalvorXmlFloat& HalvorXmlFloat::operator=(HalvorXmlFloat& other) {
    *this = static_cast<float>(other);
    return *this;
}

HalvorXmlFloat::operator float() {
    CComBSTR text;
    m_bParsed = m_pDocument && m_pDocument->Get(m_bstrXPath, &text);
    if (m_bParsed) m_bstrValue = text;
    // The alternate is tested before parsing, since its text need not be a number. The held text
    // becomes the display form even when another form matched.
    if (m_Alternate.Present() && m_Alternate.Matches(m_bstrValue.View())) {
        m_bstrValue = m_Alternate.text;
        m_fValue = m_fAlternateValue;
    } else {
        m_fValue = ToFloat(m_bstrValue.ToUtf8().c_str(), true);
    }
    // The conversions are passed in the opposite order to the write below: local first here,
    // native first there.
    m_fValue = Localized(
        m_fValue, [this](float v) { return LocalValue(v); },
        [this](float v) { return NativeValue(v); });
    return m_fValue;
}

float& HalvorXmlFloat::operator=(float value) {
    // The value held is the document's: only without a factor is it what
    // the caller would write.
    if (!IsTableColumn() && m_fFactor == 1.0f && value == m_fValue && OptimizeAssignments) {
        // This shortcut does not reach Localized, so the localization mode is taken here; an early
        // return added elsewhere needs the same thought.
        TakeLocalizationMode();
        return m_fValue;
    }
    m_fValue = Localized(
        value, [this](float v) { return NativeValue(v); },
        [this](float v) { return LocalValue(v); });
    // Tested after the conversion, so the alternate value is compared in document units.
    if (IsAlternateValue(m_fValue)) {
        m_bstrValue = m_Alternate.text;
        if (m_pDocument) {
            m_pDocument->Put(m_bstrXPath,
                             m_Alternate.StoredForm(m_pDocument->IsLanguageIndependent()));
        }
    } else {
        m_bstrValue = DocumentText(m_fValue);
        if (m_pDocument) m_pDocument->Put(m_bstrXPath, m_bstrValue);
    }
    return m_fValue;
}

float& HalvorXmlFloat::operator=(const OLECHAR* text) {
    // A null text counts as empty.
    std::u16string_view given = text ? text : u"";
    if (m_Alternate.Present() && m_Alternate.Matches(given)) return *this = m_fAlternateValue;
    return *this = ToFloat(tolk::Utf16ToUtf8(given).c_str(), false);
}

float& HalvorXmlFloat::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

float HalvorXmlFloat::NativeValue(float value) const {
    float result = value / m_fFactor;
    if (m_Alternate.Present()) {
        // The alternate value must escape the limits, and it is recognised at the digits shown.
        // With alternate -1, one digit and factor 1, -1.04 scales to -10.4 and truncates to -10,
        // as -1 does, so it is returned as it is even if the minimum is 0.
        double scale = std::pow(10.0, std::max(m_nPrecision, 0));
        if (std::trunc(result * scale) == std::trunc(m_fAlternateValue * scale)) return result;
    }
    // A limit of -1 means none and is skipped.
    if (m_fMinimum != -1 && m_fMinimum > result) return m_fMinimum;
    if (m_fMaximum != -1 && m_fMaximum < result) return m_fMaximum;
    return result;
}

std::string HalvorXmlFloat::DisplayText(float value) const {
    if (IsAlternateValue(value)) return m_Alternate.text.ToUtf8();
    const char* format = m_bSigned && !IsZero(value) ? "%+0.*f" : "%0.*f";
    return tolk::FormatForUser(format, m_nPrecision, static_cast<double>(value));
}

std::string HalvorXmlFloat::DocumentText(float value) const {
    // Plain Format, not FormatForUser: the stored text must not depend on the user's locale. With
    // two digits, 12.5 becomes "12.50".
    return tolk::Format("%.*f", m_nPrecision, static_cast<double>(value));
}

BSTR HalvorXmlFloat::CurrentStringValue() {
    // Reads only when the last access got nothing from the document; otherwise the held value is
    // formatted without a new read.
    if (!m_bParsed) static_cast<void>(static_cast<float>(*this));
    m_bstrValue = DisplayText(m_fValue);
    return m_bstrValue;
}

bool HalvorXmlFloat::ValidateAndFormat(float value, std::string& text, bool validate) {
    text = DisplayText(value);
    return !validate || IsValid(value, nullptr);
}

int HalvorXmlFloat::Compare(float other) {
    float current = static_cast<float>(*this);
    // With -2, operator!= is true and ==, < and > are false.
    if (m_nPrecision < 0 || m_nPrecision > 6) return -2;
    // The tolerance ends at a tenth of a thousandth and so on as digits grow, for example 0.001 at
    // two digits. There 1.23 and 1.234 become 123 and 123.4 and compare equal, while a product
    // that lands just short, such as 122.9995, still counts as 123.
    float epsilon = 0.1f;
    for (int digit = 0; digit < m_nPrecision; ++digit) {
        other *= 10.0f;
        current *= 10.0f;
        epsilon /= 10.0f;
    }
    float a = std::trunc(current + epsilon);
    float b = std::trunc(other + epsilon);
    return a < b ? -1 : a > b ? 1 : 0;
}

HalvorXmlFloatRef HalvorXmlFloat::operator[](int row) {
    PointAtRow(row, [this] { static_cast<void>(static_cast<float>(*this)); });
    return HalvorXmlFloatRef(*this, row);
}

void HalvorXmlFloat::SetAlternateText(const OLECHAR* text, const OLECHAR* nativeText, float value) {
    m_Alternate.text = text;
    m_Alternate.nativeText = nativeText;
    m_fAlternateValue = value;
}

void HalvorXmlFloat::SetAlternateText(const char* text, const char* nativeText, float value) {
    SetAlternateText(CComBSTR(text).m_str, CComBSTR(nativeText).m_str, value);
}

bool HalvorXmlFloat::SetAlternateText(HalvorXmlResources* resources) {
    HalvorXmlResources* native = m_pDocument ? m_pDocument->NativeResources() : nullptr;
    // A failed load leaves the previous alternate value in place.
    if (!m_Alternate.LoadFromResources(resources, native)) return false;
    m_fAlternateValue = static_cast<float>(m_Alternate.IdentifierValue());
    return true;
}

const OLECHAR* HalvorXmlFloat::AlternateText(float* value) {
    // The value is given even when the result is null, so the pointer tells whether an alternate
    // text exists.
    if (value) *value = m_fAlternateValue;
    return m_Alternate.text.Length() ? m_Alternate.text.m_str : nullptr;
}

const OLECHAR* HalvorXmlFloat::NativeAlternateText(float* value) {
    if (value) *value = m_fAlternateValue;
    return m_Alternate.nativeText.Length() ? m_Alternate.nativeText.m_str : nullptr;
}

void HalvorXmlFloat::ShowAlternateText(tolk::ComboBoxControl* box) {
    if (!box || !box->HasWindow()) return;
    box->DeleteSelectedText();
    box->AddString(m_Alternate.text.ToUtf8());
}

// --- the cell handle ---

HalvorXmlFloatRef::operator float() {
    HalvorXmlFloat& owner = *m_pOwner;
    CComBSTR query = owner.CellQuery(m_nRow);
    if (!query.Length()) {
        owner.m_fValue = FLT_MIN;
        return owner.m_fValue;
    }
    // The cell is read as text first only when an alternate exists, because its text could not be
    // recognised in a number. Other texts fall through to the numeric read.
    if (owner.m_Alternate.Present()) {
        CComBSTR text;
        owner.m_bParsed = owner.m_pDocument->Get(query, &text);
        if (owner.m_bParsed && text == owner.m_Alternate.text) {
            owner.m_fValue = owner.m_fAlternateValue;
            return owner.m_fValue;
        }
    }
    owner.m_bParsed = owner.m_pDocument->Get(query, owner.m_fValue);
    return owner.m_fValue;
}

HalvorXmlFloatRef& HalvorXmlFloatRef::operator=(float value) {
    HalvorXmlFloat& owner = *m_pOwner;
    if (value == owner.m_fValue && HalvorXmlVariable::OptimizeAssignments) return *this;
    CComBSTR query = owner.CellQuery(m_nRow);
    // A row without a cell returns before m_fValue changes, so the held value stays that of the
    // last access.
    if (!query.Length()) return *this;
    owner.m_fValue = value;
    if (owner.IsAlternateValue(value)) {
        owner.m_pDocument->Put(query, owner.m_Alternate.text);
    } else {
        owner.m_pDocument->Put(query, CComBSTR(owner.DocumentText(value)));
    }
    return *this;
}

int HalvorXmlFloatRef::Compare(const OLECHAR*) {
    // Text is not compared; -2 is none of the results the comparison operators look for, except
    // that != holds.
    return -2;
}

int HalvorXmlFloatRef::Compare(float value) {
    // Reads through the owner at the path operator[] set, with the owner's unit conversion and
    // digits. Compare before indexing another row of the same column.
    return m_pOwner->Compare(value);
}
