/*
 * Makes, loads, saves and configures documents, and creates nodes for them. A handle points to a
 * shared state that holds the current tree, the last parse error, the selection prefixes and the
 * remember flags. The load calls end in Replace, which puts a new tree into the state instead of
 * altering the old one, so nodes that hold the old tree stay valid. Created nodes are entered in
 * the tree's detached set, through which the tree frees them if they get no parent.
 */
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "Platform/files/Files.h"
#include "Platform/xml/XmlLibrary.h"

namespace tolk {

using detail::ParseRequest;
using detail::RememberedQueries;
using detail::XmlDocumentState;
using detail::XmlLibraryScope;
using detail::XmlTree;

namespace {

std::shared_ptr<XmlTree> EmptyTree() {
    return std::make_shared<XmlTree>(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
}

// Parses "xmlns:p='uri' xmlns:q=\"uri\"" into prefix and uri pairs.
bool ParseNamespaceList(std::string_view text,
                        std::vector<std::pair<std::string, std::string>>& result) {
    result.clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    };
    // For "xmlns:p='u'" the equals sign is at 7 and the closing quote at 10, so the prefix is the
    // character at 6, the URI the one at 9, and the next round starts at 11. A blank text skips
    // the loop and gives an empty list with true.
    for (skipBlanks(); pos < text.size(); skipBlanks()) {
        if (text.compare(pos, 6, "xmlns:") != 0) return false;
        size_t equals = text.find('=', pos);
        if (equals == std::string_view::npos || equals + 1 >= text.size()) return false;
        std::string prefix(text.substr(pos + 6, equals - pos - 6));
        char quote = text[equals + 1];
        size_t close = text.find(quote, equals + 2);
        if (prefix.empty() || (quote != '\'' && quote != '"') || close == std::string_view::npos)
            return false;
        result.emplace_back(prefix, std::string(text.substr(equals + 2, close - equals - 2)));
        pos = close + 1;
    }
    return true;
}

}  // namespace

XmlDocument XmlDocument::Create() {
    XmlLibraryScope library;
    auto state = std::make_shared<XmlDocumentState>();
    state->tree = EmptyTree();
    return XmlDocument(std::move(state));
}

void XmlDocument::RequireState() const {
    if (!m_state) throw XmlError("no document");
}

bool XmlDocument::Replace(xmlDocPtr parsed, XmlParseError error) {
    // A failed parse leaves an empty tree, not a null one, so methods can use the tree without a
    // check. The flags are kept in the state because they must be applied anew to the tree put in
    // here.
    m_state->tree = parsed ? std::make_shared<XmlTree>(parsed) : EmptyTree();
    if (m_state->rememberQueries) m_state->tree->remembered = std::make_unique<RememberedQueries>();
    m_state->tree->rememberXml = m_state->rememberXml;
    m_state->parseError = std::move(error);
    return parsed != nullptr;
}

bool XmlDocument::LoadXml(std::string_view utf8) {
    RequireState();
    XmlLibraryScope library;
    XmlParseError error;
    // Naming the encoding makes ParseSafely set XML_PARSE_IGNORE_ENC, so text that declares
    // another encoding is still read as UTF-8.
    ParseRequest request{.bytes = utf8, .encoding = "UTF-8"};
    xmlDocPtr parsed = detail::ParseSafely(request, error);
    return Replace(parsed, std::move(error));
}

bool XmlDocument::LoadXml(std::u16string_view utf16) {
    RequireState();
    XmlLibraryScope library;
    if (!utf16.empty() && utf16.front() == u'\xFEFF') utf16.remove_prefix(1);
    XmlParseError error;
    // The view is handed on as raw bytes in the machine's byte order, hence the choice by
    // std::endian; 3 code units become 6 bytes.
    ParseRequest request{
        .bytes = {reinterpret_cast<const char*>(utf16.data()), utf16.size() * sizeof(char16_t)},
        .encoding = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"};
    xmlDocPtr parsed = detail::ParseSafely(request, error);
    return Replace(parsed, std::move(error));
}

bool XmlDocument::Load(const std::string& path) {
    RequireState();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        return Replace(nullptr, {0, "cannot read the file '" + path + "'"});
    }
    return LoadFileBytes(bytes, path);
}

bool XmlDocument::LoadFileBytes(std::string_view bytes, const std::string& path) {
    RequireState();
    XmlLibraryScope library;
    XmlParseError error;
    ParseRequest request{.bytes = bytes, .url = path.c_str()};
    xmlDocPtr parsed = detail::ParseSafely(request, error);
    return Replace(parsed, std::move(error));
}

bool XmlDocument::Save(const std::string& path) const {
    // The text is made before the temporary file, so an exception from Xml() leaves no stray file
    // behind.
    const std::string text = Xml();
    std::string temporary = path + ".XXXXXX";
    // Fills the six X's in place, so the string must be writable and holds the real name
    // afterwards.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, text.data(), text.size());
    // Closing can report a write error that came late, so its result counts too; it runs even
    // after a failed write to release the descriptor.
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

const XmlParseError& XmlDocument::ParseError() const {
    RequireState();
    return m_state->parseError;
}

bool XmlDocument::SetProperty(std::string_view name, std::string_view value) {
    RequireState();
    if (name == "SelectionLanguage") return value == "XPath";
    if (name == "SelectionNamespaces") {
        // Parsed into a local list first, so a malformed value leaves the prefixes in force as
        // they were.
        std::vector<std::pair<std::string, std::string>> parsed;
        if (!ParseNamespaceList(value, parsed)) return false;
        m_state->selectionNamespaces = std::move(parsed);
        return true;
    }
    return false;
}

void XmlDocument::RememberQueries() {
    RequireState();
    m_state->rememberQueries = true;
    if (!m_state->tree->remembered) {
        m_state->tree->remembered = std::make_unique<RememberedQueries>();
    }
}

void XmlDocument::RememberXml() {
    RequireState();
    m_state->rememberXml = true;
    m_state->tree->rememberXml = true;
}

XmlNode XmlDocument::AsNode() const {
    RequireState();
    // libxml2 lays out the first fields of a document like those of a node, type included, so the
    // pointer can be handled as a node.
    return XmlNode(m_state, m_state->tree, reinterpret_cast<xmlNodePtr>(m_state->tree->doc));
}

XmlNode XmlDocument::DocumentElement() const {
    RequireState();
    xmlNodePtr root = xmlDocGetRootElement(m_state->tree->doc);
    return root ? XmlNode(m_state, m_state->tree, root) : XmlNode();
}

XmlNode XmlDocument::CreateElement(std::string_view name) const {
    RequireState();
    XmlTree& tree = *m_state->tree;
    std::string qualified(name);
    // xmlValidateQName gives 0 for a valid name. xmlNewDocNode does not check, so without this
    // test a name such as "a b" would enter the tree.
    xmlNodePtr node = xmlValidateQName(detail::ToXml(qualified), 0) == 0
                          ? xmlNewDocNode(tree.doc, nullptr, detail::ToXml(qualified), nullptr)
                          : nullptr;
    if (node == nullptr) throw XmlError("cannot create the element '" + qualified + "'");
    tree.detached.insert(node);
    return XmlNode(m_state, m_state->tree, node);
}

XmlNode XmlDocument::CreateElementNS(std::string_view qualifiedName,
                                     std::string_view namespaceUri) const {
    XmlNode element;
    std::string name(qualifiedName);
    size_t colon = name.find(':');
    std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon);
    // For "p:item" the prefix is "p" and the element is named "item"; the prefix reaches it
    // through the namespace set below. This call also checks the state before it is used here.
    element = CreateElement(colon == std::string::npos ? name : name.substr(colon + 1));
    // The namespace is kept with the document until the element is appended;
    // appending declares it where the tree does not have it in scope yet.
    xmlDocPtr doc = m_state->tree->doc;
    std::string uri(namespaceUri);
    xmlNsPtr ns = nullptr;
    // A record with the same URI and prefix is shared, so many elements of one namespace add one
    // entry. The list belongs to the document, not to the elements.
    for (xmlNsPtr old = doc->oldNs; old != nullptr && ns == nullptr; old = old->next) {
        if (detail::XmlString(old->href) == uri && detail::XmlString(old->prefix) == prefix)
            ns = old;
    }
    if (ns == nullptr) {
        ns =
            xmlNewNs(nullptr, detail::ToXml(uri), prefix.empty() ? nullptr : detail::ToXml(prefix));
        if (ns == nullptr) throw XmlError("cannot use the namespace prefix '" + prefix + "'");
        ns->next = doc->oldNs;
        doc->oldNs = ns;
    }
    xmlSetNs(element.m_node, ns);
    return element;
}

XmlNode XmlDocument::CreateTextNode(std::string_view text) const {
    RequireState();
    XmlTree& tree = *m_state->tree;
    xmlNodePtr node = xmlNewDocTextLen(tree.doc, reinterpret_cast<const xmlChar*>(text.data()),
                                       static_cast<int>(text.size()));
    if (node == nullptr) throw XmlError("cannot create a text node");
    tree.detached.insert(node);
    return XmlNode(m_state, m_state->tree, node);
}

std::string XPathLiteral(std::string_view text) {
    // An XPath 1.0 literal has no escape for its own quote, so the quotes in the text decide the
    // form.
    if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
    if (text.find('"') == std::string_view::npos) return "\"" + std::string(text) + "\"";
    // Both quote kinds: single-quoted pieces joined with "'" between them.
    std::string result = "concat(";
    // The text a'b"c becomes concat('a', "'", 'b"c'): the loop writes the piece before a single
    // quote and the quote itself, and the return adds the rest, which may be empty.
    size_t start = 0;
    for (size_t quote; (quote = text.find('\'', start)) != std::string_view::npos;
         start = quote + 1) {
        result += "'" + std::string(text.substr(start, quote - start)) + "', \"'\", ";
    }
    return result + "'" + std::string(text.substr(start)) + "')";
}

}  // namespace tolk
