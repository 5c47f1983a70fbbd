// What a document produces: its saved text, the root's XML, the compressed
// form, and the rebuild of the whole document under a namespace.
#include "Platform/text/Format.h"
#include "TolkCommon/services/Language.h"
#include "TolkCommon/services/PackedXml.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"

using tolk::XmlDocument;
using tolk::XmlNode;

namespace {

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, since an empty text is found at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

bool HasElementChildren(const XmlNode& node) {
    for (const XmlNode& child : node.Children()) {
        if (child.Type() == tolk::XmlNodeType::Element) return true;
    }
    return false;
}

}  // namespace

// False means there is no DOM. A missing root or any exception on the way leaves as
// kXmlCodeSaveFailed, so a caller has to handle both.
bool HalvorXmlDocument::Save() {
    if (!m_pDom) return false;
    try {
        XmlNode root = m_pDom.DocumentElement();
        if (!root) throw kXmlCodeSaveFailed;
        bool wideEncoding = false;
        std::string encoding = GetLocalLanguageEncoding(wideEncoding);
        std::string text =
            tolk::Format("<?xml version=\"1.0\" encoding=\"%s\"?>\r\n", encoding.c_str()) +
            root.Xml();
        // Elements rebuilt under the namespace lose their prefix; the schema
        // location keeps it.
        if (text.find("<xsi:") != std::string::npos) {
            // The order matters: the schema location is parked under "xxx:" while every other
            // "xsi:" goes. `<xsi:Mode xsi:noNamespaceSchemaLocation=` becomes `<xsi:Mode
            // xxx:noNamespaceSchemaLocation=`, then `<Mode xxx:noNamespaceSchemaLocation=`, then
            // `<Mode xsi:noNamespaceSchemaLocation=`.
            ReplaceAll(text, "xsi:noNamespaceSchemaLocation", "xxx:noNamespaceSchemaLocation");
            ReplaceAll(text, "xsi:", "");
            ReplaceAll(text, "xxx:", "xsi:");
        }
        m_bstrXml = text;
        return true;
    } catch (...) {
        throw kXmlCodeSaveFailed;
    }
}

// Save's result is ignored, so without a DOM this gives the text of the last save. The text stays
// the document's own and the next save replaces it; a failing save throws from here.
HalvorXmlDocument::operator BSTR() {
    Save();
    return m_bstrXml;
}

// Gives the root as it stands, without the XML declaration or the prefix removal of Save, and
// reports failures as false instead of throwing.
bool HalvorXmlDocument::GenerateXML(BSTR* xml) {
    try {
        XmlNode root = m_pDom ? m_pDom.DocumentElement() : XmlNode();
        if (xml == nullptr || !root) return false;
        *xml = tolk::BstrFromUtf8(root.Xml());
        return *xml != nullptr;
    } catch (...) {
        return false;
    }
}

// Saves first, through the BSTR conversion. The caller frees the result with SysFreeString.
BSTR HalvorXmlDocument::GetCompressedXml() {
    return PackXmlText(tolk::BstrToUtf8(static_cast<BSTR>(*this)));
}

bool HalvorXmlDocument::GenerateCompressedXML(BSTR* compressed) {
    if (!m_pDom) return false;
    BSTR form = GetCompressedXml();
    // SysReAllocString frees what *compressed held before, so it must be null or a valid BSTR on
    // entry.
    bool copied = SysReAllocString(compressed, form) != 0;
    SysFreeString(form);
    return copied;
}

std::string HalvorXmlDocument::AddNamespacePrefix(BSTR name) {
    return "xsi:" + tolk::BstrToUtf8(name);
}

std::string& HalvorXmlDocument::GetNewElementName(std::string& name, BSTR nodeName) {
    name = tolk::BstrToUtf8(nodeName);
    return name;
}

void HalvorXmlDocument::SetNamespace(const char* namespaceUri) {
    XmlNode root = m_pDom.SelectSingleNode("/*");
    std::string uri = namespaceUri ? namespaceUri : "";
    // The new tree is built aside and takes the place of m_pDom at the very end, so an exception
    // during the copy leaves the old document in use.
    XmlDocument rebuilt = XmlDocument::Create();
    XmlNode newRoot = rebuilt.AsNode().AppendChild(
        rebuilt.CreateElementNS(AddNamespacePrefix(CComBSTR(root.Name())), uri));
    AddCarriageReturn(rebuilt.AsNode(), rebuilt);
    m_nDepth = 1;
    AddTabs(rebuilt.AsNode(), m_nDepth, rebuilt);
    for (const XmlNode& child : root.Children()) {
        CopyElementAndChildren(rebuilt, namespaceUri, newRoot, child);
    }
    m_pDom = rebuilt;
}

void HalvorXmlDocument::CopyElementAndChildren(const XmlDocument& target, const char* namespaceUri,
                                               const XmlNode& newParent, const XmlNode& source) {
    if (source.Type() != tolk::XmlNodeType::Element) return;
    std::string name;
    GetNewElementName(name, CComBSTR(source.Name()));
    XmlNode element = target.CreateElementNS(AddNamespacePrefix(CComBSTR(name)),
                                             namespaceUri ? namespaceUri : "");
    // Only a leaf takes its text here. A parent's text includes that of its descendants, which the
    // recursion below copies into their own elements.
    if (!HasElementChildren(source)) element.SetText(source.Text());
    newParent.AppendChild(element);
    AddCarriageReturn(newParent, target);
    AddTabs(newParent, m_nDepth, target);
    for (const XmlNode& child : source.Children()) {
        CopyElementAndChildren(target, namespaceUri, element, child);
    }
}
