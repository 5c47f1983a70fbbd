// Inside the XML layer: the shared tree behind documents and nodes, the
// library set-up, error capture and the one safe parser.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/xml/XPathEvaluator.h"
#include "Platform/xml/XmlDom.h"

namespace tolk::detail {

// One parsed tree. Nodes without parent that the layer handed out (created,
// cloned, removed) are listed in `detached` and freed with the tree.
struct XmlTree {
    explicit XmlTree(xmlDocPtr document) : doc(document) {}
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Every change of the tree through the DOM calls this.
    void Changed() {
        namePaths.Forget();
        if (remembered) remembered->Forget();
        xmlOf = nullptr;
        xmlText.clear();
    }

    xmlDocPtr doc;
    std::unordered_set<xmlNodePtr> detached;
    // What the tables' cell queries select, until the tree changes.
    NamePathSelections namePaths;
    // What queries selected, while the document remembers them; else null.
    std::unique_ptr<RememberedQueries> remembered;
    // While the document remembers its XML text: the node last written out
    // (null when none, or the tree changed since) and its text.
    bool rememberXml = false;
    xmlNodePtr xmlOf = nullptr;
    std::string xmlText;
};

// The document object: its current tree and its properties.
struct XmlDocumentState {
    std::shared_ptr<XmlTree> tree;
    std::vector<std::pair<std::string, std::string>> selectionNamespaces;  // prefix, uri
    XmlParseError parseError;
    bool rememberQueries = false;  // every tree it gets remembers its queries
    bool rememberXml = false;      // every tree it gets remembers its XML text
};

// Sets up libxml2 once per process and this thread's error handling; while
// it lives, libxml2 and libxslt messages of this thread are collected.
class XmlLibraryScope {
public:
    XmlLibraryScope();
    ~XmlLibraryScope();
    XmlLibraryScope(const XmlLibraryScope&) = delete;
    XmlLibraryScope& operator=(const XmlLibraryScope&) = delete;

    // The messages so far, one line each.
    const std::string& Messages() const { return m_messages; }

private:
    std::string m_messages;
    std::string* m_previous;
};

// Appends a libxml2 or libxslt message to the messages of this thread's
// XmlLibraryScope (dropped when none is open).
void CollectMessage(void* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// While it lives, this thread's parsers load no external entity or DTD.
class NoExternalLoadsScope {
public:
    NoExternalLoadsScope();
    ~NoExternalLoadsScope();
    NoExternalLoadsScope(const NoExternalLoadsScope&) = delete;
    NoExternalLoadsScope& operator=(const NoExternalLoadsScope&) = delete;
};

struct ParseRequest {
    std::string_view bytes;
    const char* url = nullptr;       // base of the document, or null
    const char* encoding = nullptr;  // forces this encoding and ignores the declared one
    int extraOptions = 0;            // libxml2 options beyond the safe ones
    bool dropWhitespaceText = true;  // as the DOM does; false for style sheets
    xmlDictPtr dict = nullptr;       // a dictionary the tree must share, or null
};

// Parses without network, DTD loading or external entities; a document
// with a document type declaration is refused. Null with the error filled
// when the bytes are not a well-formed document.
xmlDocPtr ParseSafely(const ParseRequest& request, XmlParseError& error);

// The local path a URI names ("file:" or no scheme); empty for any other.
std::string LocalPathOfUri(const char* uri);

// Copies a libxml2 string (null gives empty) and frees it when asked.
std::string TakeXmlString(xmlChar* text);
inline std::string XmlString(const xmlChar* text) {
    return text ? reinterpret_cast<const char*>(text) : "";
}
inline const xmlChar* ToXml(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

}  // namespace tolk::detail
