// HalvorXmlFloat: a decimal number held as the text of one element, with
// limits, a number of decimal digits, a default, a factor between the
// document's units and the caller's, a sign flag for display and an optional
// alternate text that the document stores in place of one special value.
// Every read asks the document and every write goes to it at once; the
// members only keep the last access. The schema gives the limits, digits,
// sign and alternate text when the document binds its variables.
//
// Not set: FLT_MIN (an empty or missing element reads so). A limit, default
// or alternate value of -1 means none.
//
// HalvorXmlFloatRef: the handle operator[] gives for one row's cell of a
// float column of a table.
#pragma once

#include <cfloat>
#include <string>

#include "TolkCommon/xml/HalvorXmlVariable.h"
#include "TolkCommon/xml/NumberAlternate.h"

class HalvorXmlResources;
class HalvorXmlFloatRef;

namespace tolk {
class ComboBoxControl;
}

class HalvorXmlFloat : public HalvorXmlVariable {
public:
    // An unbound variable; bind it with Initialize.
    HalvorXmlFloat();
    // Bound to the element `name` of `module`, or to a column of `table`,
    // and registered with the document or the table.
    HalvorXmlFloat(HalvorXmlDocument* document, const char* module, const char* name,
                   HalvorXmlTable* table);
    HalvorXmlFloat(const HalvorXmlFloat& other) = default;
    ~HalvorXmlFloat() override = default;
    // Writes `other`'s value, as its operator float reads it, into this one.
    HalvorXmlFloat& operator=(HalvorXmlFloat& other);

    float CurrentValue() const { return m_fValue; }
    float MinValue() const { return m_fMinimum; }
    float MaxValue() const { return m_fMaximum; }
    float Default() const { return m_fDefault; }
    int Precision() const { return m_nPrecision; }
    void SetPrecision(int precision) { m_nPrecision = precision; }
    void SetRange(float minimum, float maximum) {
        m_fMinimum = minimum;
        m_fMaximum = maximum;
    }
    void SetDefault(float value) { m_fDefault = value; }
    // Caller's value = document value x factor.
    void Localize(float factor) { m_fFactor = factor; }
    void ApplyDefault() { *this = m_fDefault; }

    // Reads the element ('.' as decimal point; the alternate text gives the
    // alternate value) and converts it to the caller's units.
    operator float();
    // Converts the value to the document's units, held to the limits, and
    // writes it with the variable's digits and '.' (or the alternate text
    // for the alternate value). Unchanged values of a variable that is no
    // table column and has no factor are not written again while
    // OptimizeAssignments is set.
    float& operator=(float value);
    // The alternate value for the alternate text, its native form or its
    // identifier; else the text read in the user's number format.
    float& operator=(const OLECHAR* text);
    float& operator=(const char* text);
    // The value as the user sees it: the alternate text, or the number with
    // the variable's digits, the user's decimal separator and a "+" for a
    // signed variable. Owned by the variable; valid until its next access.
    BSTR CurrentStringValue();

    bool operator==(float value) { return Compare(value) == 0; }
    bool operator!=(float value) { return Compare(value) != 0; }
    bool operator>(float value) { return Compare(value) == 1; }
    bool operator<(float value) { return Compare(value) == -1; }
    bool operator==(int value) { return Compare(value) == 0; }
    bool operator!=(int value) { return Compare(value) != 0; }
    bool operator>(int value) { return Compare(value) == 1; }
    bool operator<(int value) { return Compare(value) == -1; }

    // Points the column at the cell of `row`, reads it and gives its handle.
    HalvorXmlFloatRef operator[](int row);

    bool InitializeFromSchema() override;
    using HalvorXmlVariable::Compare;
    // Compares the value read now with `other` at the variable's digits;
    // -2 for digits below 0 or above 6.
    int Compare(float other) override;
    int Compare(int other) override { return Compare(static_cast<float>(other)); }
    std::string& GetToolTipText(std::string& text, const char* name) override;
    bool IsValid(const char* text, std::string* message) override;
    bool IsValid(int value, std::string* message) override {
        return IsValid(static_cast<float>(value), message);
    }
    bool IsValid(float value, std::string* message) override;
    void ResetValue() override { m_fValue = FLT_MIN; }

    void SetAlternateText(const OLECHAR* text, const OLECHAR* nativeText, float value);
    void SetAlternateText(const char* text, const char* nativeText, float value);
    // The alternate text from the resources for the schema's enumeration
    // type and identifier; false without resources, type or identifier.
    bool SetAlternateText(HalvorXmlResources* resources);
    // The alternate text (null when there is none); its value through `value`.
    const OLECHAR* AlternateText(float* value);
    const OLECHAR* NativeAlternateText(float* value);
    // Clears the box's edit text and adds the alternate text to its list.
    void ShowAlternateText(tolk::ComboBoxControl* box);
    // `text` becomes the display text of `value`; false only when `validate`
    // is set and the value is not valid.
    bool ValidateAndFormat(float value, std::string& text, bool validate);

private:
    friend class HalvorXmlFloatRef;

    float LocalValue(float value) const { return value * m_fFactor; }
    // The caller's value in document units, held to the limits (the
    // alternate value excepted).
    float NativeValue(float value) const;
    static bool IsZero(float value) { return value > FLT_MIN && value < 1e-9f; }
    bool IsAlternateValue(float value) const {
        return m_Alternate.Present() && value == m_fAlternateValue;
    }
    // The display text of a value (see CurrentStringValue).
    std::string DisplayText(float value) const;
    // The text the document holds for a value: '.' and the variable's digits.
    std::string DocumentText(float value) const;
    // The message naming the limits (or string 122 without limits).
    std::string RangeMessage() const;

    float m_fValue = FLT_MIN;
    CComBSTR m_bstrValue;
    float m_fMinimum = -1;
    float m_fMaximum = -1;
    float m_fDefault = -1;
    float m_fFactor = 1;
    tolk::NumberAlternate m_Alternate;
    float m_fAlternateValue = -1;
    int m_nPrecision = 2;
    bool m_bSigned = false;
};

// One row's cell of a float column. Reads and writes it without unit
// conversion or limits; a row at or beyond the table's row count reads as
// FLT_MIN and ignores writes.
class HalvorXmlFloatRef {
public:
    HalvorXmlFloatRef(HalvorXmlFloat& owner, int row) : m_pOwner(&owner), m_nRow(row) {}
    HalvorXmlFloatRef(const HalvorXmlFloatRef& other) = default;
    HalvorXmlFloatRef& operator=(const HalvorXmlFloatRef& other) = default;
    virtual ~HalvorXmlFloatRef() = default;

    operator float();
    HalvorXmlFloatRef& operator=(float value);

    virtual int Compare(const OLECHAR* text);
    virtual int Compare(float value);
    virtual int Compare(int value) { return Compare(static_cast<float>(value)); }

    bool operator==(float value) { return Compare(value) == 0; }
    bool operator!=(float value) { return Compare(value) != 0; }
    bool operator>(float value) { return Compare(value) == 1; }
    bool operator<(float value) { return Compare(value) == -1; }
    bool operator==(int value) { return Compare(static_cast<float>(value)) == 0; }
    bool operator!=(int value) { return Compare(static_cast<float>(value)) != 0; }
    bool operator>(int value) { return Compare(static_cast<float>(value)) == 1; }
    bool operator<(int value) { return Compare(static_cast<float>(value)) == -1; }

private:
    HalvorXmlFloat* m_pOwner;
    int m_nRow;
};
