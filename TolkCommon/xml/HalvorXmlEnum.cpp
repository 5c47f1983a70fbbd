// The choice variable's lists and lookups.
#include "TolkCommon/xml/HalvorXmlEnum.h"

#include "Platform/text/Utf.h"

namespace {

// A string view may not be built from a null pointer, so null is turned into an empty view here.
std::u16string_view View(const OLECHAR* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

const OLECHAR* const HalvorXmlEnum::NoMatch = u"**NoMatch**";

HalvorXmlEnum::HalvorXmlEnum() : m_ChoiceLists(1) {}

HalvorXmlEnum::HalvorXmlEnum(HalvorXmlDocument* document, const char* module, const char* name,
                             HalvorXmlTable* table)
    : HalvorXmlVariable(document, module, name, VT_BSTR, table),
      m_ChoiceLists(1),
      m_nActiveList(-1) {}

// Only the value travels, not the choice lists. Reading `other` goes through its document and may
// write there, hence the non-const reference. The value is then looked up in this variable's own
// lists: an unmatched `other` gives -1, which clears the text here unless a choice has the value
// -1.
HalvorXmlEnum& HalvorXmlEnum::operator=(HalvorXmlEnum& other) {
    *this = static_cast<int>(other);
    return *this;
}

void HalvorXmlEnum::SetNumberOfChoiceLists(int count, bool keep) {
    if (count <= GetNumberOfChoiceLists() || count > kMaxChoiceLists) return;
    std::vector<ChoiceList> lists(static_cast<size_t>(count));
    if (keep) std::copy(m_ChoiceLists.begin(), m_ChoiceLists.end(), lists.begin());
    // The old lists are destroyed here, so pointers from GetChoices, LocalValue or GetChoiceString
    // are no longer valid once the lists grow.
    m_ChoiceLists = std::move(lists);
}

void HalvorXmlEnum::SetActiveChoiceList(int list) {
    m_nActiveList = IsList(list) ? list : -1;
}

void HalvorXmlEnum::AddChoice(const OLECHAR* text, int value, int list) {
    // With one list, adding to list 4 grows to five lists and leaves 1 to 3 empty. A negative
    // number, or 20 and above, passes this test by and is dropped by IsList below.
    if (list + 1 > GetNumberOfChoiceLists() && list < kMaxChoiceLists) {
        SetNumberOfChoiceLists(list + 1, true);
    }
    if (IsList(list)) m_ChoiceLists[list].emplace_back(text, value);
}

void HalvorXmlEnum::AddChoice(const OLECHAR* text, int value, const char* independentText,
                              int list) {
    if (list + 1 > GetNumberOfChoiceLists() && list < kMaxChoiceLists) {
        SetNumberOfChoiceLists(list + 1, true);
    }
    if (IsList(list)) m_ChoiceLists[list].emplace_back(text, value, independentText);
}

void HalvorXmlEnum::AddChoice(const OLECHAR* text, int value, HalvorXmlEnum* linked, int first,
                              int second, int list) {
    // The link belongs to the variable, not to the choice: each call replaces the one before, even
    // when `list` does not exist. The linked variable is not owned and must outlive its use.
    m_pLinked = linked;
    m_nLinkedFirst = first;
    m_nLinkedSecond = second;
    if (IsList(list)) m_ChoiceLists[list].emplace_back(text, value);
}

void HalvorXmlEnum::ClearChoices(int list) {
    if (list == -1) {
        // The lists are emptied, not removed; their number decides whether assignments may skip a
        // write.
        for (ChoiceList& choices : m_ChoiceLists) choices.clear();
    } else if (IsList(list)) {
        m_ChoiceLists[list].clear();
    }
}

void HalvorXmlEnum::SetChoiceList(const ChoiceList* choices, int list) {
    if (!IsList(list)) return;
    m_ChoiceLists[list] = choices ? *choices : ChoiceList();
}

ChoiceList* HalvorXmlEnum::GetChoices(int list) {
    return IsList(list) ? &m_ChoiceLists[list] : nullptr;
}

void HalvorXmlEnum::SetChoiceAlias(const CComBSTR& text, const CComBSTR& alias, int list) {
    if (!IsList(list)) return;
    for (ListedChoice& choice : m_ChoiceLists[list]) {
        if (choice.text == text) {
            choice.SetAlias(alias);
            return;
        }
    }
}

void HalvorXmlEnum::SetChoiceAlias(int value, const CComBSTR& alias, int list) {
    if (!IsList(list)) return;
    for (ListedChoice& choice : m_ChoiceLists[list]) {
        if (choice.value == value) {
            choice.SetAlias(alias);
            return;
        }
    }
}

// Besides giving the value, this sets m_bstrIndependent, which StoredText uses for the next write.
// Lists are searched in order, so with -1 a text found in lists 0 and 1 gives the value from list
// 0.
int HalvorXmlEnum::Lookup(const OLECHAR* text, int list) {
    std::u16string_view wanted = View(text);
    if (m_ChoiceLists.empty() || (wanted.empty() && !m_bAllowEmptyString)) {
        m_bstrIndependent.Empty();
        return INT_MAX;
    }
    for (int i = 0; i < GetNumberOfChoiceLists(); ++i) {
        if (list != -1 && i != list) continue;
        const ChoiceList& choices = m_ChoiceLists[i];
        for (size_t position = 0; position < choices.size(); ++position) {
            const ListedChoice& choice = choices[position];
            if (!choice.Matches(wanted)) continue;
            // The position counts within the choice's own list: a match on the third choice gives
            // 2, whichever list holds it.
            if (choice.IsByPosition()) {
                m_bstrIndependent.Empty();
                return static_cast<int>(position);
            }
            m_bstrIndependent = choice.independentText;
            return choice.value;
        }
    }
    // No id of an earlier lookup may be taken for this text.
    m_bstrIndependent.Empty();
    return INT_MAX;
}

// Also sets m_bstrIndependent, as the text lookup does, and clears it when nothing is found.
CComBSTR HalvorXmlEnum::Lookup(int value, int list) {
    if (m_ChoiceLists.empty()) return m_bstrValue;
    for (int i = 0; i < GetNumberOfChoiceLists(); ++i) {
        if (list != -1 && i != list) continue;
        const ChoiceList& choices = m_ChoiceLists[i];
        const ListedChoice* found = nullptr;
        for (const ListedChoice& choice : choices) {
            if (choice.value == value) {
                found = &choice;
                break;
            }
        }
        // The position is tried before the next list. With the values 3 and 6 in list 0, looking
        // up 1 finds no such value and takes the choice at position 1, whose value is 6; with -1
        // this comes before an exact 1 in list 1.
        if (!found && value >= 0 && static_cast<size_t>(value) < choices.size()) {
            found = &choices[static_cast<size_t>(value)];
        }
        if (found) {
            m_bstrIndependent = found->independentText;
            return found->DisplayText();
        }
    }
    m_bstrIndependent.Empty();
    return CComBSTR(NoMatch);
}

const OLECHAR* HalvorXmlEnum::LocalValue(const OLECHAR* text, int list) {
    list = ListOrActive(list);
    // When all lists are active only list 0 is searched, so a text found only in a later list
    // comes back unchanged.
    if (list < 0) list = 0;
    std::u16string_view wanted = View(text);
    if (!IsList(list) || wanted.empty()) return text;
    for (const ListedChoice& choice : m_ChoiceLists[list]) {
        if (choice.Matches(wanted)) return choice.DisplayText().m_str;
    }
    return text;
}

std::string HalvorXmlEnum::LocalValue(const char* text, int list) {
    CComBSTR wide(text);
    // The result may point into `wide`, so it is converted while `wide` still exists.
    return tolk::Utf16ToUtf8(View(LocalValue(wide.m_str, list)));
}

// Unlike Lookup, this does not compare the language-independent text, and unlike LocalValue it
// does not fall back to list 0: with all lists active, -1 gives -1.
int HalvorXmlEnum::GetChoiceIndex(const OLECHAR* text, int list) {
    list = ListOrActive(list);
    if (!IsList(list)) return -1;
    std::u16string_view wanted = View(text);
    const ChoiceList& choices = m_ChoiceLists[list];
    for (size_t position = 0; position < choices.size(); ++position) {
        const ListedChoice& choice = choices[position];
        if ((choice.alias.Length() && choice.alias.View() == wanted) ||
            choice.text.View() == wanted) {
            return static_cast<int>(position);
        }
    }
    return -1;
}

const OLECHAR* HalvorXmlEnum::GetChoiceString(int position, int list) {
    list = ListOrActive(list);
    // A negative position must be refused before the cast to size_t, which would turn it into a
    // huge number.
    if (!IsList(list) || position < 0) return nullptr;
    const ChoiceList& choices = m_ChoiceLists[list];
    if (static_cast<size_t>(position) >= choices.size()) return nullptr;
    return choices[static_cast<size_t>(position)].DisplayText().m_str;
}
