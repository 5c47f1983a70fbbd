// HalvorXmlEnum: a document variable whose element holds one of a fixed set
// of choices. The schema's enumeration facets give the choices when the
// document binds its variables. A choice has three forms: its value (the
// integer the program works with), its display text (what the user sees) and
// its language-independent text (what a language-independent document
// stores). A variable holds 1 to 20 choice lists, of which one is active (or
// all, -1); a dependent table column offers different choices per row so.
//
// A schema enumeration's "id" gives its value and list: "Mode_3" is value 3
// in list 0, "Curve[Linear]_6" value 6 shown as "Linear", "Step_2B" value 2
// in list 1 (the final capital letter names the list).
//
// Wide texts are UTF-16; 8-bit texts are UTF-8. Texts compare case-
// sensitively, a null text equal to an empty one.
//
// HalvorXmlEnumRef: the handle operator[] gives for one row's cell of a
// choice column of a table.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "TolkCommon/xml/HalvorXmlVariable.h"
#include "TolkCommon/xml/ListedChoice.h"

class HalvorXmlEnumRef;

namespace tolk {
class ComboBoxControl;
}

class HalvorXmlEnum : public HalvorXmlVariable {
public:
    // What the value lookup gives when no choice matches.
    static const OLECHAR* const NoMatch;
    static constexpr int kMaxChoiceLists = 20;

    // An unbound variable with one empty list, list 0 active.
    HalvorXmlEnum();
    // Bound to the element `name` of `module`, or to a column of `table`,
    // with one empty list; all lists active.
    HalvorXmlEnum(HalvorXmlDocument* document, const char* module, const char* name,
                  HalvorXmlTable* table);
    // The copy has choice lists of its own.
    HalvorXmlEnum(const HalvorXmlEnum& other) = default;
    ~HalvorXmlEnum() override = default;
    // Writes `other`'s value, as its operator int reads it, into this one.
    HalvorXmlEnum& operator=(HalvorXmlEnum& other);

    // --- choice lists ---

    // Grows to `count` lists (at most 20); with `keep` the old lists' choices
    // stay in the lists of the same index, else all lists start empty. A
    // count that does not grow the lists changes nothing.
    void SetNumberOfChoiceLists(int count, bool keep);
    int GetNumberOfChoiceLists() const { return static_cast<int>(m_ChoiceLists.size()); }
    // A list number outside the lists selects all lists (-1).
    void SetActiveChoiceList(int list);
    int GetActiveChoiceList() const { return m_nActiveList; }
    // Appends a choice to `list`, first growing the lists to reach it when
    // it is below 20; otherwise nothing.
    void AddChoice(const OLECHAR* text, int value, int list = 0);
    void AddChoice(const OLECHAR* text, int value, const char* independentText, int list = 0);
    // Keeps the linked variable and numbers for the caller, then appends a
    // choice to `list` when it exists (never growing the lists).
    void AddChoice(const OLECHAR* text, int value, HalvorXmlEnum* linked, int first, int second,
                   int list = 0);
    // Empties one list, or every list for -1.
    void ClearChoices(int list);
    // List `list` becomes a copy of `choices` (empty for null).
    void SetChoiceList(const ChoiceList* choices, int list);
    // The list, owned by the variable; null when `list` names none.
    ChoiceList* GetChoices(int list);
    // The first choice of `list` with that text, or that value, shows `alias`.
    void SetChoiceAlias(const CComBSTR& text, const CComBSTR& alias, int list);
    void SetChoiceAlias(int value, const CComBSTR& alias, int list);
    void AcceptUnlistedValues(bool accept) { m_bAcceptUnlisted = accept; }
    void AllowEmptyString(bool allow) { m_bAllowEmptyString = allow; }
    int DefaultValue() const { return m_nDefaultValue; }
    CComBSTR& DefaultString() { return m_bstrDefault; }
    HalvorXmlEnum* LinkedVariable() const { return m_pLinked; }

    // --- lookups (no document access) ---

    // The value of the first choice whose text, alias or language-independent
    // text is `text` (its position for a choice by position), in `list` or in
    // every list for -1; INT_MAX when none.
    int Lookup(const OLECHAR* text, int list);
    // The display text of the choice with that value, else of the choice at
    // that position; NoMatch when neither.
    CComBSTR Lookup(int value, int list);
    // The display text of the choice `text` names in `list` (-1: the active
    // list, list 0 when all are active); `text` itself when none. The result
    // points into the list or is `text`.
    const OLECHAR* LocalValue(const OLECHAR* text, int list);
    std::string LocalValue(const char* text, int list);
    // Position in one list (-1: the active one) of the first choice whose
    // alias or text is `text`; -1 when none or when the list does not exist.
    int GetChoiceIndex(const OLECHAR* text, int list);
    // Display text of the choice at `position` in one list (-1: the active
    // one); null when there is none. Points into the list.
    const OLECHAR* GetChoiceString(int position, int list);

    // --- the document ---

    // Reads the element, takes its text as by operator=(text) (which may
    // write it back) and gives the value; -1 when no choice matched.
    operator int();
    // As operator int; with unlisted values accepted and no match, the text
    // read as a number.
    operator float();
    // Reads the element and gives its display text; writes nothing. Valid
    // until the variable's next conversion.
    operator const OLECHAR*();
    operator const char*();
    // Reads the element and gives its text as stored.
    const char* NativeString();
    bool operator==(const std::string& text) { return text == static_cast<const char*>(*this); }
    bool operator!=(const std::string& text) { return !(*this == text); }

    // Writes the display text of the choice with that value (see the .cpp);
    // a value no choice has clears the text and writes nothing.
    int& operator=(int value);
    // Takes the choice `text` names and writes it: a language-independent
    // document stores the choice's language-independent text, any other
    // document its display text.
    int& operator=(const OLECHAR* text);
    int& operator=(const char* text);
    // Assigns string `id` of the library's string table.
    void LoadStringA(unsigned int id);
    // Takes the box's selected entry and writes it; nothing without a
    // selection.
    int& operator=(tolk::ComboBoxControl& box);

    // Points the column at the cell of `row`, reads it and gives its handle.
    HalvorXmlEnumRef operator[](int row);

    // Fills every choice list from the schema type's enumerations.
    bool InitializeFromSchema() override;
    // Never assigned: the value INT_MIN, the text NoMatch; the document is
    // not touched.
    void ResetValue() override;
    using HalvorXmlVariable::Describe;
    // The description line, then one line per choice of `list`.
    virtual void Describe(std::string& out, int list);

    // --- combo boxes and joined text ---

    // Empties the box and fills it with the display texts of `list`, which
    // becomes active; with `widen` the drop-down takes the widest text. A
    // null box, or one without a window, is left alone.
    void SetChoices(tolk::ComboBoxControl* box, int list, bool widen);
    // `out` becomes the display texts of `list` (the resources' texts where
    // the document has them), joined by `separator`; the list becomes active.
    std::string& SetChoices(std::string& out, char separator, int list);
    // The position of the current choice in the active list; -1 (and
    // `found` false) when it is no listed choice. `box` is not used.
    int GetComboBoxPosition(bool* found, tolk::ComboBoxControl* box);

protected:
    friend class HalvorXmlEnumRef;

    // Whether `list` names one of the lists.
    bool IsList(int list) const { return list >= 0 && list < GetNumberOfChoiceLists(); }
    // `list`, or the active list for -1.
    int ListOrActive(int list) const { return list == -1 ? m_nActiveList : list; }
    // Reads the element: its text becomes the current text; the parsed flag
    // tells whether it was found. False when the element is missing (the
    // current text is then left alone).
    bool ReadCurrentText(CComBSTR& text);
    // The text a write stores for the current choice: in a language-
    // independent document the choice's language-independent text, when the
    // last lookup found one (and, with unlisted values accepted, the value
    // is not negative); else the display text.
    const CComBSTR& StoredText() const;
    // The value as operator int gives it: -1 for INT_MAX.
    int ValueOrMinusOne() const { return m_nValue == INT_MAX ? -1 : m_nValue; }

    int m_nValue = INT_MIN;
    CComBSTR m_bstrValue;
    HalvorXmlEnum* m_pLinked = nullptr;
    int m_nLinkedFirst = -1;
    int m_nLinkedSecond = -1;
    int m_nDefaultValue = INT_MAX;
    CComBSTR m_bstrDefault;
    std::vector<ChoiceList> m_ChoiceLists;
    tolk::ComboBoxControl* m_pComboBox = nullptr;
    int m_nActiveList = 0;
    bool m_bAcceptUnlisted = false;
    bool m_bAllowEmptyString = false;
    CComBSTR m_bstrIndependent;
};

// One row's cell of a choice column. Each operation first needs the owner
// to be a table column and the row to be valid; it then points the owner at
// the row's cell, so that what it reads and writes is that cell.
class HalvorXmlEnumRef {
public:
    HalvorXmlEnumRef(HalvorXmlEnum* owner, int row) : m_pOwner(owner), m_nRow(row) {}

    // The cell's display text (an invalid row gives an empty text).
    operator const OLECHAR*();
    operator const char*();
    // The value of the cell's choice, looked up in the active list and the
    // lists after it; -1 when none matches. Writes nothing.
    operator int();
    // As operator int; a matching cell that holds a number gives the number,
    // an unmatched one -1 (or, with unlisted values accepted, its number).
    operator float();
    HalvorXmlEnumRef& operator=(const OLECHAR* text);
    HalvorXmlEnumRef& operator=(const char* text);
    HalvorXmlEnumRef& operator=(int value);
    bool operator==(const std::string& text);
    bool operator!=(const std::string& text) { return !(*this == text); }
    void SetActiveChoiceList(int list) { m_pOwner->SetActiveChoiceList(list); }
    // An empty text matches a cell with no choice; any other text the
    // user-language form of the cell's display text.
    bool Matches(const std::string& text);

private:
    // Points the owner at the cell; false (and the owner left alone) when
    // the owner is no table column or the row is not valid.
    bool SelectCell();
    // The cell's text; false when the row is invalid or the cell missing.
    bool ReadCell(CComBSTR& text);

    HalvorXmlEnum* m_pOwner;
    int m_nRow;
};
