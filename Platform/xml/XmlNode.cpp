/*
 * Gives DOM-like access to a libxml2 tree through small handles that hold the document state, the
 * shared tree and a raw node pointer, so a tree lives as long as a handle to it. A namespace
 * declaration, which libxml2 keeps apart from the nodes, appears as an attribute: its handle
 * points to the element and to the declaration, so code that looks at the node's type must rule
 * out a declaration first. Changes go through XmlTree::Changed, which drops remembered selections
 * and text. A node that loses its parent enters the tree's detached set, which frees it with the
 * tree unless it is linked again.
 */
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string_view>

#include "Platform/xml/XPathEvaluator.h"
#include "Platform/xml/XmlLibrary.h"

namespace tolk {

using detail::ToXml;
using detail::XmlString;

namespace {

// Prefix "xs" and name "element" give "xs:element"; a default namespace has no prefix and gives
// the local name alone.
std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    if (ns != nullptr && ns->prefix != nullptr)
        return XmlString(ns->prefix) + ":" + XmlString(name);
    return XmlString(name);
}

// libxml2 also hangs children below other types, such as the text nodes of an attribute's value.
// This test keeps those out of the DOM's child calls.
bool HasChildList(const xmlNode* node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

// Empty text counts as white space, since nothing else is found in it.
bool IsWhitespace(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// libxml2 writes a namespace declaration's URI between quotes as it is, so a
// URI holding '<' (read from "&lt;") or a lone '&' would be written as text
// that no longer parses. While it lives, every such URI in the subtree holds
// its escaped form, which the writer then copies out unchanged. The parser
// itself keeps a '&' of a URI as "&#38;", which is written as it is.
class EscapedNamespaceUris {
public:
    // Changes the tree for as long as the object lives, even when the caller only reads XML, so no
    // other thread may use the tree meanwhile.
    explicit EscapedNamespaceUris(xmlNodePtr top) {
        for (xmlNodePtr node = top; node != nullptr; node = Next(top, node)) {
            if (node->type != XML_ELEMENT_NODE) continue;
            for (xmlNsPtr ns = node->nsDef; ns != nullptr; ns = ns->next) Escape(ns);
        }
    }
    // Puts back the very pointers that were there before and frees only the escaped copies.
    ~EscapedNamespaceUris() {
        for (auto& [ns, original] : m_originals) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = original;
        }
    }
    // A copy would hold the same list, and its destructor would free the escaped URIs a second
    // time.
    EscapedNamespaceUris(const EscapedNamespaceUris&) = delete;
    EscapedNamespaceUris& operator=(const EscapedNamespaceUris&) = delete;

private:
    // The node after `node` in document order, staying below `top`.
    static xmlNodePtr Next(xmlNodePtr top, xmlNodePtr node) {
        // Descends only into elements, as only they carry declarations.
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) return node->children;
        // Climbs until an ancestor has a next sibling. With a holding b and d, and b holding c,
        // the walk goes from c up to b and on to d; from d it reaches a, the top, and ends without
        // looking at the top's own siblings.
        for (; node != top; node = node->parent) {
            if (node->next != nullptr) return node->next;
        }
        return nullptr;
    }

    static std::string EscapedUri(std::string_view uri) {
        std::string escaped;
        for (size_t i = 0; i < uri.size(); ++i) {
            switch (uri[i]) {
                case '<':
                    escaped += "&lt;";
                    break;
                case '>':
                    escaped += "&gt;";
                    break;
                case '"':
                    escaped += "&quot;";
                    break;
                // Line breaks and tabs become character references because a parser turns the
                // plain characters in an attribute value into spaces.
                case '\r':
                    escaped += "&#13;";
                    break;
                case '\n':
                    escaped += "&#10;";
                    break;
                case '\t':
                    escaped += "&#9;";
                    break;
                case '&':
                    // "a&#38;b" stays as it is, while "a&b" becomes "a&amp;b". For a '&' at the
                    // very end, i + 1 equals the size, which substr accepts, and the empty rest
                    // leads to "&amp;".
                    escaped += uri.substr(i + 1).starts_with("#38;") ? "&" : "&amp;";
                    break;
                default:
                    escaped += uri[i];
            }
        }
        return escaped;
    }

    void Escape(xmlNsPtr ns) {
        if (ns->href == nullptr) return;
        const std::string uri = XmlString(ns->href);
        const std::string escaped = EscapedUri(uri);
        // Most URIs need no escaping; they cost no allocation in the tree and no entry to restore.
        if (escaped == uri) return;
        xmlChar* copy = xmlStrdup(ToXml(escaped));
        if (copy == nullptr) return;  // out of memory: written as it is
        // The old pointer is kept, not freed: the destructor hands it back to the declaration.
        m_originals.emplace_back(ns, ns->href);
        ns->href = copy;
    }

    std::vector<std::pair<xmlNsPtr, const xmlChar*>> m_originals;
};

std::string Serialize(xmlDocPtr doc, xmlNodePtr node) {
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    if (out == nullptr) throw XmlError("out of memory");
    {
        // The inner block ends the escaping right after the write, so the tree has its real URIs
        // again before the text is copied.
        EscapedNamespaceUris escaped(node);
        // Level 0 and format 0 add no indentation, so the text holds just the white space of the
        // tree.
        xmlNodeDumpOutput(out, doc, node, 0, 0, "UTF-8");
    }
    xmlOutputBufferFlush(out);
    // The content belongs to the buffer and must be copied before the close below frees it.
    std::string text(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                     xmlOutputBufferGetSize(out));
    xmlOutputBufferClose(out);
    return text;
}

// Links the node as the last child without merging it into a neighbouring
// text node, so that every node handed out stays what it was.
void LinkLastChild(xmlNodePtr parent, xmlNodePtr child) {
    // The child must be out of any sibling list and belong to the parent's document already: its
    // links are overwritten here and its document is not set.
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last != nullptr) {
        parent->last->next = child;
    } else {
        parent->children = child;
    }
    parent->last = child;
}

}  // namespace

XmlNode::XmlNode(std::shared_ptr<detail::XmlDocumentState> owner,
                 std::shared_ptr<detail::XmlTree> tree, xmlNodePtr node,
                 xmlNsPtr namespaceDeclaration)
    : m_owner(std::move(owner)),
      m_tree(std::move(tree)),
      m_node(node),
      m_namespaceDeclaration(namespaceDeclaration) {}

// A declaration's handle shares the node pointer with its element, so both pointers must match to
// tell the two apart.
bool XmlNode::operator==(const XmlNode& other) const {
    return m_node == other.m_node && m_namespaceDeclaration == other.m_namespaceDeclaration;
}

void XmlNode::RequireNode(const char* operation) const {
    if (m_node == nullptr) throw XmlError(std::string(operation) + " on a null node");
}

// Hands on the owner and tree of this node, so use it only for nodes of the same tree. A null
// pointer gives the null node, which lets callers pass a missing parent or child straight in.
XmlNode XmlNode::Wrap(xmlNodePtr node) const {
    return node ? XmlNode(m_owner, m_tree, node) : XmlNode();
}

XmlNodeType XmlNode::Type() const {
    RequireNode("nodeType");
    if (m_namespaceDeclaration != nullptr) return XmlNodeType::Attribute;
    switch (m_node->type) {
        case XML_ELEMENT_NODE:
            return XmlNodeType::Element;
        case XML_ATTRIBUTE_NODE:
            return XmlNodeType::Attribute;
        case XML_TEXT_NODE:
            return XmlNodeType::Text;
        case XML_CDATA_SECTION_NODE:
            return XmlNodeType::CData;
        case XML_ENTITY_REF_NODE:
            return XmlNodeType::EntityReference;
        case XML_PI_NODE:
            return XmlNodeType::ProcessingInstruction;
        case XML_COMMENT_NODE:
            return XmlNodeType::Comment;
        case XML_DOCUMENT_NODE:
            return XmlNodeType::Document;
        case XML_DTD_NODE:
            return XmlNodeType::DocumentType;
        default:
            return XmlNodeType::Other;
    }
}

int XmlNode::Line() const {
    RequireNode("line");
    if (m_namespaceDeclaration != nullptr) return 0;
    const long line = xmlGetLineNo(m_node);
    // libxml2 answers -1 when it knows no line; that and 0 both come out as 0.
    return line > 0 ? static_cast<int>(line) : 0;
}

std::string XmlNode::Name() const {
    RequireNode("nodeName");
    if (m_namespaceDeclaration != nullptr) {
        const xmlChar* prefix = m_namespaceDeclaration->prefix;
        return prefix ? "xmlns:" + XmlString(prefix) : "xmlns";
    }
    switch (m_node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            return QualifiedName(m_node->ns, m_node->name);
        case XML_TEXT_NODE:
            return "#text";
        case XML_CDATA_SECTION_NODE:
            return "#cdata-section";
        case XML_COMMENT_NODE:
            return "#comment";
        case XML_DOCUMENT_NODE:
            return "#document";
        default:
            return XmlString(m_node->name);
    }
}

std::string XmlNode::Text() const {
    RequireNode("text");
    if (m_namespaceDeclaration != nullptr) return XmlString(m_namespaceDeclaration->href);
    return detail::TakeXmlString(xmlNodeGetContent(m_node));
}

// Sets an element's text without replacing nodes, so that a text node handed out earlier stays in
// place. False means nothing was done and SetText must rebuild the children. Needs an element that
// is not a declaration handle.
bool XmlNode::SetOnlyText(const std::string& value) const {
    xmlNodePtr only = m_node->children;
    // Without children, an empty value is already there; any other needs a new text node.
    if (only == nullptr) return value.empty();
    if (only->next != nullptr || only->type != XML_TEXT_NODE) return false;
    // An empty value must leave no text node behind, so SetText removes the child instead.
    if (value.empty()) return false;
    // Equal text returns before Changed, which keeps the remembered queries and XML text.
    if (XmlString(only->content) == value) return true;
    m_tree->Changed();
    xmlNodeSetContentLen(only, ToXml(value), static_cast<int>(value.size()));
    return true;
}

void XmlNode::SetText(std::string_view text) const {
    RequireNode("text");
    std::string value(text);
    if (m_namespaceDeclaration == nullptr && m_node->type == XML_ELEMENT_NODE &&
        SetOnlyText(value)) {
        return;
    }
    m_tree->Changed();
    if (m_namespaceDeclaration != nullptr) {
        // The declaration owns its URI, so the old one is freed and a copy of the new one put in.
        xmlFree(const_cast<xmlChar*>(m_namespaceDeclaration->href));
        m_namespaceDeclaration->href = xmlStrdup(ToXml(value));
        return;
    }
    switch (m_node->type) {
        case XML_ELEMENT_NODE:
            while (m_node->children != nullptr) {
                xmlNodePtr child = m_node->children;
                xmlUnlinkNode(child);
                // The old children are not freed, as handles may still point to them; they live on
                // in the detached set.
                m_tree->detached.insert(child);
            }
            if (!value.empty()) LinkLastChild(m_node, xmlNewDocText(m_tree->doc, ToXml(value)));
            return;
        case XML_ATTRIBUTE_NODE:
            if (m_node->parent == nullptr) throw XmlError("an attribute without element");
            // libxml2 finds the attribute by namespace and name and replaces its value in place,
            // so this handle keeps pointing to it.
            xmlSetNsProp(m_node->parent, m_node->ns, m_node->name, ToXml(value));
            return;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            // For these node types the text is stored as given, with no entity references read
            // from it; escaping happens on writing.
            xmlNodeSetContentLen(m_node, ToXml(value), static_cast<int>(value.size()));
            return;
        default:
            throw XmlError("the text of a " + Name() + " node cannot be set");
    }
}

std::string XmlNode::Xml() const {
    RequireNode("xml");
    // Answered before the remembered text is looked at, because that is keyed by node and m_node
    // is the whole element here.
    if (m_namespaceDeclaration != nullptr) {
        xmlChar* escaped = xmlEncodeSpecialChars(m_tree->doc, m_namespaceDeclaration->href);
        return Name() + "=\"" + detail::TakeXmlString(escaped) + "\"";
    }
    if (!m_tree->rememberXml) return Written();
    // Only one node's text is kept: asking for A, B and A again writes three times. The text is
    // stored before the key, so a throw while writing leaves the old pair intact.
    if (m_tree->xmlOf != m_node) {
        m_tree->xmlText = Written();
        m_tree->xmlOf = m_node;
    }
    return m_tree->xmlText;
}

std::string XmlNode::Written() const {
    if (m_node->type == XML_DOCUMENT_NODE) {
        std::string text = "<?xml version=\"1.0\"?>\n";
        // Each top level node gets its own line: a document with just an empty element a gives the
        // XML declaration, "<a/>" and a closing line break.
        for (xmlNodePtr child = m_node->children; child != nullptr; child = child->next) {
            text += Serialize(m_tree->doc, child) + "\n";
        }
        return text;
    }
    std::string text = Serialize(m_tree->doc, m_node);
    // The writer puts the space that separates attributes in front, as in ' a="1"'; it is cut off
    // here.
    if (m_node->type == XML_ATTRIBUTE_NODE && !text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

XmlNode XmlNode::Parent() const {
    RequireNode("parentNode");
    // libxml2 does link an attribute to its element, but in the DOM an attribute has no parent.
    if (m_namespaceDeclaration != nullptr || m_node->type == XML_ATTRIBUTE_NODE) return XmlNode();
    return Wrap(m_node->parent);
}

XmlNode XmlNode::FirstChild() const {
    RequireNode("firstChild");
    if (m_namespaceDeclaration != nullptr || !HasChildList(m_node)) return XmlNode();
    return Wrap(m_node->children);
}

XmlNodeList XmlNode::Children() const {
    RequireNode("childNodes");
    XmlNodeList children;
    if (m_namespaceDeclaration != nullptr || !HasChildList(m_node)) return children;
    // The list is a snapshot: later changes of the tree do not alter it.
    for (xmlNodePtr child = m_node->children; child != nullptr; child = child->next) {
        children.push_back(Wrap(child));
    }
    return children;
}

XmlNodeList XmlNode::Attributes() const {
    RequireNode("attributes");
    XmlNodeList attributes;
    if (m_namespaceDeclaration != nullptr || m_node->type != XML_ELEMENT_NODE) return attributes;
    // Declarations come first, each as a handle on this element plus the declaration.
    for (xmlNsPtr ns = m_node->nsDef; ns != nullptr; ns = ns->next) {
        attributes.push_back(XmlNode(m_owner, m_tree, m_node, ns));
    }
    for (xmlAttrPtr attribute = m_node->properties; attribute != nullptr;
         attribute = attribute->next) {
        // The cast works because libxml2 lays out the leading fields of an attribute like those of
        // a node.
        attributes.push_back(Wrap(reinterpret_cast<xmlNodePtr>(attribute)));
    }
    return attributes;
}

bool XmlNode::SetAttribute(std::string_view name, std::string_view value) const {
    RequireNode("setAttribute");
    m_tree->Changed();
    if (m_namespaceDeclaration != nullptr || m_node->type != XML_ELEMENT_NODE) return false;
    // Matches the name as written, prefix included, and not the namespace URI. Declarations are in
    // the list too, so setting an existing "xmlns:a" changes its URI through SetText.
    for (const XmlNode& attribute : Attributes()) {
        if (attribute.Name() == name) {
            attribute.SetText(value);
            return true;
        }
    }
    std::string qualified(name);
    std::string text(value);
    if (xmlValidateQName(ToXml(qualified), 0) != 0) return false;
    size_t colon = qualified.find(':');
    std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
    std::string local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    if (qualified == "xmlns" || prefix == "xmlns") {
        // "xmlns:a" splits into prefix "xmlns" and local "a" and declares prefix a; plain "xmlns"
        // has no prefix and declares the default namespace.
        return xmlNewNs(m_node, ToXml(text), prefix.empty() ? nullptr : ToXml(local)) != nullptr;
    }
    // With an undeclared prefix the search gives null, and the attribute is added without
    // namespace under its full name, such as "a:b".
    xmlNsPtr ns = prefix.empty() ? nullptr : xmlSearchNs(m_tree->doc, m_node, ToXml(prefix));
    xmlAttrPtr added = ns ? xmlNewNsProp(m_node, ns, ToXml(local), ToXml(text))
                          : xmlNewProp(m_node, ToXml(qualified), ToXml(text));
    return added != nullptr;
}

// Makes the child ready for linking below this node. Within one tree the node itself moves; from
// another tree a deep copy is made and the original stays where it is. The result is in neither a
// child list nor the detached set, so the caller must link it at once.
XmlNode XmlNode::AdoptChild(const XmlNode& child) const {
    if (child.m_tree == m_tree) {
        // Walks up from the new parent, so a node is refused both below itself and below its
        // descendants. This comes before any unlinking, so the tree keeps its shape on a throw.
        for (xmlNodePtr ancestor = m_node; ancestor != nullptr; ancestor = ancestor->parent) {
            if (ancestor == child.m_node) throw XmlError("a node cannot be appended below itself");
        }
        if (child.m_node->parent != nullptr) {
            xmlUnlinkNode(child.m_node);
        } else {
            m_tree->detached.erase(child.m_node);
        }
        return child;
    }
    xmlNodePtr copy = xmlDocCopyNode(child.m_node, m_tree->doc, 1);
    if (copy == nullptr) throw XmlError("cannot copy the node into this document");
    return Wrap(copy);
}

// Runs before anything changes. `replaced` is the child about to leave, or null when appending.
void XmlNode::CheckNewChild(const XmlNode& child, const char* operation,
                            xmlNodePtr replaced) const {
    RequireNode(operation);
    child.RequireNode(operation);
    if (m_namespaceDeclaration != nullptr || !HasChildList(m_node)) {
        throw XmlError("a " + Name() + " node takes no children");
    }
    XmlNodeType type = child.Type();
    if (type == XmlNodeType::Attribute || type == XmlNodeType::Document ||
        type == XmlNodeType::DocumentType) {
        throw XmlError("a " + child.Name() + " node cannot be made a child");
    }
    if (m_node->type == XML_DOCUMENT_NODE) {
        xmlNodePtr root = xmlDocGetRootElement(m_tree->doc);
        // The present root may be appended again, which moves it to the end, and may give way to
        // another element when it is the one replaced.
        if (type == XmlNodeType::Element && root != nullptr && root != child.m_node &&
            root != replaced) {
            throw XmlError("only one top level element is allowed");
        }
        if ((type == XmlNodeType::Text && !IsWhitespace(child.Text())) ||
            type == XmlNodeType::CData || type == XmlNodeType::EntityReference) {
            throw XmlError("text is not allowed at the top level of a document");
        }
    }
}

void XmlNode::RequireChild(const XmlNode& child, const char* what) const {
    // A declaration's node pointer is its element, and an attribute's parent is its element, so
    // both would pass the parent test and are refused by name.
    if (!child || child.m_tree != m_tree || child.m_namespaceDeclaration != nullptr ||
        child.m_node->type == XML_ATTRIBUTE_NODE || child.m_node->parent != m_node ||
        m_namespaceDeclaration != nullptr) {
        throw XmlError(std::string("the node to ") + what + " is not a child of this node");
    }
}

XmlNode XmlNode::AppendChild(const XmlNode& child) const {
    CheckNewChild(child, "appendChild", nullptr);
    m_tree->Changed();
    // Go on with the returned node, which is a copy when the child came from another tree.
    XmlNode appended = AdoptChild(child);
    LinkLastChild(m_node, appended.m_node);
    if (appended.Type() == XmlNodeType::Element) {
        // Must follow the linking: it looks up the ancestors for declarations that the subtree's
        // namespaces can refer to.
        xmlDOMWrapReconcileNamespaces(nullptr, appended.m_node, 0);
    }
    return appended;
}

XmlNode XmlNode::ReplaceChild(const XmlNode& newChild, const XmlNode& oldChild) const {
    RequireNode("replaceChild");
    RequireChild(oldChild, "replace");
    CheckNewChild(newChild, "replaceChild", oldChild.m_node);
    m_tree->Changed();
    // Adopting would unlink the old child and leave no place to put the new one.
    if (newChild == oldChild) return oldChild;
    XmlNode placed = AdoptChild(newChild);
    xmlReplaceNode(oldChild.m_node, placed.m_node);
    // The replaced node has no parent now; the set keeps it valid for its handles and frees it
    // with the tree.
    m_tree->detached.insert(oldChild.m_node);
    if (placed.Type() == XmlNodeType::Element) {
        xmlDOMWrapReconcileNamespaces(nullptr, placed.m_node, 0);
    }
    return placed;
}

XmlNode XmlNode::RemoveChild(const XmlNode& child) const {
    RequireNode("removeChild");
    RequireChild(child, "remove");
    m_tree->Changed();
    // Unlike a plain unlink, this also detaches the subtree's namespaces from declarations on
    // ancestors it leaves behind.
    xmlDOMWrapRemoveNode(nullptr, m_tree->doc, child.m_node, 0);
    m_tree->detached.insert(child.m_node);
    return child;
}

XmlNode XmlNode::Clone(bool deep) const {
    RequireNode("cloneNode");
    if (m_namespaceDeclaration != nullptr || m_node->type == XML_ATTRIBUTE_NODE ||
        m_node->type == XML_DOCUMENT_NODE) {
        throw XmlError("a " + Name() + " node cannot be cloned here");
    }
    // 1 copies the whole subtree; 2 copies an element with its attributes and declarations but
    // without children.
    xmlNodePtr copy = xmlDocCopyNode(m_node, m_tree->doc, deep ? 1 : 2);
    if (copy == nullptr) throw XmlError("cannot clone the node");
    m_tree->detached.insert(copy);
    return Wrap(copy);
}

// Tries three sources in turn: the remembered queries, the name path selections and the full XPath
// evaluator. What either of the last two finds is kept for the next call if the document remembers
// queries.
XmlNodeList XmlNode::Evaluate(std::string_view xpath, bool firstOnly) const {
    RequireNode("selectNodes");
    detail::XmlLibraryScope library;
    // The context node and the first-only flag belong to the key, since the same expression can
    // select other nodes with either changed.
    detail::RememberedQueries::Query query{m_node, firstOnly, std::string(xpath)};
    const detail::Namespaces& namespaces = m_owner->selectionNamespaces;
    detail::RememberedQueries* remembered = m_tree->remembered.get();
    detail::SelectedNodes selected;
    if (!remembered || !remembered->Find(query, namespaces, selected)) {
        if (!m_tree->namePaths.SelectNth(query.expression, m_tree->doc, selected) &&
            !detail::XPathEvaluator::ForThisThread().Select(query.expression, m_tree->doc, m_node,
                                                            namespaces, firstOnly, selected)) {
            throw XmlError("the XPath '" + query.expression + "' does not select nodes");
        }
        if (remembered) remembered->Keep(query, namespaces, selected);
    }
    XmlNodeList nodes;
    nodes.reserve(selected.size());
    for (xmlNodePtr node : selected) nodes.push_back(Wrap(node));
    return nodes;
}

XmlNode XmlNode::SelectSingleNode(std::string_view xpath) const {
    XmlNodeList nodes = Evaluate(xpath, true);
    return nodes.empty() ? XmlNode() : nodes.front();
}

XmlNodeList XmlNode::SelectNodes(std::string_view xpath) const {
    return Evaluate(xpath, false);
}

XmlDocument XmlNode::OwnerDocument() const {
    // Returns the document object, whose current tree may by now be another than this node's.
    return XmlDocument(m_owner);
}

}  // namespace tolk
