// A small document object model over libxml2 with the behaviour the suite's
// XML code relies on: counted references to documents and nodes, qualified
// node names, namespace declarations seen as attributes, whitespace-only text
// dropped when parsing (unless xml:space says "preserve"), parse errors as
// results, XPath 1.0 selection with prefixes bound per document.
//
// Safety: every text and file is parsed without network access; a document
// with a document type declaration (and so any DTD or entity declaration) is
// refused with a parse error. What Xml() writes always loads again.
//
// Ownership: a document and its nodes share the parsed tree; a node keeps the
// tree alive, also after the document was loaded again or dropped. Nodes that
// are created, cloned or removed and never appended are freed with the tree.
// Node and document handles are cheap to copy; copies refer to the same node,
// and like pointers, a const handle still reaches a node that can change.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlNs;

namespace tolk {

namespace detail {
struct XmlTree;
struct XmlDocumentState;
}  // namespace detail

// A DOM call that cannot be carried out: an XPath the engine rejects, removing
// a node that is not a child, appending where the tree does not allow it.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the last load of a document failed (empty reason after a good load).
struct XmlParseError {
    int line = 0;
    std::string reason;
};

enum class XmlNodeType {
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    Other = 0,
};

class XmlDocument;
class XmlNode;
using XmlNodeList = std::vector<XmlNode>;

class XmlNode {
public:
    XmlNode() = default;  // the null node

    explicit operator bool() const { return m_node != nullptr; }
    // Same node of the same tree.
    bool operator==(const XmlNode& other) const;

    XmlNodeType Type() const;
    // The qualified name ("xsd:element"), "xmlns:xsd" for a namespace
    // declaration, "#text", "#comment", "#cdata-section", "#document".
    std::string Name() const;
    // The text of the node and all its descendants; an attribute's value.
    std::string Text() const;
    // An element's children are replaced by one text node (none for an empty
    // text); a text, comment or attribute takes the text as its value. An
    // element whose only child is a text node keeps that node, which takes
    // the new text, so a value set again and again does not grow the tree;
    // a text equal to the one there changes nothing.
    void SetText(std::string_view text) const;
    // The node as XML: no declaration, attributes in double quotes, "<X/>" for
    // an empty element. A document gives its declaration and its nodes.
    std::string Xml() const;

    // The line of the text the node was parsed from; 0 for a node made or
    // changed since.
    int Line() const;

    XmlNode Parent() const;
    XmlNode FirstChild() const;
    XmlNodeList Children() const;
    // An element's attributes, its namespace declarations first; empty for
    // other nodes.
    XmlNodeList Attributes() const;
    // Sets the value of the element's attribute of that qualified name,
    // adding the attribute when it has none; false for a node that is not an
    // element.
    bool SetAttribute(std::string_view name, std::string_view value) const;

    // Appends the node as the last child and returns it. A node that sits
    // elsewhere in the same tree moves; a node of another document is copied
    // into this one and the copy is returned. Throws XmlError where the tree
    // does not allow the child.
    XmlNode AppendChild(const XmlNode& child) const;
    // Puts `newChild` in the place of the child `oldChild` and returns the
    // node now in that place; `newChild` moves or is copied as for
    // AppendChild, and `oldChild` stays usable, without parent. Throws
    // XmlError when `oldChild` is not a child of this node or where the tree
    // does not allow `newChild`.
    XmlNode ReplaceChild(const XmlNode& newChild, const XmlNode& oldChild) const;
    // Removes a child and returns it (it stays usable, without parent). Throws
    // XmlError when the node is not a child of this one.
    XmlNode RemoveChild(const XmlNode& child) const;
    // A copy of the node without parent; with deep, of its whole subtree.
    XmlNode Clone(bool deep) const;

    // XPath 1.0 from this node, with the prefixes of the owner document's
    // "SelectionNamespaces". Throws XmlError for an expression the engine
    // rejects or one that does not give nodes.
    XmlNode SelectSingleNode(std::string_view xpath) const;
    XmlNodeList SelectNodes(std::string_view xpath) const;

    XmlDocument OwnerDocument() const;

private:
    friend class XmlDocument;
    friend struct detail::XmlTree;
    XmlNode(std::shared_ptr<detail::XmlDocumentState> owner, std::shared_ptr<detail::XmlTree> tree,
            _xmlNode* node, _xmlNs* namespaceDeclaration = nullptr);

    void RequireNode(const char* operation) const;
    XmlNode Wrap(_xmlNode* node) const;
    // SetText on an element that has no child or only one text node: true
    // when done so, false when the children must be replaced.
    bool SetOnlyText(const std::string& value) const;
    XmlNode AdoptChild(const XmlNode& child) const;
    // Throws unless `child` may become a child of this node, in the place of
    // `replaced` when that is not null.
    void CheckNewChild(const XmlNode& child, const char* operation, _xmlNode* replaced) const;
    // Throws unless `child` is a child of this node.
    void RequireChild(const XmlNode& child, const char* what) const;
    XmlNodeList Evaluate(std::string_view xpath, bool firstOnly) const;
    // Xml() of an element, text, attribute or document node, written anew.
    std::string Written() const;

    std::shared_ptr<detail::XmlDocumentState> m_owner;
    std::shared_ptr<detail::XmlTree> m_tree;
    _xmlNode* m_node = nullptr;
    // Set for a namespace declaration seen as an attribute; m_node is then the
    // element that declares it.
    _xmlNs* m_namespaceDeclaration = nullptr;
};

// A DOM document: a counted reference, null until made with Create.
class XmlDocument {
public:
    XmlDocument() = default;
    static XmlDocument Create();

    explicit operator bool() const { return m_state != nullptr; }
    bool operator==(const XmlDocument& other) const { return m_state == other.m_state; }

    // Parses text; its encoding declaration is ignored. On failure the
    // document is left empty and ParseError tells why.
    bool LoadXml(std::string_view utf8);
    bool LoadXml(std::u16string_view utf16);
    // Loads a file; its encoding comes from its byte-order mark or its
    // declaration. Failure as for LoadXml.
    bool Load(const std::string& path);
    // What Load(path) makes of a file that holds `bytes`, for a caller that
    // has read the file itself.
    bool LoadFileBytes(std::string_view bytes, const std::string& path);
    const XmlParseError& ParseError() const;
    // Writes the document (Xml(), UTF-8) to the file in place of what it
    // held: through a temporary file beside it that is renamed over it, so a
    // failed write leaves the old file whole. False when it cannot be written.
    bool Save(const std::string& path) const;

    // "SelectionLanguage" (only "XPath") and "SelectionNamespaces" (a list of
    // xmlns:prefix='uri', separated by blanks); false for anything else.
    bool SetProperty(std::string_view name, std::string_view value);

    // From now on, what a query from a node of the document's tree selects
    // is remembered and given again without evaluating, until the tree
    // changes through this layer; a tree loaded later remembers too. For
    // documents read far more often than changed, such as a schema.
    void RememberQueries();

    // From now on, the XML text of the node last written out with Xml() is
    // remembered and given again without writing it anew, until the tree
    // changes through this layer; a tree loaded later remembers too. For
    // documents written out again and again between few changes, such as a
    // status document.
    void RememberXml();

    // The document itself as a node, and its root element (null when none).
    XmlNode AsNode() const;
    XmlNode DocumentElement() const;
    std::string Xml() const { return AsNode().Xml(); }

    // New nodes of this document, without parent until appended.
    XmlNode CreateElement(std::string_view name) const;
    // An element in a namespace; a name "p:local" uses the prefix p.
    XmlNode CreateElementNS(std::string_view qualifiedName, std::string_view namespaceUri) const;
    XmlNode CreateTextNode(std::string_view text) const;

    XmlNode SelectSingleNode(std::string_view xpath) const {
        return AsNode().SelectSingleNode(xpath);
    }
    XmlNodeList SelectNodes(std::string_view xpath) const { return AsNode().SelectNodes(xpath); }

private:
    friend class XmlNode;
    friend class XslStylesheet;
    explicit XmlDocument(std::shared_ptr<detail::XmlDocumentState> state)
        : m_state(std::move(state)) {}
    void RequireState() const;
    bool Replace(_xmlDoc* parsed, XmlParseError error);

    std::shared_ptr<detail::XmlDocumentState> m_state;
};

// An XPath string literal holding exactly the given text: in single quotes,
// in double quotes when it holds a single quote, or a concat() of both kinds
// when it holds both.
std::string XPathLiteral(std::string_view text);

}  // namespace tolk
