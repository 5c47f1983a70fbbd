// HalvorXmlStringList: a list element of a module whose children are text
// items of one name, the one-text counterpart of a table:
//
//   <M> <L> <I>text</I> <I>text</I> </L> </M>
//
// The variable's module name is M and its element name the item name I.
// Items are numbered from 0. The list counts, appends and removes items
// directly in the document and remembers the count between calls.
#pragma once

#include <string>

#include "TolkCommon/xml/HalvorXmlVariable.h"

class HalvorXmlStringList : public HalvorXmlVariable {
public:
    // The item limit of a new list, and after Reset when the schema gives none.
    static constexpr int kNewMaxCount = 48;
    static constexpr int kDefaultMaxCount = 30;

    // Registered with the document's variable list.
    HalvorXmlStringList(HalvorXmlDocument* document, const char* module, const char* itemName,
                        const char* listName);
    HalvorXmlStringList(const HalvorXmlStringList& other) = default;
    HalvorXmlStringList& operator=(const HalvorXmlStringList& other) = default;
    ~HalvorXmlStringList() override = default;

    std::string& ListName() { return m_strListName; }
    int GetMaxCount() const { return m_nMaxCount; }
    void SetMaxCount(int count) { m_nMaxCount = count; }

    // `query` becomes the XPath of item `index`: (//M/L/I)[index + 1], or
    // (//L/I)[index + 1] without a module name. `item` is not used.
    void BuildListQuery(const char* item, int index, CComBSTR& query);
    // The number of items: counted when `refresh` is true or nothing was
    // counted yet, else the count kept. DOM errors reach the caller.
    int GetCount(bool refresh);
    // An index of 0 or more: whether it is below the count; a negative one:
    // whether the list's current item is.
    bool IsValidIndex(int index);
    // Whether the index is valid; the index just past the last item is
    // appended first, with the text "(empty)".
    bool Exists(int index);
    // Removes every item (other children such as whitespace stay); the count
    // becomes 0. Nothing happens without the list element.
    void RemoveAll();
    // Appends an item holding `text`, laid out with a line feed and tabs;
    // false, and no item, when that fails. `flag` is not used.
    bool AppendString(const char* text, bool flag);

    // Finds the list's schema type; true.
    bool InitializeFromSchema() override;
    // Forgets the current item and the count, and reads the item limit from
    // the schema's maxOccurs of the item element (30 when it gives none).
    void Reset() override;

private:
    // "//M//L" or "//L": the list element.
    std::string ListElementQuery() const;

    std::string m_strListName;
    int m_nCurrentIndex = -1;
    int m_nMaxCount = kNewMaxCount;
    int m_nCount = -1;
};
