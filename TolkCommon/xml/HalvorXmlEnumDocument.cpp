// The choice variable's reads and writes of its document, its schema
// binding, its description and the combo boxes it fills.
#include <algorithm>

#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/StringTable.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlResources.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/HalvorXmlTable.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/SchemaQuery.h"
#include "TolkCommon/xml/XmlNumbers.h"

namespace {

// The longest part of a choice's text that a description shows.
constexpr size_t kDescribedTextBytes = 50;

}  // namespace

// When the element is missing, `text` comes back empty while m_bstrValue keeps the earlier text.
// The callers differ in which of the two they go on with.
bool HalvorXmlEnum::ReadCurrentText(CComBSTR& text) {
    text.Empty();
    m_bParsed = m_pDocument && m_pDocument->Get(m_bstrXPath, &text);
    if (m_bParsed) m_bstrValue = text;
    return m_bParsed;
}

// Relies on m_bstrIndependent belonging to the current choice, so a Lookup must come before each
// write. For a choice shown as "Linear" with the id "Curve[Linear]_6", a language-independent
// document gets the id and any other gets "Linear".
const CComBSTR& HalvorXmlEnum::StoredText() const {
    bool independent = m_pDocument && m_pDocument->IsLanguageIndependent() &&
                       m_bstrIndependent.Length() && (!m_bAcceptUnlisted || m_nValue >= 0);
    return independent ? m_bstrIndependent : m_bstrValue;
}

// The read has already made m_bstrValue equal to the text, so the assignment sees it as unchanged
// and, for a single list outside a table with OptimizeAssignments on, does not write. A missing
// element assigns an empty text instead.
HalvorXmlEnum::operator int() {
    CComBSTR text;
    ReadCurrentText(text);
    *this = text.m_str;
    return ValueOrMinusOne();
}

HalvorXmlEnum::operator float() {
    // The int conversion is run for its effect on m_nValue and m_bstrValue. INT_MAX is left in
    // m_nValue only when unlisted values are accepted; otherwise an unmatched text has become -1
    // and is returned as such.
    static_cast<void>(static_cast<int>(*this));
    if (m_nValue != INT_MAX) return static_cast<float>(m_nValue);
    // An unlisted value is a number held in the document: '.' is its point.
    return ToFloat(m_bstrValue.ToUtf8().c_str(), true);
}

// Leaves m_nValue and m_bstrIndependent as they were, since no Lookup is made. If the element is
// missing, the display form of the last known text is given.
HalvorXmlEnum::operator const OLECHAR*() {
    CComBSTR text;
    ReadCurrentText(text);
    return LocalValue(m_bstrValue.m_str, -1);
}

HalvorXmlEnum::operator const char*() {
    // m_strBuffer is shared with NativeString, so a call of either one invalidates the pointer the
    // other returned.
    m_strBuffer = tolk::Utf16ToUtf8(static_cast<const OLECHAR*>(*this));
    return m_strBuffer.c_str();
}

const char* HalvorXmlEnum::NativeString() {
    CComBSTR text;
    ReadCurrentText(text);
    // Uses the text just read, not m_bstrValue, so a missing element gives an empty string and not
    // an earlier text.
    m_strBuffer = text.ToUtf8();
    return m_strBuffer.c_str();
}

int& HalvorXmlEnum::operator=(const OLECHAR* text) {
    // Both earlier forms are kept before Lookup and LocalValue overwrite them. `given` is a copy
    // because `text` may point into m_bstrValue, which is replaced below.
    CComBSTR previousIndependent = m_bstrIndependent;
    CComBSTR previousText = m_bstrValue;
    CComBSTR given(text);
    m_nValue = Lookup(given, m_nActiveList);
    if (m_nValue == INT_MAX && !m_bAcceptUnlisted) m_nValue = -1;
    // A text that names no choice is kept as given, and so still reaches the document, whatever
    // m_nValue says.
    m_bstrValue = LocalValue(given, m_nActiveList);
    // The document may hold either form, so a text equal to the earlier id counts as unchanged
    // just as one equal to the earlier display text.
    bool unchanged = given == previousIndependent || given == previousText;
    // A table column is always written, because the remembered text may come from another row's
    // cell. With several lists the same text can stand for another choice, so that is written too.
    bool skip =
        !IsTableColumn() && OptimizeAssignments && unchanged && GetNumberOfChoiceLists() == 1;
    if (!skip && m_pDocument) m_pDocument->Put(m_bstrXPath, StoredText());
    return m_nValue;
}

int& HalvorXmlEnum::operator=(const char* text) {
    return *this = CComBSTR(text ? text : "").m_str;
}

int& HalvorXmlEnum::operator=(int value) {
    // Only the remembered value is compared; the document is not read. ResetValue's INT_MIN keeps
    // the first assignment of an ordinary value from being skipped.
    if (value == m_nValue && OptimizeAssignments && GetNumberOfChoiceLists() == 1) {
        return m_nValue;
    }
    m_nValue = value;
    CComBSTR text = Lookup(value, m_nActiveList);
    // The document keeps its old text here, while the variable holds an empty text and INT_MAX.
    if (text == NoMatch) {
        m_bstrValue.Empty();
        m_nValue = INT_MAX;
        return m_nValue;
    }
    // The text assignment looks the value up again, so the result can differ from `value`. With
    // the values 3 and 6 in the list, assigning 1 finds the choice at position 1 and leaves 6 in
    // m_nValue.
    return *this = text.m_str;
}

void HalvorXmlEnum::LoadStringA(unsigned int id) {
    *this = tolk::LoadCommonString(id).c_str();
}

int& HalvorXmlEnum::operator=(tolk::ComboBoxControl& box) {
    if (!box.HasWindow() || box.CurrentSelection() < 0) return m_nValue;
    // The box's selection is used as a position in the active list, so the box must show that list
    // in the same order, as SetChoices fills it. With all lists active there is no such position
    // and the text is empty.
    CComBSTR text(GetChoiceString(box.CurrentSelection(), m_nActiveList));
    m_nValue = Lookup(text, m_nActiveList);
    m_bstrValue = LocalValue(text, -1);
    // Writes even when the choice is the same as before, unlike the text assignment.
    if (m_pDocument) m_pDocument->Put(m_bstrXPath, StoredText());
    return m_nValue;
}

HalvorXmlEnumRef HalvorXmlEnum::operator[](int row) {
    // The float conversion runs the int one first, so this one callback refreshes both the value
    // and the text. The handle returned keeps a pointer to this variable and must not outlive it.
    PointAtRow(row, [this] { static_cast<void>(static_cast<float>(*this)); });
    return HalvorXmlEnumRef(this, row);
}

void HalvorXmlEnum::ResetValue() {
    m_nValue = INT_MIN;
    m_bstrValue = NoMatch;
}

namespace {

// One enumeration of the schema as a choice, before the language resources.
struct SchemaChoice {
    std::string text;
    // Empty when the enumeration has no id; no translation or alias is then looked up for it.
    std::string id;
    int value = 0;
    int list = 0;
};

// Reads an enumeration node. `listSize(list)` gives the number of choices a
// list holds so far, the value of a choice whose id gives no number.
template <class ListSize>
SchemaChoice ReadEnumeration(const tolk::XmlNode& enumeration, ListSize listSize) {
    SchemaChoice choice;
    tolk::XmlNode value = enumeration.SelectSingleNode("@value");
    tolk::XmlNode id = enumeration.SelectSingleNode("@id");
    choice.text = value ? value.Text() : "";
    if (!id) {
        choice.value = listSize(0);
        return choice;
    }
    const std::string name = choice.id = id.Text();
    size_t open = name.find('[');
    size_t close = name.find(']');
    // Empty brackets are passed over, leaving the text from @value. In "Curve[Linear]_6" the
    // brackets are at 5 and 12, so six characters from position 6 give "Linear".
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        choice.text = name.substr(open + 1, close - open - 1);
    }
    // 'A' is list 0 and 'T' list 19, the last one AddChoice can create; choices of later letters
    // are not added. "Step_2B" ends in 'B', so it goes to list 1.
    if (!name.empty() && name.back() >= 'A' && name.back() <= 'Z') choice.list = name.back() - 'A';
    // The last underscore counts, so "Step_Up_4" gives 4.
    size_t underscore = name.rfind('_');
    choice.value = underscore != std::string::npos
                       ? ParseLeadingInt(name.c_str() + underscore + 1)
                       : listSize(choice.list);  // no number in the id: its position
    return choice;
}

}  // namespace

bool HalvorXmlEnum::InitializeFromSchema() {
    try {
        tolk::XmlDocument schema;
        tolk::XmlNode type;
        if (!BindSimpleType(schema, type)) return false;
        // For a union of several types the first one supplies the choices: "ModeType TextType"
        // continues with ModeType. m_strTypeName must change along with it, as the resources are
        // looked up by that name.
        if (tolk::XmlNode members = type.SelectSingleNode("xsd:union/@memberTypes")) {
            std::string memberTypes = members.Text();
            size_t blank = memberTypes.find(' ');
            if (blank != std::string::npos && blank > 0) {
                m_strTypeName = memberTypes.substr(0, blank);
                type = tolk::SchemaSimpleType(schema, m_strTypeName);
                if (!type) return false;
            }
        }
        tolk::XmlNodeList enumerations = type.SelectNodes("xsd:restriction/xsd:enumeration");
        // A type without enumerations leaves choices added by hand in place.
        if (!enumerations.empty()) ClearChoices(-1);
        HalvorXmlResources* native = m_pDocument ? m_pDocument->NativeResources() : nullptr;
        HalvorXmlResources* user = m_pDocument ? m_pDocument->Resources() : nullptr;
        auto listSize = [this](int list) {
            // A list that does not exist yet counts as empty, so its first choice without a number
            // gets the value 0.
            return IsList(list) ? static_cast<int>(m_ChoiceLists[list].size()) : 0;
        };
        for (const tolk::XmlNode& enumeration : enumerations) {
            SchemaChoice choice = ReadEnumeration(enumeration, listSize);
            if (native && !choice.id.empty()) {
                std::string translated =
                    native->Enumeration(m_strTypeName.c_str(), choice.id.c_str());
                // The native translation replaces the text before the choice is added; the user's
                // translation becomes an alias afterwards. Both the schema's id and the native
                // text can therefore still find the choice.
                if (!translated.empty()) choice.text = translated;
            }
            AddChoice(CComBSTR(choice.text), choice.value, choice.id.c_str(), choice.list);
            // AddChoice drops a choice whose list is out of range, and back() needs the choice
            // just added, hence the IsList test.
            if (user && !choice.id.empty() && IsList(choice.list)) {
                CComBSTR alias;
                user->Enumeration(m_strTypeName.c_str(), choice.id.c_str(), alias);
                if (alias.Length()) m_ChoiceLists[choice.list].back().SetAlias(alias);
            }
        }
        return true;
    } catch (...) {
        // Choices added before the failure stay in the lists.
        return false;
    }
}

void HalvorXmlEnum::Describe(std::string& out, int list) {
    HalvorXmlVariable::Describe(out);
    if (!IsList(list)) return;
    int count = 0;
    for (const ListedChoice& choice : m_ChoiceLists[list]) {
        std::string text(tolk::TruncateUtf8(choice.text.ToUtf8(), kDescribedTextBytes));
        std::string value = choice.IsByPosition() ? "indexed" : tolk::Format("%d", choice.value);
        out += tolk::Format("Choice %d=%s (%s)\r\n", count++, text.c_str(), value.c_str());
    }
}

void HalvorXmlEnum::SetChoices(tolk::ComboBoxControl* box, int list, bool widen) {
    // The box is remembered and a valid list made active even when there is no window to fill; a
    // shown box is emptied even when the list does not exist.
    m_pComboBox = box;
    bool shown = box && box->HasWindow();
    if (shown) box->ResetContent();
    if (!IsList(list)) return;
    m_nActiveList = list;
    if (!shown) return;
    int widest = 0;
    for (const ListedChoice& choice : m_ChoiceLists[list]) {
        std::string text = choice.DisplayText().ToUtf8();
        box->AddString(text);
        if (widen) widest = std::max(widest, box->TextWidth(text));
    }
    // With a widest text of 120 and an arrow of 17, the drop-down becomes 145 wide.
    if (widen && widest >= 1) box->SetDroppedWidth(widest + box->ScrollArrowWidth() + 8);
}

std::string& HalvorXmlEnum::SetChoices(std::string& out, char separator, int list) {
    out.clear();
    if (!IsList(list)) return out;
    m_nActiveList = list;
    HalvorXmlResources* user = m_pDocument ? m_pDocument->Resources() : nullptr;
    bool first = true;
    for (const ListedChoice& choice : m_ChoiceLists[list]) {
        if (!first) out += separator;
        first = false;
        std::string text;
        // The user's resource text is preferred; a choice without an id, or one the resources do
        // not know, falls back to its display text.
        if (user && choice.independentText.Length()) {
            text =
                user->Enumeration(m_strTypeName.c_str(), choice.independentText.ToUtf8().c_str());
        }
        out += text.empty() ? choice.DisplayText().ToUtf8() : text;
    }
    return out;
}

int HalvorXmlEnum::GetComboBoxPosition(bool* found, tolk::ComboBoxControl*) {
    // A text already read from the document is used again without a new read; only after a failed
    // read or none at all is the element read here.
    if (!m_bParsed) {
        CComBSTR text;
        ReadCurrentText(text);
    }
    int position = GetChoiceIndex(m_bstrValue, -1);
    // A stored id such as "Curve[Linear]_6" is not found by GetChoiceIndex, which knows only texts
    // and aliases. LocalValue turns it into "Linear", and the second search finds that.
    if (position < 0) {
        CComBSTR display(LocalValue(m_bstrValue.m_str, -1));
        if (!(display == m_bstrValue)) position = GetChoiceIndex(display, -1);
    }
    if (found) *found = position >= 0;
    return position;
}
