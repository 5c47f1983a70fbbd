/*
 * Sets libxml2 up once per process, collects its messages and parses outside XML under tight
 * rules. The first XmlLibraryScope starts the library, and the innermost one on a thread receives
 * that thread's messages. ParseSafely turns bytes into a document or an XmlParseError; while it
 * parses, a counter makes the entity loader refuse what libxml2 asks for. The counter and the
 * message target are per thread, so parses in different threads do not disturb each other.
 */
#include "Platform/xml/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <mutex>

#include "Platform/text/Format.h"

namespace tolk::detail {

namespace {

thread_local std::string* t_messages = nullptr;
// A counter rather than a flag, so that the end of an inner scope does not lift the ban of an
// outer one.
thread_local int t_noExternalLoads = 0;
xmlExternalEntityLoader g_defaultEntityLoader = nullptr;

// Every external entity, external DTD subset and included file that libxml2
// would load passes here: nothing from the network, nothing at all while a
// parse of outside XML runs.
xmlParserInputPtr GuardedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (t_noExternalLoads > 0 || url == nullptr || LocalPathOfUri(url).empty()) {
        CollectMessage(nullptr, "refused to load external resource '%s'\n", url ? url : "");
        return nullptr;
    }
    return g_defaultEntityLoader(url, id, context);
}

void InitializeLibrary() {
    xmlInitParser();
    // Fetched before the guard is installed: the other way round this would be the guard, which
    // would then call itself without end.
    g_defaultEntityLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(GuardedEntityLoader);
    xmlThrDefSetGenericErrorFunc(nullptr, CollectMessage);
}

// Whitespace-only text is dropped unless xml:space="preserve" is in force.
void DropWhitespaceText(xmlNodePtr parent) {
    for (xmlNodePtr child = parent->children; child != nullptr;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child) &&
            xmlNodeGetSpacePreserve(parent) != 1) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropWhitespaceText(child);
        }
        child = next;
    }
}

// Where a parse met a document type declaration; line 0 while none.
struct DoctypeRefusal {
    int line = 0;
};

// The documents the suite reads carry no document type declaration, and one
// from outside that has one is refused: its internal subset could declare
// entities that expand a small text into gigabytes, or attribute defaults
// that change what is read. The parse stops at "<!DOCTYPE", before any of it.
void RefuseDoctype(void* context, const xmlChar* /*name*/, const xmlChar* /*externalId*/,
                   const xmlChar* /*systemId*/) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* refusal = static_cast<DoctypeRefusal*>(parser->_private);
    // At least 1, as ParseSafely takes a line above 0 as the sign that a declaration was met.
    refusal->line = parser->input != nullptr ? std::max(parser->input->line, 1) : 1;
    parser->wellFormed = 0;
    xmlStopParser(parser);
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

void CollectMessage(void* /*context*/, const char* format, ...) {
    if (t_messages == nullptr) return;
    va_list args;
    va_start(args, format);
    *t_messages += FormatV(format, args);
    va_end(args);
}

XmlTree::~XmlTree() {
    // Runs before xmlFreeDoc, since detached nodes may hold strings from the document's
    // dictionary. A node that has a parent is freed along with it, so freeing it here too would
    // free it twice.
    for (xmlNodePtr node : detached) {
        if (node->parent != nullptr) continue;
        if (node->type == XML_ATTRIBUTE_NODE) {
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
        } else {
            xmlFreeNode(node);
        }
    }
    xmlFreeDoc(doc);
}

XmlLibraryScope::XmlLibraryScope() : m_previous(t_messages) {
    static std::once_flag once;
    std::call_once(once, InitializeLibrary);
    thread_local bool threadReady = false;
    if (!threadReady) {
        // The default set in InitializeLibrary reaches threads started later; a thread that
        // already runs needs its own handler, set at its first scope.
        xmlSetGenericErrorFunc(nullptr, CollectMessage);
        threadReady = true;
    }
    t_messages = &m_messages;
}

XmlLibraryScope::~XmlLibraryScope() {
    t_messages = m_previous;
}

NoExternalLoadsScope::NoExternalLoadsScope() {
    ++t_noExternalLoads;
}

NoExternalLoadsScope::~NoExternalLoadsScope() {
    --t_noExternalLoads;
}

xmlDocPtr ParseSafely(const ParseRequest& request, XmlParseError& error) {
    error = {};
    if (request.bytes.size() > static_cast<size_t>(INT_MAX)) {
        error.reason = "document too large";
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        error.reason = "out of memory";
        return nullptr;
    }
    if (request.dict != nullptr) {
        // The context comes with a dictionary of its own. It is swapped for the caller's with a
        // reference added, because xmlFreeParserCtxt gives one up.
        xmlDictFree(context->dict);
        context->dict = request.dict;
        xmlDictReference(context->dict);
    }
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | request.extraOptions;
    // Cleared after extraOptions is added, so a caller cannot switch on DTD loading, default
    // attributes or validation.
    options &= ~(XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    if (request.encoding != nullptr) options |= XML_PARSE_IGNORE_ENC;

    DoctypeRefusal doctype;
    context->_private = &doctype;
    context->sax->internalSubset = RefuseDoctype;
    xmlDocPtr doc;
    {
        NoExternalLoadsScope noExternalLoads;
        // An empty view may carry a null data pointer.
        const char* bytes = request.bytes.empty() ? "" : request.bytes.data();
        doc = xmlCtxtReadMemory(context, bytes, static_cast<int>(request.bytes.size()), request.url,
                                request.encoding, options);
    }
    // Tested first, because a refused declaration also leaves wellFormed at 0 and the next branch
    // would report libxml2's last error instead of this reason.
    if (doctype.line > 0) {
        error.line = doctype.line;
        error.reason = "a document type declaration (DOCTYPE) is not accepted";
        if (doc != nullptr) xmlFreeDoc(doc);
        doc = nullptr;
    } else if (doc == nullptr || context->wellFormed == 0) {
        const xmlError* last = xmlCtxtGetLastError(context);
        error.line = last ? last->line : 0;
        // The message is copied out because it belongs to the context freed below.
        error.reason =
            last && last->message ? Trimmed(last->message) : "not a well-formed document";
        if (doc != nullptr) xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(context);
    if (doc != nullptr && request.dropWhitespaceText)
        DropWhitespaceText(reinterpret_cast<xmlNodePtr>(doc));
    return doc;
}

std::string LocalPathOfUri(const char* uri) {
    std::string text = uri ? uri : "";
    // A scheme is letters, digits, '+', '-' or '.' up to the first ':', before any '/'.
    size_t colon = text.find(':');
    // Without any '/', find gives npos, which is above every position, so "file:a" passes. In
    // "dir/a:b" the slash at 3 comes before the colon at 5, so the whole text is taken as a path.
    bool hasScheme = colon != std::string::npos && colon > 0 && text.find('/') > colon &&
                     std::isalpha(static_cast<unsigned char>(text[0]));
    for (size_t i = 0; hasScheme && i < colon; ++i) {
        char c = text[i];
        hasScheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    if (!hasScheme) return text;
    if (!EqualsNoCase(text.substr(0, colon), "file")) return "";
    std::string rest = text.substr(colon + 1);
    // "//localhost/tmp/a" loses the 11 characters of "//localhost" and "///tmp/a" loses 2; both
    // become "/tmp/a".
    if (rest.rfind("//localhost/", 0) == 0) {
        rest.erase(0, 11);
    } else if (rest.rfind("///", 0) == 0) {
        rest.erase(0, 2);
    } else if (rest.rfind("//", 0) == 0) {
        return "";  // a file on another host
    }
    // A length of 0 means the whole string; "/a%20b" becomes "/a b". The result is newly
    // allocated, so TakeXmlString copies and frees it.
    return TakeXmlString(
        reinterpret_cast<xmlChar*>(xmlURIUnescapeString(rest.c_str(), 0, nullptr)));
}

std::string TakeXmlString(xmlChar* text) {
    std::string result = XmlString(text);
    xmlFree(text);
    return result;
}

}  // namespace tolk::detail
