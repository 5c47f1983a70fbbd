/*
 * Counts, appends and removes the text items of one list element directly in the document.
 * m_nCount keeps the count, with -1 for "not counted yet"; AppendString and RemoveAll keep it in
 * step, but after a change made elsewhere GetCount(true) is needed. InitializeFromSchema must find
 * the type name before Reset can look up the item limit by it. That limit is kept for callers;
 * AppendString does not check it.
 */
#include "TolkCommon/xml/HalvorXmlStringList.h"

#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/RowElements.h"
#include "TolkCommon/xml/SchemaQuery.h"

using tolk::XPathLiteral;

HalvorXmlStringList::HalvorXmlStringList(HalvorXmlDocument* document, const char* module,
                                         const char* itemName, const char* listName)
    : HalvorXmlVariable(document, module, itemName, VT_ARRAY, nullptr),
      m_strListName(listName ? listName : "") {}

std::string HalvorXmlStringList::ListElementQuery() const {
    return m_strModuleName.empty() ? "//" + m_strListName
                                   : "//" + m_strModuleName + "//" + m_strListName;
}

void HalvorXmlStringList::BuildListQuery(const char*, int index, CComBSTR& query) {
    std::string items = m_strModuleName.empty() ? "//" : "//" + m_strModuleName + "/";
    // The position counts over all matching items in the document, not within each list element.
    query = tolk::NthQuery(items + m_strListName + "/" + m_strVariableName, index);
}

int HalvorXmlStringList::GetCount(bool refresh) {
    if (!refresh && m_nCount != -1) return m_nCount;
    std::string items = ListElementQuery() + "/" + m_strVariableName;
    m_nCount = static_cast<int>(DocumentDom().SelectNodes(items).size());
    return m_nCount;
}

bool HalvorXmlStringList::IsValidIndex(int index) {
    return tolk::IsValidPosition(index, m_nCurrentIndex, GetCount(false));
}

bool HalvorXmlStringList::Exists(int index) {
    if (IsValidIndex(index)) return true;
    // IsValidIndex has just made sure that m_nCount is counted. With 3 items, 0 to 2 are valid, 3
    // appends an item and 4 gives false.
    return index == m_nCount && AppendString("(empty)", false);
}

void HalvorXmlStringList::RemoveAll() {
    tolk::XmlNode list = DocumentDom().SelectSingleNode(ListElementQuery());
    if (!list) return;
    tolk::RemoveChildrenNamed(list, m_strVariableName);
    m_nCount = 0;
}

bool HalvorXmlStringList::AppendString(const char* text, bool) {
    try {
        tolk::XmlDocument dom = DocumentDom();
        tolk::XmlNode list = dom.SelectSingleNode(ListElementQuery());
        if (!list) return false;
        // The layout text goes in ahead of the item, so it stays in the list if creating the item
        // then fails.
        m_pDocument->AddCarriageReturn(list);
        m_pDocument->AddTabs(list, 3);
        tolk::XmlNode item = dom.CreateElement(m_strVariableName);
        if (!item) return false;
        item.SetText(text ? text : "");
        if (!list.AppendChild(item)) return false;
    } catch (...) {
        return false;
    }
    // An unknown count must stay -1; adding one would make it 0 and pass for a real count.
    if (m_nCount != -1) ++m_nCount;
    return true;
}

bool HalvorXmlStringList::InitializeFromSchema() {
    tolk::XmlDocument schema = SchemaDom();
    if (!schema) return true;
    auto type = ModuleChildType(schema, m_strListName);
    if (type) m_strTypeName = *type;
    return true;
}

void HalvorXmlStringList::Reset() {
    // These are reset before the early returns, so a list without a document or schema also
    // forgets its old state.
    m_nCurrentIndex = -1;
    m_nCount = -1;
    m_nMaxCount = kDefaultMaxCount;
    if (!m_pDocument || !m_pSchema || m_strTypeName.empty()) return;
    tolk::XmlDocument schema = m_pSchema->DomPtr();
    if (!schema) return;
    m_nMaxCount = tolk::SchemaMaxOccurs(
        schema,
        "//xsd:complexType[@name=" + XPathLiteral(m_strTypeName) +
            "]/xsd:sequence/xsd:element[@name=" + XPathLiteral(m_strVariableName) + "]/@maxOccurs",
        kDefaultMaxCount);
}
