// HalvorXmlInt: a whole number held as the text of one element, with limits,
// a default the schema can tie to either limit, a factor between the
// document's units and the caller's (results rounded), a sign flag for
// display and an optional alternate text that the document stores in place
// of one special value. Every read asks the document and every write goes to
// it at once. Unlike the float form it can change its schema type at run time
// (ChangeTypeName), and it shows and checks its limits in the caller's units.
//
// Not set: INT_MIN. A limit, default or alternate value of -1 means none.
//
// HalvorXmlIntRef: the handle operator[] gives for one row's cell of an
// integer column of a table.
#pragma once

#include <climits>
#include <string>

#include "TolkCommon/xml/HalvorXmlVariable.h"
#include "TolkCommon/xml/NumberAlternate.h"
#include "TolkCommon/xml/NumberText.h"

class HalvorXmlResources;
class HalvorXmlIntRef;

namespace tolk {
class ComboBoxControl;
}

class HalvorXmlInt : public HalvorXmlVariable {
public:
    // An unbound variable; bind it with Initialize.
    HalvorXmlInt();
    // Bound to the element `name` of `module`, or to a column of `table`,
    // and registered with the document or the table.
    HalvorXmlInt(HalvorXmlDocument* document, const char* module, const char* name,
                 HalvorXmlTable* table);
    HalvorXmlInt(const HalvorXmlInt& other) = default;
    ~HalvorXmlInt() override = default;
    // Writes `other`'s value, as its operator int reads it, into this one.
    HalvorXmlInt& operator=(HalvorXmlInt& other);

    int CurrentValue() const { return m_nValue; }
    int MinValue() const { return m_nMinimum; }
    int MaxValue() const { return m_nMaximum; }
    int Default() const { return m_nDefault; }
    void SetRange(int minimum, int maximum) {
        m_nMinimum = minimum;
        m_nMaximum = maximum;
    }
    void SetDefault(int value) { m_nDefault = value; }
    // Caller's value = document value x factor, rounded.
    void Localize(float factor) { m_fFactor = factor; }
    void ApplyDefault() { *this = m_nDefault; }

    // Reads the element (its leading whole number, or the alternate value for
    // the alternate text) and converts it to the caller's units.
    operator int();
    // Converts the value to the document's units, held to the limits, and
    // writes it in decimal (or the alternate text for the alternate value).
    // Unchanged values of a variable that is no table column and has no
    // factor are not written again while OptimizeAssignments is set.
    int& operator=(int value);
    // The alternate value for the alternate text, its native form or its
    // identifier; else the text's leading whole number.
    int& operator=(const OLECHAR* text);
    int& operator=(const char* text);
    // The value as the user sees it: the alternate text, or the number with
    // a "+" for a signed variable. Owned by the variable; valid until its
    // next access.
    BSTR CurrentStringValue();

    // Points the column at the cell of `row`, reads it and gives its handle.
    HalvorXmlIntRef operator[](int row);

    // Re-types the variable (when `force` is set or the name differs) and
    // re-reads its limits, then ties the default to a limit as the schema
    // says; with `applyDefault`, writes the default into a document that was
    // made from its default file.
    bool ChangeTypeName(const char* typeName, bool force, bool applyDefault) override;
    bool InitializeFromSchema() override;
    using HalvorXmlVariable::Compare;
    int Compare(float other) override { return Compare(tolk::TruncateToInt(other)); }
    // Compares the value read now with `other`.
    int Compare(int other) override;
    std::string& GetToolTipText(std::string& text, const char* name) override;
    bool IsValid(const char* text, std::string* message) override;
    bool IsValid(int value, std::string* message) override;
    bool IsValid(float value, std::string* message) override {
        return IsValid(tolk::TruncateToInt(value), message);
    }
    void ResetValue() override { m_nValue = INT_MIN; }

    void SetAlternateText(const OLECHAR* text, const OLECHAR* nativeText, int value);
    void SetAlternateText(const char* text, const char* nativeText, int value);
    // The alternate text from the resources for the schema's enumeration
    // type and identifier; false without resources, type or identifier.
    bool SetAlternateText(HalvorXmlResources* resources);
    // The alternate text (null when there is none); its value through `value`.
    const OLECHAR* AlternateText(int* value);
    // Clears the box's edit text and adds the alternate text to its list.
    void ShowAlternateText(tolk::ComboBoxControl* box);
    // `text` becomes the display text of `value`; false only when `validate`
    // is set and the value is not valid.
    bool ValidateAndFormat(int value, std::string& text, bool validate);

private:
    friend class HalvorXmlIntRef;

    // Document units to the caller's and back, rounded half up (negative
    // results are truncated towards zero); NativeValue holds the result to
    // the limits, the alternate value excepted.
    int LocalValue(int value) const;
    int NativeValue(int value) const;
    // Reads the limits, alternate text and sign of the current type name.
    bool _ChangeTypeName(const char* typeName);
    // A limit as the caller sees it: as stored when it is -1 or the factor
    // truncates to 1, else in the caller's units.
    int ShownLimit(int limit) const;
    bool IsAlternateValue(int value) const {
        return m_Alternate.Present() && value == m_nAlternateValue;
    }
    std::string DisplayText(int value) const;
    std::string RangeMessage() const;

    int m_nValue = INT_MIN;
    CComBSTR m_bstrValue;
    int m_nMinimum = -1;
    int m_nMaximum = -1;
    int m_nDefault = -1;
    tolk::NumberAlternate m_Alternate;
    int m_nAlternateValue = -1;
    float m_fFactor = 1;
    // Copied with the variable; nothing else uses it.
    bool m_bReserved = false;
    bool m_bSigned = false;
    bool m_bDefaultIsMinimum = false;
    bool m_bDefaultIsMaximum = false;
};

// One row's cell of an integer column. Reads and writes it without unit
// conversion or limits; a row at or beyond the table's row count reads as 0
// and ignores writes.
class HalvorXmlIntRef {
public:
    HalvorXmlIntRef(HalvorXmlInt& owner, int row) : m_pOwner(&owner), m_nRow(row) {}
    HalvorXmlIntRef(const HalvorXmlIntRef& other) = default;
    HalvorXmlIntRef& operator=(const HalvorXmlIntRef& other) = default;
    virtual ~HalvorXmlIntRef() = default;

    operator int();
    HalvorXmlIntRef& operator=(int value);

    virtual int Compare(const OLECHAR* text);
    virtual int Compare(float value) { return Compare(tolk::TruncateToInt(value)); }
    virtual int Compare(int value);

private:
    HalvorXmlInt* m_pOwner;
    int m_nRow;
};
