// Editing a document: modules filled from the schema, their layout text,
// and single values read and written by XPath.
#include "Platform/com/CComVariant.h"
#include "Platform/com/ComError.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/XmlFunctions.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/XmlNumbers.h"

using tolk::XmlDocument;
using tolk::XmlNode;
using tolk::XmlNodeList;
using tolk::XPathLiteral;

namespace {

// The element declarations of a named complex type.
std::string TypeElementsQuery(const std::string& typeName) {
    // The xsd prefix resolves because loading a schema document sets its selection namespaces.
    // XPathLiteral quotes the name, so a quote character in it cannot end the predicate early.
    return tolk::Format("//xsd:complexType[@name=%s]/xsd:sequence/xsd:element",
                        XPathLiteral(typeName).c_str());
}

}  // namespace

bool HalvorXmlDocument::HasModule(const char* name) {
    if (!m_pDom) throw ComError(E_POINTER);
    // The name is put into the path unquoted and so may itself be a path: "A/B" finds a B directly
    // under an A at any depth.
    return static_cast<bool>(m_pDom.SelectSingleNode("//" + std::string(name ? name : "")));
}

bool HalvorXmlDocument::AddModule(const char* name, const char* typeName) {
    // The DOM test has to come first, since HasModule throws without a DOM.
    if (!m_pDom || (name != nullptr && HasModule(name))) return true;
    XmlDocument schema = m_pSchema ? m_pSchema->DomPtr() : XmlDocument();
    if (m_bIsSchema || !schema) return false;
    // With a type name the declarations come from that named type. Without one they come from a
    // complex type written inside an element declaration, under the compositor held in
    // m_strCompositor, which the constructor sets to "xsd:sequence".
    XmlNodeList declarations =
        schema.SelectNodes(typeName ? TypeElementsQuery(typeName)
                                    : tolk::Format("//xsd:element/xsd:complexType/%s/xsd:element",
                                                   m_strCompositor.c_str()));
    XmlNode root = m_pDom.SelectSingleNode("/*");
    // Checked before the first append, so a type without declarations leaves the document
    // unchanged.
    if (declarations.empty() || !root) return false;
    if (name != nullptr) {
        XmlNode module = root.AppendChild(m_pDom.CreateElement(name));
        AddCarriageReturn(root);
        // Each element brings its own line feed and two tabs in front of it. The line feed and
        // single tab added after the loop put the module's end tag on a line of its own, one level
        // in.
        for (const XmlNode& declaration : declarations) AddElement(module, declaration, 2);
        AddCarriageReturn(module);
        AddTabs(module, 1);
    } else {
        // Without a module name: the root's own simple-typed elements.
        for (const XmlNode& declaration : declarations) {
            std::string type;
            // Only a type that the schema declares by name as a simpleType passes. An element of a
            // complex type is left out, and so is one of a built-in type such as xsd:string, which
            // has no declaration to find.
            if (GetAttribute(declaration, "type", type) &&
                schema.SelectSingleNode(
                    tolk::Format("//xsd:simpleType[@name=%s]", XPathLiteral(type).c_str()))) {
                AddElement(root, declaration, 1);
            }
        }
        AddCarriageReturn(root);
    }
    return false;
}

// Works together with AddDefaultChildren, which calls back here for rows and columns. A
// declaration without a name, such as a reference, gives an empty node, and nothing is appended,
// not even layout text.
XmlNode HalvorXmlDocument::AddElement(const XmlNode& parent, const XmlNode& declaration,
                                      int depth) {
    std::string name;
    if (!GetAttribute(declaration, "name", name)) return {};
    XmlNode element = m_pDom.CreateElement(name);
    // Layout text is appended to the parent before the element, because children keep the order in
    // which they are appended.
    AddCarriageReturn(parent);
    AddTabs(parent, depth);
    parent.AppendChild(element);
    std::string defaultValue;
    // A declared default becomes the element's text, and its type is then not looked at.
    if (GetAttribute(declaration, "default", defaultValue)) {
        element.SetText(defaultValue);
    } else {
        AddDefaultChildren(declaration, element);
    }
    return element;
}

// Fills an element of a table type. If the type's sequence holds Row with minOccurs 1, and Row's
// own sequence holds Time and Flow, the element gets one Row containing Time and Flow, each with
// its declared default.
void HalvorXmlDocument::AddDefaultChildren(const XmlNode& declaration, const XmlNode& element) {
    std::string type;
    if (!GetAttribute(declaration, "type", type)) return;
    // A table type: a sequence of one row element whose columns are a sequence.
    XmlDocument schema = m_pSchema->DomPtr();
    // The query matches complex types only, so an element of a simple type finds no row and stays
    // empty.
    std::string rowQuery = TypeElementsQuery(type);
    XmlNode columns = schema.SelectSingleNode(rowQuery + "/xsd:complexType/xsd:sequence");
    XmlNode row = schema.SelectSingleNode(rowQuery);
    if (!columns || !row) return;
    std::string minOccurs;
    GetAttribute(row, "minOccurs", minOccurs);
    // A minimum of 0, or one that does not read as a number, leaves the table without rows; 1 and
    // 3 both give a single row.
    if (TextToInt32(minOccurs).value_or(0) <= 0) return;
    // One row, whatever the minimum.
    XmlNodeList columnDeclarations = columns.SelectNodes("xsd:element");
    XmlNode rowElement = AddElement(element, row, 2);
    if (!rowElement) return;
    for (const XmlNode& column : columnDeclarations) AddElement(rowElement, column, 2);
}

bool HalvorXmlDocument::RemoveModule(const char* name) {
    if (!m_pDom) return false;
    try {
        // Takes the first match in document order, so a second module of the same name remains.
        // The line feed that AddModule put behind the module stays too.
        XmlNode module = m_pDom.SelectSingleNode("//" + std::string(name ? name : ""));
        if (!module) return false;
        m_pDom.DocumentElement().RemoveChild(module);
        return true;
    } catch (...) {
        DiagnosticLog(DiagDebug, "DEBUG", "Exception in RemoveModule(%.40s)", name ? name : "");
        return false;
    }
}

bool HalvorXmlDocument::RemoveAllModules() {
    XmlNode root = m_pDom ? m_pDom.DocumentElement() : XmlNode();
    if (!root) return false;
    bool removed = false;
    // The first child is fetched anew each time, because a removed node no longer leads to its
    // siblings. Layout text and comments are children as well: they go too and count as removed.
    // The root and its attributes stay.
    for (XmlNode child = root.FirstChild(); child; child = root.FirstChild()) {
        root.RemoveChild(child);
        removed = true;
    }
    return removed;
}

void HalvorXmlDocument::AddCarriageReturn(const XmlNode& node, const XmlDocument& dom) {
    // A node of another document needs that document passed as dom, so that the text node is made
    // by the document it goes into.
    node.AppendChild((dom ? dom : m_pDom).CreateTextNode("\n"));
}

void HalvorXmlDocument::AddTabs(const XmlNode& node, int count, const XmlDocument& dom) {
    // The lower bound also keeps a negative count from turning into a huge unsigned string length.
    node.AppendChild((dom ? dom : m_pDom).CreateTextNode(std::string(count < 1 ? 1 : count, '\t')));
}

bool HalvorXmlDocument::Get(BSTR xpath, int& value) {
    if (!m_pDom) throw ComError(E_POINTER);
    XmlNode node = m_pDom.SelectSingleNode(tolk::BstrToUtf8(xpath));
    if (!node) return false;
    value = ParseLeadingInt(node.Text());
    return true;
}

bool HalvorXmlDocument::Get(BSTR xpath, float& value) {
    if (!m_pDom) throw ComError(E_POINTER);
    XmlNode node = m_pDom.SelectSingleNode(tolk::BstrToUtf8(xpath));
    if (!node) return false;
    value = ParseDecimalText(node.Text(), '.');
    return true;
}

// Unlike the number forms, this one throws nothing out: a missing DOM, a bad path and an empty
// selection all give false with a null output. A string the caller held there before is
// overwritten, not freed.
bool HalvorXmlDocument::Get(BSTR xpath, BSTR* value) {
    if (value == nullptr) return false;
    *value = nullptr;
    try {
        XmlNode node = SelectNode(xpath);
        if (!node) return false;
        *value = tolk::BstrFromUtf8(node.Text());
        return *value != nullptr;
    } catch (...) {
        return false;
    }
}

XmlNode HalvorXmlDocument::SelectNode(BSTR xpath) const {
    return m_pDom ? m_pDom.SelectSingleNode(tolk::BstrToUtf8(xpath)) : XmlNode();
}

// Shared by the Put forms. It writes only to a node that already exists: a path that selects
// nothing gives false, and no element is created.
bool HalvorXmlDocument::PutText(BSTR xpath, const std::string& text) {
    try {
        XmlNode node = SelectNode(xpath);
        if (!node) return false;
        node.SetText(text);
        return true;
    } catch (...) {
        return false;
    }
}

bool HalvorXmlDocument::Put(BSTR xpath, int value) {
    return PutText(xpath, tolk::Format("%d", value));
}

bool HalvorXmlDocument::Put(BSTR xpath, float value) {
    CComVariant text(value);
    // When the conversion fails, PutText is not called and the node keeps its text.
    return SUCCEEDED(text.ChangeType(VT_BSTR)) && PutText(xpath, tolk::BstrToUtf8(text.bstrVal));
}

bool HalvorXmlDocument::Put(BSTR xpath, const CComBSTR& value) {
    return PutText(xpath, value.ToUtf8());
}
